// The driver program's one device. The INDI driver library provides main() and the ISxxx entry
// points, which reach the device through its own registry.
#include <memory>

#include "indi/zelt_telescope.h"

namespace {

const std::unique_ptr<zelt::indi::ZeltTelescope> gTelescope =
    std::make_unique<zelt::indi::ZeltTelescope>();

}  // namespace
