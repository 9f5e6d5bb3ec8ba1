// A serial port for unit tests: records every call and answers each written block from a
// script (the reply bytes of that write, silence, a partial reply), then from a responder
// function when the script is used up. Bytes not read stay for the next read, as on a real line,
// until a purge discards them. Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_port.h"

namespace zelt::test {

class ScriptedSerialPorts : public platform::SerialPorts {
 public:
  using Bytes = std::vector<uint8_t>;
  using Responder = std::function<Bytes(std::span<const uint8_t> written)>;

  struct Event {
    enum class Kind { Open, Close, Purge, Flush, Write, Read };
    Kind kind;
    std::thread::id thread;
    Bytes bytes;         // written, or read
    uint32_t asked = 0;  // count asked by a read or write
  };

  // --- script ---
  std::vector<std::string> listed;   // what ListPorts appends
  bool openFails = false;            // Open returns 0
  platform::OpenError openRefusal;   // why, as LastOpenError tells after such an Open
  bool lineConfigReadFails = false;  // GetLineConfig fails
  bool lineConfigWriteFails = false;
  bool throwOnOpen = false;  // Open raises (a failing platform call)

  // The reply to the next write that has no reply yet (an empty one is silence).
  void Answer(Bytes reply);
  void Silence(int writes = 1);
  void SetResponder(Responder responder);
  // Bytes that arrive by themselves, as a late reply: they wait for the next read.
  void Arrive(Bytes bytes);

  // --- records ---
  std::vector<Event> Events() const;
  std::vector<Bytes> Writes() const;
  int Count(Event::Kind kind) const;
  std::vector<std::string> OpenedNames() const;
  platform::LineConfig lineConfig() const;
  platform::PortTimeouts timeouts() const;
  bool watching() const;
  size_t OpenCount() const;  // ports open now

  // --- the seam ---
  void ListPorts(std::vector<std::string>& names) override;
  platform::SerialHandle Open(const std::string& deviceName) override;
  platform::OpenError LastOpenError() const override;
  void Close(platform::SerialHandle handle) override;
  bool GetLineConfig(platform::SerialHandle handle, platform::LineConfig& config) override;
  bool SetLineConfig(platform::SerialHandle handle, const platform::LineConfig& config) override;
  bool WatchReceivedCharacters(platform::SerialHandle handle) override;
  bool SetTimeouts(platform::SerialHandle handle, const platform::PortTimeouts& timeouts) override;
  bool Purge(platform::SerialHandle handle) override;
  bool FlushOutput(platform::SerialHandle handle) override;
  bool Write(platform::SerialHandle handle, const uint8_t* bytes, uint32_t count,
             uint32_t& done) override;
  bool Read(platform::SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) override;
  uint32_t InputWaiting(platform::SerialHandle handle) override;

 private:
  bool IsOpen(platform::SerialHandle handle) const;
  void Record(Event::Kind kind, Bytes bytes = {}, uint32_t asked = 0);

  mutable std::mutex lock_;
  std::deque<Bytes> script_;
  Responder responder_;
  std::deque<uint8_t> input_;
  std::vector<Event> events_;
  std::vector<std::string> openedNames_;
  std::vector<platform::SerialHandle> open_;
  platform::SerialHandle nextHandle_ = 0x100;
  platform::OpenError lastOpenError_;
  platform::LineConfig lineConfig_{9600, 7, platform::Parity::Even, platform::StopBits::Two,
                                   0x7FFF};
  platform::PortTimeouts timeouts_{};
  bool watching_ = false;
};

}  // namespace zelt::test
