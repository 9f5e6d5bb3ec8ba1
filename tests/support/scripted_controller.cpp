/*
 * Installs a responder on the scripted ports that records each write as axis, order and fake-clock
 * time since the port opened. It then answers a two-byte StatusQuery with the status byte and any
 * other order with an acknowledge, or gives no reply at all while silent. The constructor opens
 * port 1 and throws if that fails.
 */
#include "support/scripted_controller.h"

#include <stdexcept>

#include "common/format.h"
#include "link/orders.h"
#include "support/log_texts.h"

namespace zelt::test {

ScriptedController::ScriptedController() {
  ports.SetResponder([this](std::span<const uint8_t> written) -> ScriptedSerialPorts::Bytes {
    if (written.size() >= 2) {
      std::lock_guard<std::mutex> guard(lock_);
      // The axis is the first byte minus the address base. openedAtMs_ is still 0 during Open, so
      // writes made inside Open are timed from zero.
      sends_.push_back(
          {written[0] - link::kAddressBase, written[1], clock.SleptMilliseconds() - openedAtMs_});
    }
    // onWrite runs after lock_ is released, so it may call Sends without deadlocking on this
    // object's lock.
    if (onWrite && written.size() >= 2) onWrite(written[1], written[0] - link::kAddressBase);
    if (silent.load()) return {};
    if (written.size() == 2 && written[1] == link::StatusQuery) return {status.load()};
    return {link::kAcknowledge};
  });
  state->log.SetEnabled(true);
  if (!state->link.Open(1)) throw std::runtime_error("scripted port does not open");
  openedAtMs_ = clock.SleptMilliseconds();
}

std::vector<ScriptedController::Sent> ScriptedController::Sends(bool withStatus) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<Sent> sends;
  for (const Sent& s : sends_)
    if (withStatus || s.order != link::StatusQuery) sends.push_back(s);
  return sends;
}

std::vector<std::string> ScriptedController::Orders(bool withStatus) const {
  std::vector<std::string> orders;
  for (const Sent& s : Sends(withStatus))
    orders.push_back(s.order < 0x80 ? Format("%d %s", s.axis, std::string(1, char(s.order)))
                                    : Format("%d %02X", s.axis, s.order));
  return orders;
}

std::vector<std::string> ScriptedController::LogTexts() const {
  return test::LogTexts(state->log);
}

}  // namespace zelt::test
