// The answers of a Ui script (ZELT32_UI_SCRIPT): one answer per line,
//   <question id> <answer>
// for example "mount_state west" or "no_serial_port ok". Blank lines and lines starting with
// '#' are ignored; blanks around the two words are ignored; ids and answers compare without
// regard to case. The id "*" answers any question. Each question takes the first line not yet
// used whose id is its own or "*", so the answers to one question are used in file order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::platform::posix {

class UiScript {
 public:
  // Lines that are not "<id> <answer>" (one word, or more than two) are skipped and listed in
  // Problems().
  static UiScript Parse(std::string_view text);

  // The answer of the first unused line for `id` (or "*"), now used; nothing when none is left.
  std::optional<std::string> Take(std::string_view id);

  // "line 3: ..." for every line skipped.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Line {
    std::string id;
    std::string answer;
    bool used = false;
  };
  std::vector<Line> lines_;
  std::vector<std::string> problems_;
};

}  // namespace zelt::platform::posix
