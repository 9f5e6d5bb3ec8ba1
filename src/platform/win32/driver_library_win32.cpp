/*
 * Loads a driver DLL and turns the errors it reports into per-thread messages. Load installs a
 * vectored exception handler before loading the module. When the driver raises kHostErrorCode with
 * a UTF-16 message, the handler copies the text into thread-local storage and lets the raising
 * code continue. ResetError clears that message, and Error returns it, or an empty string when
 * nothing was reported since. The returned object owns both the module and the handler: when
 * destroyed it unloads the one and removes the other.
 */
#include <windows.h>

#include "common/format.h"
#include "platform/driver_library.h"
#include "platform/host_error.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform {
namespace {

// Messages are cut at 2047 UTF-16 units: the copy runs only while n + 1 < 2048, which keeps the
// last slot for the terminator.
constexpr size_t kMessageCapacity = 2048;
// Written by the handler on the thread that raised, read by that thread once the export returns.
thread_local char16_t tMessage[kMessageCapacity];
thread_local bool tReported = false;

// Nothing in it can raise.
LONG CALLBACK CatchDriverError(EXCEPTION_POINTERS* pointers) noexcept {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  // Other exception codes, and non-continuable raises that could not be resumed, pass on to the
  // next handler.
  if (record->ExceptionCode != kHostErrorCode ||
      (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) != 0)
    return EXCEPTION_CONTINUE_SEARCH;
  const auto* text = record->NumberParameters >= 1
                         ? reinterpret_cast<const char16_t*>(record->ExceptionInformation[0])
                         : nullptr;
  size_t n = 0;
  if (text != nullptr)
    for (; n + 1 < kMessageCapacity && text[n] != u'\0'; ++n) tMessage[n] = text[n];
  // A raise without text still counts as reported, with an empty message.
  tMessage[n] = u'\0';
  tReported = true;
  return EXCEPTION_CONTINUE_EXECUTION;  // the export goes on and returns its failure value
}

class Win32DriverLibrary final : public DriverLibrary {
 public:
  Win32DriverLibrary(HMODULE module, void* handler) : module_(module), handler_(handler) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module_, path, MAX_PATH);
    path_.assign(path, length);
  }

  ~Win32DriverLibrary() override {
    Unload();
    RemoveVectoredExceptionHandler(handler_);
  }

  void* Find(const char* name) override {
    return module_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(module_, name)) : nullptr;
  }

  void ResetError() override {
    tReported = false;
    tMessage[0] = u'\0';
  }

  std::string Error() override {
    if (!tReported) return {};
    return Utf8FromUtf16(tMessage);
  }

  void PumpMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  bool Unload() override {
    if (module_ == nullptr) return false;
    const bool freed = FreeLibrary(module_) != 0;
    module_ = nullptr;
    // True only when the module is gone from the process, not merely when this reference was
    // released.
    return freed && GetModuleHandleW(path_.c_str()) == nullptr;
  }

 private:
  HMODULE module_;
  void* handler_;
  std::wstring path_;
};

}  // namespace

std::unique_ptr<DriverLibrary> DriverLibrary::Load(const std::string& path, std::string& error) {
  // First in the chain, so the driver's errors are seen before any frame-based handler.
  void* handler = AddVectoredExceptionHandler(1, CatchDriverError);
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  if (module == nullptr) {
    error = Format("LoadLibraryW(%s) failed, error %u", path, GetLastError());
    RemoveVectoredExceptionHandler(handler);
    return nullptr;
  }
  return std::make_unique<Win32DriverLibrary>(module, handler);
}

}  // namespace zelt::platform
