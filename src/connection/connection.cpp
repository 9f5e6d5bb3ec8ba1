#include "connection/connection.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "console/console.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
#include "pointing/park_state.h"
#include "pointing/slew_state.h"
#include "timing/connection_timer.h"

namespace zelt::connection {
namespace {

double SlowestPointingRate(double slow, double fast) {
  const double a = std::abs(slow);
  const double b = std::abs(fast);
  if (a > 0 && b > 0) return std::min(a, b);
  return std::max(a, b);
}

}  // namespace

Connection::Connection(const ConnectionParts& parts) : parts_(parts) {
  // A dead line or a reading that keeps jumping, met by any reading (the update's, a slew's):
  // nothing timed may go on moving the mount.
  parts_.reader.OnLineLost([this] {
    positionTracked_ = false;
    StopTimers();
  });
}

Connection::~Connection() {
  parts_.reader.OnLineLost(nullptr);
  Close();
}

bool Connection::Calibrate(double alpha, double delta) {
  return parts_.reader.Calibrate(alpha, delta);
}

bool Connection::Open(int port) {
  if (IsOpen()) {
    parts_.log.LogLine("Connection", "Connection already open: closed before opening it again");
    Close();
  }
  if (!OpenPort(port)) return false;
  parts_.console.Create();
  parts_.log.LogLine("Connection", "Console created...");
  CreateTimers();
  return true;
}

bool Connection::IsOpen() const {
  return parts_.link.IsOpen();
}

bool Connection::OpenPort(int port) {
  if (!parts_.link.Open(port)) return false;
  parts_.link.exchange().PurgeCom(parts_.link.Handle());
  return true;
}

void Connection::CreateTimers() {
  // The settings are final here (after the reconciliation with the controller's memory).
  const SpeedRecord& v = parts_.settings.SpeedIntZELT;
  parts_.axes.SetWaitBounds(
      motion::AxisWaitBoundMs(v.Resol_AD, SlowestPointingRate(v.V_Point_L_AD, v.V_Point_R_AD)),
      motion::AxisWaitBoundMs(v.Resol_DEC, SlowestPointingRate(v.V_Point_L_DEC, v.V_Point_R_DEC)));
  parts_.backlashTimer.Create();
  parts_.slew.delayTimer().Create();
  parts_.park.timer().Create();
  parts_.pulses.CreateTimers();
  parts_.consoleTimer.Create();
}

}  // namespace zelt::connection
