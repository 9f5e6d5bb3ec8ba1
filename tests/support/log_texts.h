// The text of each line a Log wrote to its file, after the thread, time and elapsed stamps.
#pragma once

#include <string>
#include <vector>

namespace zelt {
class Log;
}

namespace zelt::test {

std::vector<std::string> LogTexts(const Log& log);

}  // namespace zelt::test
