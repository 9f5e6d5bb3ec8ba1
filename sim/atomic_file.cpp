#include "sim/atomic_file.h"

#include "common/error.h"
#include "common/format.h"
#include "platform/whole_file.h"

namespace zelt::sim {

void ReplaceFile(const std::string& path, const std::string& text) {
  if (!platform::ReplaceFileContent(path, text)) Raise(Format("Cannot write %s", path));
}

}  // namespace zelt::sim
