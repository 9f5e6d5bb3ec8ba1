/*
 * Turns a VersionQuery reply into three version numbers and judges them. GetVersionAxes opens its
 * own port, checks that the axis is ready, sends the query and hands the reply text to
 * ParseVersionText. ParseVersionText works from the end of the text leftwards: it takes the number
 * after the last '.', then after the new last '.', then after the last 'V'.
 */
#include "link/firmware_version.h"

#include <string>
#include <tuple>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "diag/log.h"
#include "link/commands.h"
#include "platform/clock.h"

namespace zelt::link {
namespace {

constexpr const char* kPlace = "GetVersionAxes";

// A version number: decimal, 0..255.
uint8_t VersionNumber(std::string_view text) {
  int64_t value = 0;
  if (!ParseInt64(text, value)) Raise(Format("'%s' is not a valid integer value", text));
  // CheckRange raises for anything outside 0..255, so the narrowing cast never wraps: "256" raises
  // rather than becoming 0.
  return static_cast<uint8_t>(CheckRange(value, 0, 255));
}

// The position of the last `mark` after the first character, or npos.
size_t LastMarkAfterFirst(std::string_view text, char mark) {
  const size_t at = text.rfind(mark);
  // A mark found only at position 0 counts as none: for ".9" the result is npos.
  return at == 0 ? std::string_view::npos : at;
}

}  // namespace

FirmwareVersion ParseVersionText(std::string_view reply) {
  // A controller that sends a shorter text leaves the zeroed tail of the receive buffer.
  while (!reply.empty() && reply.back() == '\0') reply.remove_suffix(1);
  FirmwareVersion version;
  std::string_view text = reply;

  // Worked: "Zelt V1.1.9" has its last dot at 9, giving sub 9 and text "Zelt V1.1"; the next dot
  // is at 7, giving mn 1 and text "Zelt V1"; the 'V' is at 5, giving mj 1.
  size_t dot = LastMarkAfterFirst(text, '.');
  if (dot == std::string_view::npos)
    Raise(Format("Mauvaise version de ZELT 32, est ce ZELT II ou ZELT I [%s] ?", text));
  version.sub = VersionNumber(text.substr(dot + 1));
  text = text.substr(0, dot);

  dot = LastMarkAfterFirst(text, '.');
  if (dot == std::string_view::npos)
    Raise(Format("Mauvaise version de ZELT 32, est ce VIVOZA ou ZELT I [%s] ?", text));
  version.mn = VersionNumber(text.substr(dot + 1));
  text = text.substr(0, dot);

  const size_t v = LastMarkAfterFirst(text, 'V');
  if (v == std::string_view::npos) Raise("");
  version.mj = VersionNumber(text.substr(v + 1));
  return version;
}

bool GetVersionAxes(PortExchange& link, int port, int axis, uint8_t& mj, uint8_t& mn,
                    uint8_t& sub) {
  Log& log = link.log();
  // The scoped port is closed on leaving, including on both false returns and when
  // ParseVersionText raises.
  ScopedPort scoped(link);
  if (!scoped.Open(port)) {
    log.LogLine(kPlace, Format("Com %d cannot be opened !", port));
    return false;
  }
  link.PurgeCom(scoped.handle());
  if (DeviceReady(link, scoped.handle(), axis) != 1) {
    log.LogLine(kPlace, "Device ready error !");
    return false;
  }
  link.clock().Sleep(100);
  std::string reply;
  // The acknowledgement is not checked here: a silent controller yields the text "0", which has no
  // '.', so ParseVersionText raises.
  SendCommand(link, scoped.handle(), framed::VersionQuery(), static_cast<uint8_t>(axis), reply);
  log.LogLine(kPlace, reply);
  const FirmwareVersion version = ParseVersionText(reply);
  mj = version.mj;
  mn = version.mn;
  sub = version.sub;
  log.LogLine(kPlace, Format("Get axis version  Device=%d Mj=%d Mn=%d", axis, mj, mn));
  return true;
}

bool VersionCompatible(uint8_t alphaMj, uint8_t alphaMn, uint8_t alphaSub, uint8_t deltaMj,
                       uint8_t deltaMn, uint8_t deltaSub) {
  // Versions are ordered numbers: 2.0.0 comes after 1.1.9, whatever its minor part.
  const auto accepted = [](uint8_t mj, uint8_t mn, uint8_t sub) {
    // Tuple comparison is lexicographic: 1.2.0 passes on mn 2 > 1, while 1.1.8 fails on sub.
    return std::tuple(mj, mn, sub) >= std::tuple(uint8_t{1}, uint8_t{1}, uint8_t{9});
  };
  return accepted(alphaMj, alphaMn, alphaSub) && accepted(deltaMj, deltaMn, deltaSub);
}

}  // namespace zelt::link
