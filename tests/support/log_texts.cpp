/*
 * Reads a log file line by line and keeps the text after each line's first " : " separator.
 */
#include "support/log_texts.h"

#include <fstream>

#include "diag/log.h"

namespace zelt::test {

std::vector<std::string> LogTexts(const Log& log) {
  std::vector<std::string> texts;
  std::ifstream in(log.FilePath(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Drops a trailing carriage return, which binary mode leaves in place, so CRLF and LF lines
    // give the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find(" : ");
    // A line without the separator is kept whole; "a b c : Open" gives "Open".
    texts.push_back(at == std::string::npos ? line : line.substr(at + 3));
  }
  return texts;
}

}  // namespace zelt::test
