// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test.
#pragma once

#include <string>

namespace zelt::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zelt::test
