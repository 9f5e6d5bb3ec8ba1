// A scratch file for the file-reader fuzz targets: each input is written to it whole before the
// reader under test opens it, as a user's file on disk would be.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zelt::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class ScratchFile {
 public:
  explicit ScratchFile(const char* name)
      : path_("/tmp/zelt32_fuzz_" + std::to_string(::getpid()) + "_" + name) {}
  ~ScratchFile() { std::remove(path_.c_str()); }

  const std::string& Put(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    Check(file != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelt::fuzz
