// The axes of the mount as the motion orders drive them: manual moves and stops, relative step
// moves, and the waits for an axis to come to rest. Owns the per-axis speed of the last manual
// move (MoveStateLock) and the count of stops in progress (StopPending).
//
// Axis: 0 = Alpha, 1 = Delta. Threads: the host's thread, except StopAxes (and what it
// calls), which the pulse timers also run on their own workers. Each exchange is atomic under
// PortLock, a sequence of them is not.
//
// Every wait for an axis is bounded by that axis's wait bound (SetWaitBounds): an axis that
// still answers "moving" after it raises kAxisStillMovingText naming the axis. A stop drops
// every move decided before it (motion/order_ticket.h), whether it waits for its axis, for a
// timer's tick or for a later step of a sequence.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/guarded.h"
#include "link/framed_orders.h"
#include "motion/order_ticket.h"

namespace zelt {
class Log;
}
namespace zelt::test {
struct AxisControlProbe;
}
namespace zelt::link {
class ControllerLink;
}
namespace zelt::timing {
class ConnectionTimer;
class Waiter;
}  // namespace zelt::timing

namespace zelt::motion {

inline constexpr const char* kNoStatusText =
    "Erreur lecture état mouvement ZELT32, pas de réponse !";
// "%s" is the axis name, "Alpha" or "Delta".
inline constexpr const char* kAxisStillMovingText =
    "Erreur ZELT32, l'axe %s est toujours en mouvement !";
// A relative move the controller refused (it answered 21): the slew or park that sent it must
// not go on as if the mount had moved. %s is "Alpha" or "Delta".
inline constexpr const char* kMoveRefusedText =
    "Erreur ZELT32, l'axe %s a refusé l'ordre de déplacement !";
// The end of a correction (a pulse's, or a stop of a move at the guiding speed) that the
// controller did not acknowledge: the axis may still run at the correction speed.
inline constexpr const char* kCorrectionNotEndedText =
    "Erreur ZELT32, l'axe %s n'a pas repris la vitesse de suivi, la correction continue !";

// "Alpha" for axis 0, "Delta" for axis 1, as the messages name them.
const char* AxisName(int axis);

// Speed index as the host gives it.
inline constexpr uint8_t kFastPointingSpeed = 0;  // V_Point_R_*
inline constexpr uint8_t kSlowPointingSpeed = 1;  // V_Point_L_*
inline constexpr uint8_t kCorrectionSpeed = 2;    // V_Corr_P_*, the guiding speed

struct ManualMove {
  int axis;
  link::FramedOrder order;
};

// The order of a manual move for a direction code as the host gives it (0 and 1 move Delta, 2
// and 3 Alpha; 0 and 3 take the X/G/D family, 1 and 2 the W/F/Q family, by speed index);
// nothing for a direction above 3 or a speed above 2.
std::optional<ManualMove> ManualMoveOrder(uint8_t direction, uint8_t speed);

// The host's north and south buttons move the other way on a German mount with the tube west
// of the pier (the Delta axis turns the other way round for the same sky direction).
inline bool ExchangeNorthSouth(bool germanMount, bool tubeWest) {
  return germanMount && tubeWest;
}

// The longest a real move can keep an axis busy: half a turn of `resolution` microsteps at
// `slowestRate` microsteps per second, plus 10 s; 10 minutes when the rate is unknown (<= 0).
uint32_t AxisWaitBoundMs(int32_t resolution, double slowestRate);

class AxisControl {
 public:
  // `backlash`: the backlash take-up timer; a take-up pending counts as motion of both axes.
  AxisControl(link::ControllerLink& link, Log& log, timing::Waiter& waiter,
              const timing::ConnectionTimer& backlash);
  AxisControl(const AxisControl&) = delete;
  AxisControl& operator=(const AxisControl&) = delete;

  // Milliseconds each axis may stay busy while an order waits for it ([0] Alpha, [1] Delta).
  void SetWaitBounds(uint32_t alphaMs, uint32_t deltaMs);
  // Runs on the host's thread at the start of every stop made there, before the axes are
  // stopped: the timers that would start a move later (backlash take-up, the slew's second
  // axis) are disabled by it. Host thread, before the connection starts.
  void AddHostStopAction(std::function<void()> action);
  // Runs at the start of every stop made off the host's thread (a pulse timer's worker), where
  // window timers must not be touched: it only hands the work to the host's thread (an atomic
  // request the next tick honours). Host thread, before the connection starts.
  void AddWorkerStopAction(std::function<void()> action);

  // A move decided now: it goes out unless a stop begins before it is written.
  OrderTicket Decide() const { return {stopsBegun_.load()}; }
  // A stop has begun since the decision.
  bool Revoked(const OrderTicket& ticket) const { return stopsBegun_.load() != ticket.stops; }
  // Counts a stop: every order decided before it is dropped, and the stop actions run (the
  // timers that would start a move later, the park). StopAxes begins with it; the slew's
  // abort and the stop-all export call it. Any thread.
  void RevokeOrders();
  // StopOrder to each axis the controller reports moving, then waits until both are at rest
  // (their bounds). Nothing is revoked: the caller decides what comes after. An axis whose
  // status goes unanswered does not keep the other from its stop; its error is raised after.
  void StopMovingAxes(std::string_view place);

  // Sends `order` to the axis on the connection's port. True when the controller acknowledged
  // it; a refused order reads as a silent one.
  bool SendOrder(const link::FramedOrder& order, int axis);
  // Sends a relative move; raises kMoveRefusedText when the controller answers with a refusal.
  // No answer at all is left to the status reading that follows every move.
  void SendMove(const link::FramedOrder& order, int axis);
  // Sends `order` to the axis once AxisBusy(axis) is false, waiting at `place` with the axis's
  // bound (kAxisStillMovingText past it). A stop meanwhile does not drop it: rate and memory
  // orders are no moves, and must still go out once the axis is at rest. True when the
  // controller acknowledged it with the whole reply; `reply` (optional) receives the reply text.
  bool SendWhenIdle(std::string_view place, int axis, const link::FramedOrder& order,
                    std::string* reply = nullptr);
  // The controller's own motion status: true while the axis moves (reply other than 1). Up to
  // three status exchanges; raises kNoStatusText when none is answered.
  bool AxisMoving(int axis);
  // AxisMoving, or a backlash take-up pending.
  bool AxisBusy(int axis);

  // Starts the manual move of (direction, speed) and records the speed for the axis's stop.
  // exchangeNorthSouth (a German mount with the tube west, for the host's buttons) exchanges
  // directions 0 and 1. Dropped with a log line while exactly one stop is in progress, or when
  // a stop comes while it waits for the axis. Nothing is sent for an unknown direction or speed.
  void StartManualMove(uint8_t direction, uint8_t speed, bool exchangeNorthSouth);
  // Stops the chosen axes by their recorded speed: a pointing-speed axis gets StopOrder when it
  // moves and is waited for, a correction-speed axis gets NominalRate whether it moves or not
  // (kCorrectionNotEndedText when not acknowledged). An axis's failure does not keep the other
  // from its stop: the first error is raised after both. Any thread; the host-stop actions run
  // only on the host's thread.
  void StopAxes(bool stopAlpha, bool stopDelta);
  // The performance counter just before the last order this thread wrote to the port (the
  // write's start; 0 when none). Calling thread's own orders only.
  int64_t LastOrderWriteCounter() const;
  // Alpha's tracking off and Delta's rate to zero, each once its axis is idle.
  void HaltTracking();
  // Stop_ALL_TelescopeEngineDevice_DLL: a stop first (nothing decided before it, a slew's second
  // axis, a take-up, a park, may move the mount once tracking is off), the moving axes stopped
  // and waited for, then HaltTracking.
  void StopAllMotion();

  // A relative move of `steps` (0: nothing) once the axis's own status is idle; a pending
  // backlash take-up is not waited for (the take-up itself is such a move). Dropped, with a log
  // line, when a stop has begun since `ticket` (also while it waits). True when it was sent.
  bool MoveAxis(int axis, int32_t steps, const OrderTicket& ticket);
  bool MoveAxis(int axis, int32_t steps) { return MoveAxis(axis, steps, Decide()); }
  // MoveAxis of Delta, then of Alpha, both under `ticket`.
  void MoveAxes(int32_t alphaSteps, int32_t deltaSteps, const OrderTicket& ticket);
  void MoveAxes(int32_t alphaSteps, int32_t deltaSteps) {
    MoveAxes(alphaSteps, deltaSteps, Decide());
  }
  // Relative moves of both axes (0: nothing), each once AxisBusy is false; `place` names the
  // wait in the log.
  void MoveOffsetSteps(int32_t alphaSteps, int32_t deltaSteps, std::string_view place);

  using SpeedPair = std::array<uint8_t, 2>;
  // MoveSpeedState: the speed index each axis was last started at by a manual move, [0] Alpha,
  // [1] Delta; it decides how a stop ends the axis. A copy taken under MoveStateLock.
  SpeedPair MoveSpeedState() const { return moveSpeedState_.Get(); }
  // StopPending: the count of stops in progress now.
  int32_t StopPending() const { return stopPending_.load(); }

 private:
  friend struct test::AxisControlProbe;  // plants the states above for the tests

  // Waits while busy(axis); false when a stop has begun since `ticket` (when one is given).
  bool WaitForAxis(int axis, std::string_view place, bool (AxisControl::*busy)(int),
                   const OrderTicket* ticket);
  // Writes a decided order unless a stop has begun since `ticket`; `move`: a relative move
  // (a refusal raises). False, logged at `place`, when dropped.
  bool SendDecided(std::string_view place, const link::FramedOrder& order, int axis,
                   const OrderTicket& ticket, bool move);
  // Stops one axis by its recorded speed; its error goes to `failure` when that is still empty.
  void StopAxis(int axis, uint8_t speed, std::exception_ptr& failure);
  // StopOrder to the axis unless its status says it rests; true when the stop was sent. While
  // `failure` is empty the status is the full question (three exchanges), and an unanswered
  // one is kept there. After an earlier failure one exchange asks: a line silent again is dead,
  // and costs no more.
  bool StopIfMoving(int axis, std::exception_ptr& failure);

  link::ControllerLink& link_;
  Log& log_;
  timing::Waiter& waiter_;
  const timing::ConnectionTimer& backlash_;
  std::vector<std::function<void()>> hostStopActions_;
  std::vector<std::function<void()>> workerStopActions_;
  std::array<std::atomic<uint32_t>, 2> waitBoundMs_;
  Guarded<SpeedPair> moveSpeedState_;  // MoveStateLock
  // Stops in progress (host thread and pulse timers): a manual move that finds exactly 1 is
  // dropped. Changed only by atomic operations.
  std::atomic<int32_t> stopPending_{0};
  // Every stop ever begun; a decided order is dropped when this has changed since its ticket.
  // Incremented under orderGate_, which every decided order holds from its check to its write.
  std::atomic<uint64_t> stopsBegun_{0};
  std::mutex orderGate_;
};

}  // namespace zelt::motion
