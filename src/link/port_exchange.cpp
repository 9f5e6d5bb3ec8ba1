#include "link/port_exchange.h"

#include <algorithm>

#include "common/error.h"
#include "common/format.h"
#include "diag/log.h"
#include "link/orders.h"
#include "platform/clock.h"

namespace zelt::link {
namespace {

constexpr const char* kExchangePlace = "FlushWriteRead";
constexpr const char* kOpenPlace = "Open_Cod_Eng";
// Sets the port's open and close lines apart in the log.
constexpr std::string_view kSeparator = "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ ";

// The controller's line: 19200 baud, 8 data bits, no parity, one stop bit, and no flow control
// of any kind: the controller's link uses no handshake.
void SetControllerLine(platform::LineConfig& config) {
  config.baudRate = 19200;
  config.dataBits = 8;
  config.parity = platform::Parity::None;
  config.stopBits = platform::StopBits::One;
  config.flags = platform::line_flag::kBinary;
}

// The last write of each thread: the exchange object it went through and the counter before it.
struct LastWrite {
  const PortExchange* exchange = nullptr;
  int64_t counter = 0;
};
thread_local LastWrite lastWrite;

// The innermost exchange watch of the thread.
thread_local ExchangeWatch* currentWatch = nullptr;

// The line is quiet once no byte came for this long: about ten character times at 19200 baud.
constexpr uint32_t kQuietMs = 5;

}  // namespace

ExchangeWatch::ExchangeWatch(const PortExchange& link) : link_(link), previous_(currentWatch) {
  currentWatch = this;
}

ExchangeWatch::~ExchangeWatch() {
  currentWatch = previous_;
}

void ExchangeWatch::Note(const PortExchange& link, bool outOfStep, bool silent) {
  for (ExchangeWatch* w = currentWatch; w != nullptr; w = w->previous_) {
    if (&w->link_ != &link) continue;
    w->outOfStep_ = w->outOfStep_ || outOfStep;
    w->silent_ = w->silent_ || silent;
  }
}

std::string ComPortName(int n) {
  return n <= 9 ? Format("COM%d", n) : Format("\\\\.\\COM%d", n);
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 5);
  for (uint8_t b : bytes) text += Format(" 0x%02X", b);
  return text;
}

PortExchange::PortExchange(platform::SerialPorts& ports, platform::Clock& clock, Log& log,
                           const config::LinkSettings& settings)
    : ports_(ports), clock_(clock), log_(log), settings_(settings) {}

void PortExchange::ListComPorts(std::vector<std::string>& list) {
  std::vector<std::string> names;
  ports_.ListPorts(names);
  for (const std::string& name : names)
    list.push_back(name.substr(std::min<size_t>(3, name.size())));
}

bool PortExchange::OpenPort(int n, SerialHandle& handle) {
  log_.TraceEnter(kOpenPlace);
  const std::string name = ComPortName(n);
  bool opened = false;
  handle = 0;
  try {
    handle = ports_.Open(name);
    if (handle == 0) return false;
    log_.LogLine(kOpenPlace, std::string(kSeparator) + name + " Opened!");
    platform::LineConfig config;
    if (ports_.GetLineConfig(handle, config)) {
      SetControllerLine(config);
      const bool configured = ports_.SetLineConfig(handle, config);
      ports_.WatchReceivedCharacters(handle);
      const bool timed = SetPortTimeouts(handle, settings_.readTimeoutMs, settings_.writeTimeoutMs);
      // A port left at another speed would only ever answer garbage: not opened.
      opened = configured && timed;
    }
    clock_.Sleep(100);
    // Nothing has been asked on this opening yet: whatever came in meanwhile is a late answer to
    // a former one (the port closed and reopened while the controller was still replying) and
    // would be read as the answer to the first order.
    if (opened) ports_.Purge(handle);
  } catch (...) {
    if (handle != 0) ports_.Close(handle);
    handle = 0;
    opened = false;
    log_.LogLine(kOpenPlace, name + " open failed!");
  }
  log_.TraceExit(kOpenPlace);
  return opened;
}

bool PortExchange::SetPortTimeouts(SerialHandle handle, uint32_t readMs, uint32_t writeMs) {
  platform::PortTimeouts timeouts;
  timeouts.readTotalConstant = readMs;
  timeouts.writeTotalConstant = writeMs;
  return ports_.SetTimeouts(handle, timeouts);
}

void PortExchange::CloseCom(SerialHandle& handle) {
  if (handle == 0) return;
  ports_.Close(handle);
  handle = 0;
  log_.LogLine("CloseCom", std::string(kSeparator) + "COM closed!");
}

bool PortExchange::PurgeCom(SerialHandle handle) {
  return settings_.purgeCommMethod ? ports_.Purge(handle) : ports_.FlushOutput(handle);
}

void PortExchange::Attempt(SerialHandle handle, std::span<const uint8_t> sent, uint8_t countToWrite,
                           uint32_t& written, std::span<uint8_t> received, uint8_t countToRead,
                           uint32_t& countRead) {
  PurgeCom(handle);
  written = 0;
  lastWrite = {this, clock_.PerformanceCounter()};
  ports_.Write(handle, sent.data(), countToWrite, written);
  countRead = 0;
  ports_.Read(handle, received.data(), countToRead, countRead);
  // An order that went out is owed its whole reply; whatever is read pays the oldest debt first.
  if (written > 0) owed_ += countToRead;
  Paid(countRead);
}

void PortExchange::Paid(uint32_t bytes) {
  owed_ -= std::min(owed_, bytes);
}

uint32_t PortExchange::DiscardLateBytes(SerialHandle handle, bool waitForOwed) {
  const bool owed = waitForOwed && owed_ > 0;
  if (!owed && ports_.InputWaiting(handle) == 0) return 0;
  // Character times, under PortLock: the one wait of the driver pumps messages and steps by
  // 20 ms, too coarse here and not to be run with the port held. Bytes still owed are waited for
  // up to two read time-outs: a reply that late is lost, and the debt with it.
  std::vector<uint8_t> discarded;
  uint32_t quietMs = 0;
  const uint32_t boundMs = owed ? 2 * settings_.readTimeoutMs : settings_.readTimeoutMs;
  for (uint32_t spentMs = 0; spentMs < boundMs; ++spentMs) {
    if (quietMs >= kQuietMs && !(waitForOwed && owed_ > 0)) break;
    const uint32_t waiting = ports_.InputWaiting(handle);
    if (waiting > 0) {
      std::vector<uint8_t> bytes(waiting);
      uint32_t got = 0;
      ports_.Read(handle, bytes.data(), waiting, got);
      discarded.insert(discarded.end(), bytes.begin(), bytes.begin() + got);
      Paid(got);
      quietMs = 0;
    } else {
      ++quietMs;
    }
    clock_.Sleep(1);
  }
  if (owed && owed_ > 0) {
    log_.LogLine(kExchangePlace, Format("Réponse perdue, %d octet(s) jamais reçu(s)", owed_));
    owed_ = 0;
  }
  if (!discarded.empty())
    log_.LogLine(kExchangePlace,
                 Format("Ligne désynchronisée, octets tardifs écartés[%s]", HexBytes(discarded)));
  return static_cast<uint32_t>(discarded.size());
}

bool PortExchange::SettleLine(SerialHandle handle) {
  std::lock_guard<PortLock> lock(portLock_);
  const bool owed = owed_ > 0;
  if (DiscardLateBytes(handle, true) == 0 && !owed) return false;
  ExchangeWatch::Note(*this, true, false);
  return true;
}

int64_t PortExchange::LastWriteCounter() const {
  return lastWrite.exchange == this ? lastWrite.counter : 0;
}

void PortExchange::FlushWriteRead(SerialHandle handle, std::span<const uint8_t> sent,
                                  uint8_t countToWrite, uint32_t& written,
                                  std::span<uint8_t> received, uint8_t countToRead,
                                  uint32_t& countRead) {
  log_.TraceEnter(kExchangePlace);
  portLock_.LockFor(countToWrite + countToRead);
  std::lock_guard<PortLock> lock(portLock_, std::adopt_lock);
  log_.Guard(kExchangePlace, [&] {
    if (countToRead > received.size())
      Raise(Format("FlushWriteRead -> Receive Buffer overflow  (%d>%d) !", countToRead,
                   received.size()));
    if (countToWrite > sent.size())
      Raise(
          Format("FlushWriteRead -> Write Buffer overflow  (%d>%d) !", countToWrite, sent.size()));
    countRead = 0;
    // Bytes still owed from an earlier order would be read as this one's answer: they are waited
    // for (and discarded) before it goes out.
    bool outOfStep = owed_ > 0;
    if (DiscardLateBytes(handle, true) > 0) outOfStep = true;
    Attempt(handle, sent, countToWrite, written, received, countToRead, countRead);
    if (countRead == 0) {
      // The first attempt's reply may still come, and be read as the answer to a later order.
      outOfStep = true;
      log_.LogLine(kExchangePlace, "Gloups");
      DiscardLateBytes(handle, false);
      Attempt(handle, sent, countToWrite, written, received, countToRead, countRead);
      if (countRead == 0) {
        log_.LogLine(kExchangePlace, "ReGloups");
        DiscardLateBytes(handle, false);
        Attempt(handle, sent, countToWrite, written, received, countToRead, countRead);
      }
    }
    // A line silent through three attempts owes nothing that will still come.
    if (countRead == 0) owed_ = 0;
    // A move order answered by anything but the acknowledge is followed by one more byte, which
    // takes the place of the first so that the next exchange starts in step.
    if (sent.size() >= 2 && sent[1] == MoveSteps && !received.empty() &&
        received[0] != kAcknowledge) {
      uint32_t extra = 0;
      owed_ += 1;
      ports_.Read(handle, received.data(), 1, extra);
      Paid(extra);
      countRead = extra;
    }
    // Bytes asked and not come: what was read may be an earlier order's answer.
    ExchangeWatch::Note(*this, outOfStep || owed_ > 0, countRead == 0);
    if (log_.Enabled()) {
      const size_t shown = std::min<size_t>(countRead, received.size());
      const std::string rcv =
          countRead == 0 ? "NO BYTE READ-ERROR" : HexBytes(received.first(shown));
      log_.LogLine(kExchangePlace,
                   Format("ReadWriteCOM sent[%s] rcv[%s] -> Byte written=%d/%d  Byte read=%d/%d",
                          HexBytes(sent.first(countToWrite)), rcv, countToWrite, written,
                          countToRead, countRead));
    }
    log_.TraceExit(kExchangePlace);
  });
}

}  // namespace zelt::link
