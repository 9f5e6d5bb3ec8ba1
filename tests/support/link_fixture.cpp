#include "support/link_fixture.h"

#include <fstream>

namespace zelt::test {

LinkParts::LinkParts()
    : log(clock, mainThread, folder.path()), link(port, clock, log, portLock, settings) {
  log.SetEnabled(true);
}

std::vector<std::string> LinkParts::LogTexts() const {
  std::vector<std::string> texts;
  std::ifstream in(log.FilePath(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find(" : ");
    texts.push_back(at == std::string::npos ? line : line.substr(at + 3));
  }
  return texts;
}

}  // namespace zelt::test
