/*
 * Splits script text into ordered id-answer lines and hands each line out once: Take gives the
 * first unused line whose id matches the question or is "*".
 */
#include "platform/posix/ui_script.h"

#include <sstream>

#include "common/same_name.h"

namespace zelt::platform::posix {

UiScript UiScript::Parse(std::string_view text) {
  UiScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string id, answer, extra;
    if (!(words >> id) || id.front() == '#') continue;
    // A second word is required and a third refused, so "west" or "a b c" becomes a problem with
    // its 1-based line number.
    if (!(words >> answer) || (words >> extra)) {
      script.problems_.push_back("line " + std::to_string(number) +
                                 ": expected '<question id> <answer>': " + line);
      continue;
    }
    script.lines_.push_back({id, answer});
  }
  return script;
}

std::optional<std::string> UiScript::Take(std::string_view id) {
  for (Line& line : lines_) {
    if (line.used || (line.id != "*" && !SameName(line.id, id))) continue;
    line.used = true;
    return line.answer;
  }
  return std::nullopt;
}

}  // namespace zelt::platform::posix
