/*
 * Builds the parts a link test needs with the log switched on, and reads back the text of each log
 * line.
 */
#include "support/link_fixture.h"

#include "support/log_texts.h"

namespace zelt::test {

// Member declaration order matters here: folder, clock, port and settings are constructed before
// log and link take them.
LinkParts::LinkParts() : log(clock, folder.path()), link(port, clock, log, settings) {
  log.SetEnabled(true);
}

std::vector<std::string> LinkParts::LogTexts() const {
  return test::LogTexts(log);
}

}  // namespace zelt::test
