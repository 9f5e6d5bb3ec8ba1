/*
 * Implements DriverLibrary with dlopen. Load resolves all symbols at once and keeps them local;
 * the constructor looks up the last-error and message-pump exports once; Unload closes the handle,
 * then checks with a no-load open that the library is no longer mapped. The destructor unloads as
 * well, and a second Unload returns false.
 */
#include <dlfcn.h>

#include <utility>

#include "platform/driver_library.h"

namespace zelt::platform {
namespace {

class PosixDriverLibrary final : public DriverLibrary {
 public:
  PosixDriverLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {
    // Either export may be absent; Error then gives "" and PumpMessages does nothing.
    lastError_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "Zelt32_LastError"));
    pump_ = reinterpret_cast<void (*)()>(dlsym(handle_, "Zelt32_PumpMessages"));
  }

  ~PosixDriverLibrary() override { Unload(); }

  void* Find(const char* name) override {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
  }

  // The library clears the thread's last error at each export's entry.
  void ResetError() override {}

  std::string Error() override {
    const char* text = lastError_ != nullptr ? lastError_() : nullptr;
    return text != nullptr ? text : "";
  }

  void PumpMessages() override {
    if (pump_ != nullptr) pump_();
  }

  bool Unload() override {
    if (handle_ == nullptr) return false;
    const bool closed = dlclose(handle_) == 0;
    handle_ = nullptr;
    lastError_ = nullptr;
    pump_ = nullptr;
    // Released means no longer mapped: a no-load open then finds nothing.
    void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The probe's own reference is dropped at once so the check itself does not keep the library
    // mapped.
    if (still != nullptr) dlclose(still);
    return closed && still == nullptr;
  }

 private:
  void* handle_;
  std::string path_;
  const char* (*lastError_)() = nullptr;
  void (*pump_)() = nullptr;
};

}  // namespace

std::unique_ptr<DriverLibrary> DriverLibrary::Load(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    error = text != nullptr ? text : "dlopen failed";
    return nullptr;
  }
  return std::make_unique<PosixDriverLibrary>(handle, path);
}

}  // namespace zelt::platform
