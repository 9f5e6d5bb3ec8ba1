// The controller's firmware version per axis and the rule that accepts it.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/port_exchange.h"

namespace zelt::link {

struct FirmwareVersion {
  uint8_t mj = 0;
  uint8_t mn = 0;
  uint8_t sub = 0;
};

// Reads the version from a VersionQuery reply text: any leading characters, then
// "V<Mj>.<Mn>.<Sub>" in decimal, each 0..255 (trailing zero bytes of a short reply are not part
// of the text). Raises "Mauvaise version de ZELT 32, est ce ZELT II ou ZELT I [<text>] ?" when
// there is no "." after the first character, "Mauvaise version de ZELT 32, est ce VIVOZA ou
// ZELT I [<text>] ?" when there is only one, an error with an empty message when no "V" follows
// the first character, and a conversion or range error for a number that is not 0..255.
FirmwareVersion ParseVersionText(std::string_view reply);

// Opens COM port `port` itself, checks that the axis is ready, reads and parses its version and
// closes the port in every case. Returns false (logged) when the port does not open or the axis
// is not ready; a reply of the wrong shape raises after the port is closed.
bool GetVersionAxes(PortExchange& link, int port, int axis, uint8_t& mj, uint8_t& mn, uint8_t& sub);

// True when both axes run version 1.1.9 or a later one, versions ordered by Mj, then Mn, then
// Sub.
bool VersionCompatible(uint8_t alphaMj, uint8_t alphaMn, uint8_t alphaSub, uint8_t deltaMj,
                       uint8_t deltaMn, uint8_t deltaSub);

}  // namespace zelt::link
