/*
 * Translates between termios settings plus modem-control bits and the seam's LineConfig.
 * ReadTtyLine decodes speed, size, parity, stop bits and flow flags from the current settings.
 * WriteTtyLine starts from the current settings, clears every bit it owns, sets raw mode and the
 * requested values, applies them at once, and only then drives DTR and RTS.
 */
#include "platform/posix/tty_line.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <iterator>

namespace zelt::platform::posix {
namespace {

struct Speed {
  uint32_t baud;
  speed_t code;
};
// Only these speeds are mapped: ReadTtyLine reports 0 for any other speed, and WriteTtyLine
// refuses any other.
constexpr Speed kSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Indexed by data bits minus 5, so 7 bits gives kSizes[2], which is CS7.
constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};

void SetModemLine(int fd, int line, bool raised) {
  // A pty or a converter without modem lines refuses: nothing to drive then.
  ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

bool ReadTtyLine(int fd, LineConfig& config) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  config.baudRate = 0;
  // baudRate starts at 0, so a speed outside the table reads back as 0. The output speed is taken
  // as the line's speed.
  for (const Speed& s : kSpeeds)
    if (cfgetospeed(&t) == s.code) config.baudRate = s.baud;
  const tcflag_t size = t.c_cflag & CSIZE;
  for (size_t i = 0; i < std::size(kSizes); ++i)
    if (size == kSizes[i]) config.dataBits = static_cast<uint8_t>(5 + i);
  if (!(t.c_cflag & PARENB))
    config.parity = Parity::None;
  else if (t.c_cflag & CMSPAR)
    config.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  else
    config.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  config.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;

  uint32_t flags = line_flag::kBinary;  // a tty never ends input at an end-of-file character
  if (t.c_iflag & INPCK) flags |= line_flag::kParityCheck;
  if (t.c_iflag & IXON) flags |= line_flag::kOutXonXoff;
  if (t.c_iflag & IXOFF) flags |= line_flag::kInXonXoff;
  int modem = 0;
  // When the modem bits cannot be read, as on a pty, DTR and RTS are reported off.
  const bool modemKnown = ioctl(fd, TIOCMGET, &modem) == 0;
  if (modemKnown && (modem & TIOCM_DTR)) flags |= line_flag::kDtrEnable;
  // Hardware flow reports both CTS output flow and RTS handshake, matching how WriteTtyLine sets
  // CRTSCTS from either one.
  if (t.c_cflag & CRTSCTS)
    flags |= line_flag::kOutCtsFlow | line_flag::kRtsHandshake;
  else if (modemKnown && (modem & TIOCM_RTS))
    flags |= line_flag::kRtsEnable;
  config.flags = flags;
  return true;
}

bool WriteTtyLine(int fd, const LineConfig& config) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  speed_t speed = 0;
  bool speedKnown = false;
  for (const Speed& s : kSpeeds)
    if (s.baud == config.baudRate) speed = s.code, speedKnown = true;
  // One and a half stop bits has no termios form. The size check also keeps the kSizes index
  // within 0 to 3.
  if (!speedKnown || config.dataBits < 5 || config.dataBits > 8 ||
      config.stopBits == StopBits::OneAndHalf)
    return false;

  // Every translation and flow bit is cleared before only the requested ones are set, so nothing
  // left by a previous owner survives.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK | IGNPAR | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CREAD enables the receiver, and CLOCAL makes the line ignore carrier.
  t.c_cflag |= CREAD | CLOCAL | kSizes[config.dataBits - 5];
  switch (config.parity) {
    case Parity::None:
      break;
    case Parity::Odd:
      t.c_cflag |= PARENB | PARODD;
      break;
    case Parity::Even:
      t.c_cflag |= PARENB;
      break;
    case Parity::Mark:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::Space:
      t.c_cflag |= PARENB | CMSPAR;
      break;
  }
  if (config.stopBits == StopBits::Two) t.c_cflag |= CSTOPB;
  const uint32_t flags = config.flags;
  if (flags & line_flag::kParityCheck) t.c_iflag |= INPCK;
  if (flags & line_flag::kOutXonXoff) t.c_iflag |= IXON;
  if (flags & line_flag::kInXonXoff) t.c_iflag |= IXOFF;
  // RTS handshake is one value of the RTS field, so the field is compared after masking rather
  // than tested as a single bit.
  const bool rtsHandshake = (flags & line_flag::kRtsMask) == line_flag::kRtsHandshake;
  if ((flags & line_flag::kOutCtsFlow) || rtsHandshake) t.c_cflag |= CRTSCTS;
  // With VMIN and VTIME both 0, read returns at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;

  // DTR is raised for any nonzero value of the DTR field.
  SetModemLine(fd, TIOCM_DTR, (flags & line_flag::kDtrMask) != 0);
  // Under handshake the driver drives RTS, so it is left alone.
  if (!rtsHandshake) SetModemLine(fd, TIOCM_RTS, (flags & line_flag::kRtsMask) != 0);
  return true;
}

int PendingOutput(int fd) {
  int pending = 0;
  // TIOCOUTQ counts the bytes still queued for transmission.
  return ioctl(fd, TIOCOUTQ, &pending) == 0 ? pending : -1;
}

}  // namespace zelt::platform::posix
