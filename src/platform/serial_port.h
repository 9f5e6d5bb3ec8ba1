// Serial-port seam: the machine's COM ports, opened by device name ("COM9", "\\.\COM10"),
// with blocking input and output bounded by total time-outs.
//
// Windows: the COM devices themselves. Linux: a port map folder ($ZELT32_PORTS_DIR, default
// ~/.config/ZELT32/ports) of symlinks com1..com255 whose targets are tty devices or the text
// "tcp:HOST:PORT" of a serial-to-network converter.
//
// A handle is an opaque non-zero value; 0 means "no port". Every member may be called from any
// thread. The seam takes no lock of the link: callers serialise their exchanges themselves, and
// the owner of a handle must not close it while another thread uses it (the POSIX backend
// tolerates it: a port closed during a read ends when that read does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelt::platform {

using SerialHandle = uintptr_t;

// Flag word of the line configuration, one bit (or two-bit field) per option.
namespace line_flag {
inline constexpr uint32_t kBinary = 1u << 0;        // no end-of-file character processing
inline constexpr uint32_t kParityCheck = 1u << 1;   // check the parity of received bytes
inline constexpr uint32_t kOutCtsFlow = 1u << 2;    // output waits for CTS
inline constexpr uint32_t kOutDsrFlow = 1u << 3;    // output waits for DSR
inline constexpr uint32_t kDtrEnable = 1u << 4;     // DTR raised while open
inline constexpr uint32_t kDtrHandshake = 2u << 4;  // DTR used for input flow control
inline constexpr uint32_t kDtrMask = 3u << 4;
inline constexpr uint32_t kDsrSensitivity = 1u << 6;
inline constexpr uint32_t kTxContinueOnXoff = 1u << 7;
inline constexpr uint32_t kOutXonXoff = 1u << 8;  // output obeys XON/XOFF
inline constexpr uint32_t kInXonXoff = 1u << 9;   // input sends XON/XOFF
inline constexpr uint32_t kErrorChar = 1u << 10;  // replace bytes with parity errors
inline constexpr uint32_t kStripNull = 1u << 11;
inline constexpr uint32_t kRtsEnable = 1u << 12;     // RTS raised while open
inline constexpr uint32_t kRtsHandshake = 2u << 12;  // RTS used for input flow control
inline constexpr uint32_t kRtsToggle = 3u << 12;
inline constexpr uint32_t kRtsMask = 3u << 12;
inline constexpr uint32_t kAbortOnError = 1u << 14;
}  // namespace line_flag

enum class Parity : uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : uint8_t { One, OneAndHalf, Two };

struct LineConfig {
  uint32_t baudRate = 0;  // bits per second
  uint8_t dataBits = 8;   // 5..8
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  uint32_t flags = 0;  // line_flag bits
};

// Milliseconds. A read waits up to readTotalConstant + readTotalMultiplier x count for the whole
// count and returns what has come by then; readInterval bounds the gap between two bytes (0: not
// timed; the POSIX backend does not time gaps). Writes alike. All read fields 0: a read waits
// for the whole count without limit.
struct PortTimeouts {
  uint32_t readInterval = 0;
  uint32_t readTotalMultiplier = 0;
  uint32_t readTotalConstant = 0;
  uint32_t writeTotalMultiplier = 0;
  uint32_t writeTotalConstant = 0;
};

// Why a port did not open, from the system's own error.
enum class OpenFault : uint8_t {
  None,     // it opened, or these ports cannot tell
  Busy,     // in use by another program (or by another opener in this one)
  Denied,   // access refused
  Missing,  // no such port
  Other,    // another system error: systemCode tells which
};

struct OpenError {
  OpenFault fault = OpenFault::None;
  int64_t systemCode = 0;  // errno on Linux, GetLastError on Windows; 0 when none
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;

  // The machine's COM port names ("COM7"), appended to `names`. Windows: the device map of the
  // registry in its own order; Linux: the port map's entries by number. Nothing is appended
  // when the list cannot be read.
  virtual void ListPorts(std::vector<std::string>& names) = 0;

  // Opens the named device for reading and writing, exclusively: a port already open (by this
  // process or another) does not open again. Returns 0 on failure.
  virtual SerialHandle Open(const std::string& deviceName) = 0;
  // Why the calling thread's last Open returned 0; fault None after one that succeeded. Ports
  // that cannot tell always answer None.
  virtual OpenError LastOpenError() const = 0;
  virtual void Close(SerialHandle handle) = 0;

  virtual bool GetLineConfig(SerialHandle handle, LineConfig& config) = 0;
  // Applies baud rate, data bits, parity, stop bits and flags; the port's other settings stay.
  virtual bool SetLineConfig(SerialHandle handle, const LineConfig& config) = 0;
  // Arms the character-received event alone (a no-op where ports have no event mask).
  virtual bool WatchReceivedCharacters(SerialHandle handle) = 0;
  virtual bool SetTimeouts(SerialHandle handle, const PortTimeouts& timeouts) = 0;

  // Aborts pending transfers and discards both buffers.
  virtual bool Purge(SerialHandle handle) = 0;
  // Waits until pending output has been sent (bounded by the write time-out); input stays.
  virtual bool FlushOutput(SerialHandle handle) = 0;

  // Blocking transfers bounded by the time-outs; `done` receives the count transferred, also
  // when the result is false. A port whose device has gone reads as silence.
  virtual bool Write(SerialHandle handle, const uint8_t* bytes, uint32_t count, uint32_t& done) = 0;
  virtual bool Read(SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) = 0;

  // The count of bytes received and not read yet, without waiting. A port that cannot tell
  // answers 0.
  virtual uint32_t InputWaiting(SerialHandle handle) = 0;
};

// The operating system's ports.
SerialPorts& SystemSerialPorts();

}  // namespace zelt::platform
