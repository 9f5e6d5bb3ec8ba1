/*
 * Fake serial ports: every method holds one mutex and works on a list of open handles, handed out
 * from 0x100 upward. Open, Close, Purge, Flush, Write and Read record events for the test to
 * inspect. Each write appends its reply to one input buffer, taken from the front of the script
 * or, once the script is empty, from the responder. Reads drain that buffer. Most calls fail on a
 * handle that is not open.
 */
#include "support/scripted_serial_port.h"

#include <algorithm>
#include <stdexcept>

namespace zelt::test {

using platform::SerialHandle;

void ScriptedSerialPorts::Answer(Bytes reply) {
  std::lock_guard<std::mutex> g(lock_);
  script_.push_back(std::move(reply));
}

void ScriptedSerialPorts::Silence(int writes) {
  std::lock_guard<std::mutex> g(lock_);
  // Each silenced write takes an empty entry, so that write gets no reply while later scripted
  // replies keep their order.
  for (int i = 0; i < writes; ++i) script_.emplace_back();
}

void ScriptedSerialPorts::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> g(lock_);
  responder_ = std::move(responder);
}

std::vector<ScriptedSerialPorts::Event> ScriptedSerialPorts::Events() const {
  std::lock_guard<std::mutex> g(lock_);
  return events_;
}

std::vector<ScriptedSerialPorts::Bytes> ScriptedSerialPorts::Writes() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Bytes> writes;
  for (const Event& e : events_)
    if (e.kind == Event::Kind::Write) writes.push_back(e.bytes);
  return writes;
}

int ScriptedSerialPorts::Count(Event::Kind kind) const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [&](const Event& e) { return e.kind == kind; }));
}

std::vector<std::string> ScriptedSerialPorts::OpenedNames() const {
  std::lock_guard<std::mutex> g(lock_);
  return openedNames_;
}

platform::LineConfig ScriptedSerialPorts::lineConfig() const {
  std::lock_guard<std::mutex> g(lock_);
  return lineConfig_;
}

platform::PortTimeouts ScriptedSerialPorts::timeouts() const {
  std::lock_guard<std::mutex> g(lock_);
  return timeouts_;
}

bool ScriptedSerialPorts::watching() const {
  std::lock_guard<std::mutex> g(lock_);
  return watching_;
}

size_t ScriptedSerialPorts::OpenCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return open_.size();
}

void ScriptedSerialPorts::ListPorts(std::vector<std::string>& names) {
  std::lock_guard<std::mutex> g(lock_);
  // Appends to the caller's vector rather than replacing its contents.
  names.insert(names.end(), listed.begin(), listed.end());
}

SerialHandle ScriptedSerialPorts::Open(const std::string& deviceName) {
  std::lock_guard<std::mutex> g(lock_);
  // The name is recorded before any failure, so OpenedNames also lists refused and raising opens.
  openedNames_.push_back(deviceName);
  if (throwOnOpen) throw std::runtime_error("open raised");
  // LastOpenError is reset to a default on success and set to openRefusal on failure. A refused
  // open returns handle 0 and records no Open event.
  lastOpenError_ = openFails ? openRefusal : platform::OpenError{};
  if (openFails) return 0;
  // Handles only increase (0x100, 0x101, …) and are never reused, so a closed handle stays
  // invalid.
  const SerialHandle handle = nextHandle_++;
  open_.push_back(handle);
  Record(Event::Kind::Open);
  return handle;
}

platform::OpenError ScriptedSerialPorts::LastOpenError() const {
  std::lock_guard<std::mutex> g(lock_);
  return lastOpenError_;
}

void ScriptedSerialPorts::Close(SerialHandle handle) {
  std::lock_guard<std::mutex> g(lock_);
  // Removes every copy of the handle and records a Close even for a handle that is not open.
  std::erase(open_, handle);
  Record(Event::Kind::Close);
}

bool ScriptedSerialPorts::GetLineConfig(SerialHandle handle, platform::LineConfig& config) {
  std::lock_guard<std::mutex> g(lock_);
  if (!IsOpen(handle) || lineConfigReadFails) return false;
  config = lineConfig_;
  return true;
}

bool ScriptedSerialPorts::SetLineConfig(SerialHandle handle, const platform::LineConfig& config) {
  std::lock_guard<std::mutex> g(lock_);
  if (!IsOpen(handle) || lineConfigWriteFails) return false;
  lineConfig_ = config;
  return true;
}

bool ScriptedSerialPorts::WatchReceivedCharacters(SerialHandle handle) {
  std::lock_guard<std::mutex> g(lock_);
  // A call on a handle that is not open turns watching off.
  watching_ = IsOpen(handle);
  return watching_;
}

bool ScriptedSerialPorts::SetTimeouts(SerialHandle handle, const platform::PortTimeouts& timeouts) {
  std::lock_guard<std::mutex> g(lock_);
  if (!IsOpen(handle)) return false;
  timeouts_ = timeouts;
  return true;
}

bool ScriptedSerialPorts::Purge(SerialHandle handle) {
  std::lock_guard<std::mutex> g(lock_);
  // Pending input is discarded even when the handle is not open; the return value still reports
  // whether it is open.
  input_.clear();
  Record(Event::Kind::Purge);
  return IsOpen(handle);
}

bool ScriptedSerialPorts::FlushOutput(SerialHandle handle) {
  std::lock_guard<std::mutex> g(lock_);
  Record(Event::Kind::Flush);
  return IsOpen(handle);
}

bool ScriptedSerialPorts::Write(SerialHandle handle, const uint8_t* bytes, uint32_t count,
                                uint32_t& done) {
  done = 0;
  Bytes written(bytes, bytes + count);
  Bytes reply;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Recorded before the open check, so writes on closed handles still appear in Events with
    // their bytes.
    Record(Event::Kind::Write, written, count);
    if (!IsOpen(handle)) return false;
    done = count;
    // A script entry is used even when it is empty, and the responder is then skipped; Silence(1)
    // followed by a write gives no reply.
    if (!script_.empty()) {
      reply = std::move(script_.front());
      script_.pop_front();
    } else if (responder_) {
      // The responder runs with lock_ held, so it must not call back into this object.
      reply = responder_(written);
    }
    input_.insert(input_.end(), reply.begin(), reply.end());
  }
  // Gives another thread the chance to slip in between this write and its read.
  std::this_thread::yield();
  return true;
}

bool ScriptedSerialPorts::Read(SerialHandle handle, uint8_t* bytes, uint32_t count,
                               uint32_t& done) {
  std::lock_guard<std::mutex> g(lock_);
  done = 0;
  if (!IsOpen(handle)) {
    // A read on a closed handle is recorded with the count asked and no bytes.
    Record(Event::Kind::Read, {}, count);
    return false;
  }
  Bytes got;
  // Returns only what is already buffered, up to count, without waiting; done may be less than
  // count, and is 0 when nothing is buffered.
  while (done < count && !input_.empty()) {
    bytes[done++] = input_.front();
    got.push_back(input_.front());
    input_.pop_front();
  }
  Record(Event::Kind::Read, got, count);
  return true;
}

uint32_t ScriptedSerialPorts::InputWaiting(SerialHandle handle) {
  std::lock_guard<std::mutex> g(lock_);
  return IsOpen(handle) ? static_cast<uint32_t>(input_.size()) : 0;
}

void ScriptedSerialPorts::Arrive(Bytes bytes) {
  std::lock_guard<std::mutex> g(lock_);
  // Arriving bytes join the end of the same input that write replies use.
  input_.insert(input_.end(), bytes.begin(), bytes.end());
}

bool ScriptedSerialPorts::IsOpen(SerialHandle handle) const {
  return std::find(open_.begin(), open_.end(), handle) != open_.end();
}

void ScriptedSerialPorts::Record(Event::Kind kind, Bytes bytes, uint32_t asked) {
  // Every caller already holds lock_.
  events_.push_back({kind, std::this_thread::get_id(), std::move(bytes), asked});
}

}  // namespace zelt::test
