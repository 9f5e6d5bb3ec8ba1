// Port settings read from the settings store when a connection starts; until then the defaults
// apply. The settings reader clamps both time-outs to 100..5000 ms.
#pragma once

#include <cstdint>

namespace zelt::config {

struct LinkSettings {
  uint8_t port = 1;               // COM port number, 0..255
  bool findAutoPort = true;       // search the controller on every listed port
  uint16_t readTimeoutMs = 3000;  // total read time-out of one read
  uint16_t writeTimeoutMs = 500;  // total write time-out of one write
  bool purgeCommMethod = false;   // true: discard both buffers; false: wait for output to drain
};

}  // namespace zelt::config
