/*
 * Creates a uniquely named folder under the system temporary folder and deletes it, with its
 * contents, on destruction.
 */
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace zelt::test {

TempFolder::TempFolder() {
  static std::atomic<int> serial{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // A steady-clock stamp plus a process-wide counter keeps apart folders made within the same
  // clock tick.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zelt32-test-" + std::to_string(stamp) + "-" + std::to_string(++serial));
  std::filesystem::create_directories(dir);
  path_ = dir.string();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace zelt::test
