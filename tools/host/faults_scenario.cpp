// faults: one cell of the fault matrix. A line fault is armed in the simulator (through its
// fault-control file) while one phase of the driver's work runs through the exports; the cell
// then checks that every export of the phase came back within the bound, that the driver still
// answers (the next call works with the fault gone), that it closes and connects again, and
// that the settings store holds what it held before (apart from the values a connection writes
// by design: position, site, tube side, caller), and that every success of the phase told the
// truth: the position against the simulator's counters, a slew said ended against its axes, a
// park said done or a start-up's parked state against its parked flag (--truth, the
// simulator's truth file).
//
//   zelt32-host faults --control FILE --phase P --fault F [--port N] [--bound-ms N]
//                      [--read-timeout MS] [--write-timeout MS] [--row FILE] [--truth FILE]
//
// Phases: startup (InitCodeursDevice_DLL), update (CheckCodeursCodeursDevice_DLL), slew
// (InitTelescopeSeekerDevice_DLL and END_TelescopeSeekerDevice_DLL), pulse
// (PulseGuideDevice_DLL and IsPulseGuidingDevice_DLL), park (ParkTel_DLL and the park timer's
// ticks), config (Init_telescope_Panel_DLL). Faults: none, silent, attempt, partial, garble, nak,
// delay, hangup, restart. --row appends the cell's line of the matrix table to FILE.
//
// Phase stop: no line fault; the "fault" names the instant at which StopTelescopeEngineDevice_DLL
// comes: start (from another thread, inside a GoTo's wait for a manual move to end), delayed
// (a GoTo whose second axis waits for the delay timer), park (between the park's slews), takeup
// (the backlash take-up's pause); and all: Stop_ALL_TelescopeEngineDevice_DLL in a GoTo, after
// which the reconnection must find the mount, its tracking stopped, where it stopped. Its
// verdict reads the simulator's order log (--order-log FILE): no MoveSteps after the stop
// returned, and the slew reported over within 1 s.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/format.h"
#include "config/settings_table.h"
#include "platform/settings_store.h"
#include "platform/whole_file.h"
#include "scenario.h"

namespace zelt::harness {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLatitude = 0.7853981633974483;  // 45° north
constexpr double kLongitude = 0.0;
// After a fault is removed: longer than the delay fault's 400 ms and the simulator's 50 ms look
// at its control file while a line is down.
constexpr int kSettleMs = 1000;

// Values a connection writes on purpose: the last position, the site, the tube side, the caller.
bool WrittenByDesign(const std::string& name) {
  for (const char* n : {"LastAlpha", "LastDelta", "LastAH", "Longitude", "Latitude",
                        "TelescopeZenithOuest", "Handle_Caller"})
    if (name == n) return true;
  return false;
}

// Every setting of the store as text, whatever its kind.
std::map<std::string, std::string> StoreSnapshot() {
  std::map<std::string, std::string> values;
  const auto store = platform::UserSettingsStore().Open();
  const auto take = [&](const config::SettingRow& row) {
    const std::string name(row.name);
    if (!store->Exists(name)) return;
    try {
      values[name] = Format("%d", store->ReadInteger(name));
      return;
    } catch (const std::exception&) {
    }
    try {
      values[name] = Format("%.17g", store->ReadFloat(name));
      return;
    } catch (const std::exception&) {
    }
    try {
      values[name] = store->ReadText(name);
    } catch (const std::exception&) {
      values[name] = "(unreadable)";
    }
  };
  for (const config::SettingRow& row : config::SettingsTable()) take(row);
  for (const config::SettingRow& row : config::ConfigurationOnlySettings()) take(row);
  return values;
}

// One export call as the cell saw it.
struct Call {
  std::string name;
  int result = -1;
  std::string error;
  double seconds = 0;
  std::string truth;  // "": not judged; "ok", "kept" or "WRONG ..." (a success with a wrong value)
};

// The simulator's truth file: key and value a line after its header; empty when unreadable.
std::map<std::string, double> ReadTruth(const std::string& path) {
  std::map<std::string, double> values;
  std::string text;
  if (path.empty() || platform::ReadWholeFile(path, text) != platform::FileReadResult::Ok)
    return values;
  size_t at = text.find('\n');
  while (at != std::string::npos && at + 1 < text.size()) {
    const size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end - at - 1);
    const size_t blank = line.find(' ');
    if (blank != std::string::npos)
      values[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
    at = end;
  }
  return values;
}

// The mount as the judge models it, independently of the driver's conversion: each axis turns
// by its counter (2 pi per resolution, in the sense its direction setting gives) from where a
// calibration put it, the sky turns under the Alpha axis, and a German mount whose mechanical
// declination passes a pole shows the other side of the sky (right ascension + pi).
struct MountModel {
  bool german = false;
  bool dirAlpha = false, dirDelta = false;
  double resolAlpha = 1, resolDelta = 1;

  static MountModel FromStore() {
    MountModel m;
    const auto store = platform::UserSettingsStore().Open();
    m.german = store->ReadBool("Monture_Allemande");
    m.dirAlpha = store->ReadBool("DIR_AD");
    m.dirDelta = store->ReadBool("DIR_DEC");
    m.resolAlpha = store->ReadInteger("Resol_AD");
    m.resolDelta = store->ReadInteger("Resol_DEC");
    return m;
  }
};

constexpr double kTwoPi = 2 * 3.14159265358979323846;
constexpr double kSkyRadiansPerSecond = kTwoPi / 86164.0905;

// Where the mount is on the sky: right ascension, declination, radians.
struct Sky {
  double alpha = 0, delta = 0;
};

// A calibration as the judge saw it: the sky position the driver reported right after it, the
// tube side, the controller's counters and the time.
struct Reference {
  double mechAlpha = 0, mechDelta = 0;  // the axes' angles: the sky position unfolded by the side
  double counterAlpha = 0, counterDelta = 0;
  Clock::time_point at;

  Sky Predict(const MountModel& m, double counterA, double counterD, Clock::time_point when) const {
    const double seconds = std::chrono::duration<double>(when - at).count();
    const double turnA = (counterA - counterAlpha) / m.resolAlpha * kTwoPi;
    const double turnD = (counterD - counterDelta) / m.resolDelta * kTwoPi;
    double a = mechAlpha + (m.dirAlpha ? -turnA : turnA) + seconds * kSkyRadiansPerSecond;
    double d = std::remainder(mechDelta + (m.dirDelta ? turnD : -turnD), kTwoPi);
    if (m.german && std::fabs(d) > kTwoPi / 4) {
      d = (d > 0 ? 1 : -1) * kTwoPi / 2 - d;
      a += kTwoPi / 2;
    }
    return {std::remainder(a, kTwoPi), d};
  }
};

double AngleOff(double a, double b) {
  return std::fabs(std::remainder(a - b, kTwoPi));
}

// Judges the successes of the cell's calls against the simulator's truth, read right after
// each call: the counters an update took against the controller's, the sky position against
// the mount model from the last calibration, a start-up's calibration against where the
// previous one puts the mount now, a slew said ended or a park said over against the axes and
// the parked flag.
class TruthJudge {
 public:
  TruthJudge(HostDriver& driver, std::string path, bool countersRestart)
      : driver_(driver), path_(std::move(path)), countersRestart_(countersRestart) {}

  void Before(const std::string& name) {
    if (name == "CheckCodeursCodeursDevice_DLL") before_ = Position();
  }

  std::string After(const Call& call) {
    if (path_.empty()) return "";
    if (call.name == "IsParkingDevice_DLL" && call.result == 0 && call.error.empty()) {
      // "Not parking" after a park that went on: the park claims to be over.
      if (!parkStarted_) return "";
      parkStarted_ = false;
      return JudgeParked("park over");
    }
    if (call.result != 1) return "";
    const auto truth = ReadTruth(path_);
    if (truth.empty()) return "WRONG: no truth file";
    const auto value = [&](const char* key) {
      const auto it = truth.find(key);
      return it == truth.end() ? 0.0 : it->second;
    };
    if (call.name == "ParkTel_DLL") parkStarted_ = true;
    if (call.name == "CheckCodeursCodeursDevice_DLL") {
      const std::string verdict = JudgePosition(call, value);
      if (verdict == "ok") lastReading_ = Clock::now();
      return verdict;
    }
    if (call.name == "END_TelescopeSeekerDevice_DLL")
      return value("busy0") == 0 && value("busy1") == 0 ? "ok" : "WRONG: said ended, axes moving";
    if (call.name == "InitCodeursDevice_DLL") return JudgeStartup(value);
    return "";
  }

 private:
  struct Reading {
    double alpha = 0, delta = 0;
    int32_t rawAlpha = 0, rawDelta = 0;
  };
  Reading Position() {
    Reading r;
    HOST_EXPORT(driver_, GetAlphaCodeursDevice_DLL)(&r.alpha);
    HOST_EXPORT(driver_, GetDeltaCodeursDevice_DLL)(&r.delta);
    HOST_EXPORT(driver_, GetRAWAlphaDeltaCodeursDevice_DLL)(&r.rawAlpha, &r.rawDelta);
    return r;
  }

  std::string JudgeParked(const char* claim) {
    const auto truth = ReadTruth(path_);
    Bool8 parked = 0;
    HOST_EXPORT(driver_, IsParkedDevice_DLL)(&parked);
    const auto it = truth.find("parked");
    const bool trulyParked = it != truth.end() && it->second != 0;
    return (parked != 0) == trulyParked ? "ok" : Format("WRONG: %s, parked state", claim);
  }

  // The start-up calibrates on a position it did not read: the parked position, or the last
  // one stored. True when it puts the mount where the previous calibration, followed through
  // the counters, says it is: the Delta axis to the step; the Alpha axis within what the
  // tracking may have turned it since the driver's last reading (the stored right ascension
  // assumes the sky's rate, this mount tracks at its own). A controller restarted meanwhile
  // counts from 0 again: no previous calibration to compare with.
  template <typename Value>
  std::string JudgeStartup(const Value& value) {
    std::string verdict = JudgeParked("start-up");
    const auto now = Clock::now();
    const Reading r = Position();
    const MountModel model = MountModel::FromStore();
    const double cA = value("counter0"), cD = value("counter1");
    if (verdict == "ok" && reference_ && !countersRestart_) {
      const Sky expected = reference_->Predict(model_, cA, cD, now);
      const double seconds = std::chrono::duration<double>(now - lastReading_).count() + 0.2;
      const double trackSlack =
          (std::fabs(value("velocity0")) + std::fabs(lastVelocity_)) / model.resolAlpha * kTwoPi +
          kSkyRadiansPerSecond;
      const double offA = AngleOff(r.alpha, expected.alpha) * std::cos(expected.delta);
      const double offD = AngleOff(r.delta, expected.delta);
      if (offD > kDeltaSlack || offA > trackSlack * seconds + kDeltaSlack)
        verdict = Format("WRONG: calibrated %.4f, %.4f where the mount is %.4f, %.4f", r.alpha,
                         r.delta, expected.alpha, expected.delta);
    }
    // The counters and the instant this calibration tied the position to are not told: the
    // first update after it that reads the controller's counters is the reference from then on.
    model_ = model;
    reference_.reset();
    lastReading_ = now;
    lastVelocity_ = value("velocity0");
    return verdict;
  }

  // The reference of the mount model: a reading whose counters are the controller's, with the
  // sky position and the tube side the driver derived from them.
  void TakeReference(const Reading& r, Clock::time_point at) {
    const bool west = HOST_EXPORT(driver_, TelescopeOuest_DLL)() != 0;
    Reference ref;
    ref.mechAlpha = west ? r.alpha + kTwoPi / 2 : r.alpha;
    ref.mechDelta = west ? kTwoPi / 2 - r.delta : r.delta;
    ref.counterAlpha = r.rawAlpha;
    ref.counterDelta = r.rawDelta;
    ref.at = at;
    reference_ = ref;
  }

  // The counters the update took are the controller's, within what the axes ran during the
  // call, and the sky position is the one the mount model gives for them from the last
  // calibration. A reading the jump check rejected keeps the counters and the position of the
  // last one: true of a mount that did not move.
  template <typename Value>
  std::string JudgePosition(const Call& call, const Value& value) {
    const Reading now = Position();
    const auto at = Clock::now();
    lastVelocity_ = value("velocity0");
    const double slack = call.seconds + 0.05;
    const double offA = std::fabs(now.rawAlpha - value("counter0"));
    const double offD = std::fabs(now.rawDelta - value("counter1"));
    if (offA <= std::fabs(value("velocity0")) * slack + 2 &&
        offD <= std::fabs(value("velocity1")) * slack + 2) {
      if (countersRestart_) return "ok";
      if (!reference_) {
        TakeReference(now, at);
        referenceSeconds_ = slack;
        return "ok";
      }
      const Sky expected = reference_->Predict(model_, now.rawAlpha, now.rawDelta, at);
      // The sky's turn during this call and the reference's, and a step or two of each axis.
      const double tolerance = kSkyRadiansPerSecond * (slack + referenceSeconds_) + kDeltaSlack;
      if (AngleOff(now.alpha, expected.alpha) * std::cos(expected.delta) <= tolerance &&
          AngleOff(now.delta, expected.delta) <= tolerance)
        return "ok";
      return Format("WRONG: position %.4f, %.4f, the counters give %.4f, %.4f", now.alpha,
                    now.delta, expected.alpha, expected.delta);
    }
    const double skyOff =
        std::max(AngleOff(now.alpha, before_.alpha), std::fabs(now.delta - before_.delta));
    if (now.rawAlpha == before_.rawAlpha && now.rawDelta == before_.rawDelta)
      return skyOff == 0 ? "kept" : "WRONG: position moved on kept counters";
    return Format("WRONG: counters %d, %d, true %.0f, %.0f", now.rawAlpha, now.rawDelta,
                  value("counter0"), value("counter1"));
  }

  // A few steps of this mount's axes, radians.
  static constexpr double kDeltaSlack = 5e-5;

  HostDriver& driver_;
  const std::string path_;
  const bool countersRestart_;
  Reading before_;
  MountModel model_;
  std::optional<Reference> reference_;
  Clock::time_point lastReading_;
  double lastVelocity_ = 0;
  double referenceSeconds_ = 0;  // the length of the reference's call
  bool parkStarted_ = false;
};

class Cell {
 public:
  Cell(HostDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}

  Call Run(const std::string& name, const std::function<int()>& call) {
    if (judge_) judge_->Before(name);
    driver_.BeginCall();
    const auto start = Clock::now();
    Call c;
    c.name = name;
    c.result = call();
    c.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    c.error = driver_.ReportedError();
    if (judge_) c.truth = judge_->After(c);
    out_ << Format("  %-32s -> %d in %.2f s%s%s\n", name, c.result, c.seconds,
                   c.error.empty() ? "" : ", error: " + c.error,
                   c.truth.empty() ? "" : ", truth: " + c.truth);
    return c;
  }

  // Judges the calls from now on; nullptr: no more.
  void Judge(TruthJudge* judge) { judge_ = judge; }

  // Pumps the host's messages (the window timers run) for `ms`.
  void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      driver_.PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  Call Connect() {
    return Run("InitCodeursDevice_DLL", [this] {
      int32_t interval = 0;
      return HOST_EXPORT(driver_, InitCodeursDevice_DLL)(&interval, 0, kLatitude, kLongitude);
    });
  }
  Call Update() {
    return Run("CheckCodeursCodeursDevice_DLL",
               [this] { return HOST_EXPORT(driver_, CheckCodeursCodeursDevice_DLL)(); });
  }
  Call Close() {
    return Run("CloseCodeursDevice_DLL",
               [this] { return HOST_EXPORT(driver_, CloseCodeursDevice_DLL)(); });
  }
  // Ends every move, keeps the tracking: a stop of the tracking sets the controller's parked
  // byte, and the reconnection would then take the mount as parked (see docs/fault-matrix.md).
  Call Stop() {
    return Run("StopTelescopeEngineDevice_DLL",
               [this] { return HOST_EXPORT(driver_, StopTelescopeEngineDevice_DLL)(1, 1); });
  }

  HostDriver& driver() { return driver_; }

 private:
  HostDriver& driver_;
  std::ostream& out_;
  TruthJudge* judge_ = nullptr;
};

// The fault-control text of a fault, for the phase it is armed in.
std::string FaultText(const std::string& fault, const std::string& phase) {
  if (fault == "none") return "";
  if (fault == "silent") return "--silent-axis 1";
  if (fault == "attempt") return "--answer-on-attempt 3";
  if (fault == "partial") return "--partial 1";
  if (fault == "garble") return "--garble";
  if (fault == "nak") return "--nak";
  if (fault == "delay") return "--delay 400";
  if (fault == "hangup") {
    // Far enough into the phase that it is under way: the slew has ordered its Delta move and
    // waits to order the Alpha one; the park has ordered both moves of its first slew. A
    // position reading is ten orders (more when a counter byte sits at its wrap).
    const int after = phase == "slew" ? 16 : phase == "park" ? 18 : phase == "startup" ? 6 : 3;
    return Format("--hangup-after %d", after);
  }
  if (fault == "restart") {
    const auto stamp = Clock::now().time_since_epoch().count();
    return Format("--restart %d", static_cast<int64_t>(stamp));
  }
  throw HarnessError("unknown fault: " + fault);
}

void WriteControl(const std::string& path, const std::string& text) {
  if (!platform::ReplaceFileContent(path, text + "\n"))
    throw HarnessError("cannot write the fault-control file " + path);
}

// The phase's calls with the fault armed.
std::vector<Call> RunPhase(Cell& cell, const std::string& phase, bool& connected) {
  HostDriver& d = cell.driver();
  std::vector<Call> calls;
  if (phase == "startup") {
    calls.push_back(cell.Connect());
    connected = calls.back().result == 1;
  } else if (phase == "update") {
    calls.push_back(cell.Update());
  } else if (phase == "slew") {
    double alpha = 0, delta = 0;
    HOST_EXPORT(d, GetAlphaCodeursDevice_DLL)(&alpha);
    HOST_EXPORT(d, GetDeltaCodeursDevice_DLL)(&delta);
    double ra = std::fmod(alpha + 0.3, 2 * 3.14159265358979323846);
    double dec = std::min(delta + 0.2, 1.2);
    double latitude = kLatitude, longitude = kLongitude, precision = 0;
    calls.push_back(cell.Run("InitTelescopeSeekerDevice_DLL", [&] {
      return HOST_EXPORT(d, InitTelescopeSeekerDevice_DLL)(&ra, &dec, &latitude, &longitude,
                                                           &precision);
    }));
    for (int i = 0; i < 3; ++i) {
      cell.Pump(300);
      calls.push_back(cell.Run("END_TelescopeSeekerDevice_DLL",
                               [&] { return HOST_EXPORT(d, END_TelescopeSeekerDevice_DLL)(); }));
    }
  } else if (phase == "pulse") {
    calls.push_back(cell.Run("PulseGuideDevice_DLL",
                             [&] { return HOST_EXPORT(d, PulseGuideDevice_DLL)(0, 0, 300, 300); }));
    cell.Pump(600);
    calls.push_back(cell.Run("IsPulseGuidingDevice_DLL",
                             [&] { return HOST_EXPORT(d, IsPulseGuidingDevice_DLL)(); }));
  } else if (phase == "park") {
    calls.push_back(cell.Run("ParkTel_DLL", [&] { return HOST_EXPORT(d, ParkTel_DLL)(0.5, 0.8); }));
    for (int i = 0; i < 3; ++i) {
      cell.Pump(1100);  // one tick of the park timer
      calls.push_back(cell.Run("IsParkingDevice_DLL", [&] {
        Bool8 parking = 0;
        HOST_EXPORT(d, IsParkingDevice_DLL)(&parking);
        return int{parking};
      }));
    }
  } else if (phase == "config") {
    calls.push_back(cell.Run("Init_telescope_Panel_DLL", [&] {
      HOST_EXPORT(d, Init_telescope_Panel_DLL)(0, 0, 0);
      return 1;
    }));
  } else {
    throw HarnessError("unknown phase: " + phase);
  }
  return calls;
}

// The orders the simulator has logged so far, one line each.
std::vector<std::string> OrderLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

struct StopOutcome {
  std::vector<Call> calls;
  size_t movesAfter = 0;    // MoveSteps logged after the stop returned
  double restSeconds = -1;  // from the stop's return to END reporting no slew; -1: never (1 s)
};

// The stop phase at one instant (see the header).
StopOutcome RunStop(Cell& cell, const std::string& instant, const std::string& orderLog) {
  HostDriver& d = cell.driver();
  StopOutcome o;
  double alpha = 0, delta = 0;
  HOST_EXPORT(d, GetAlphaCodeursDevice_DLL)(&alpha);
  HOST_EXPORT(d, GetDeltaCodeursDevice_DLL)(&delta);
  constexpr double kTurn = 2 * 3.14159265358979323846;
  double latitude = kLatitude, longitude = kLongitude, precision = 0;
  const auto goTo = [&](double ra, double dec) {
    ra = std::fmod(ra + kTurn, kTurn);
    o.calls.push_back(cell.Run("InitTelescopeSeekerDevice_DLL", [&] {
      return HOST_EXPORT(d, InitTelescopeSeekerDevice_DLL)(&ra, &dec, &latitude, &longitude,
                                                           &precision);
    }));
  };
  const auto stop = [&] {
    return cell.Run("StopTelescopeEngineDevice_DLL",
                    [&] { return HOST_EXPORT(d, StopTelescopeEngineDevice_DLL)(1, 1); });
  };
  size_t ordersAtStop = 0;
  if (instant == "all") {
    // A stop of everything in a GoTo: the tracking stops too, and the controller then says it
    // is parked where the mount stopped; the reconnection after the phase must find it there.
    goTo(alpha - 1.0, delta - 0.2);
    cell.Pump(400);
    o.calls.push_back(cell.Run("Stop_ALL_TelescopeEngineDevice_DLL", [&] {
      return HOST_EXPORT(d, Stop_ALL_TelescopeEngineDevice_DLL)();
    }));
    ordersAtStop = OrderLines(orderLog).size();
  } else if (instant == "start") {
    o.calls.push_back(cell.Run("MoveEngineDevice_DLL",
                               [&] { return HOST_EXPORT(d, MoveEngineDevice_DLL)(3, 0); }));
    cell.Pump(500);
    // The GoTo stops the manual move and waits for the axis; the host's Stop comes meanwhile.
    Call stopCall;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      stopCall = stop();
      ordersAtStop = OrderLines(orderLog).size();
    });
    goTo(alpha - 1.0, delta - 0.2);
    stopper.join();
    o.calls.push_back(stopCall);
  } else {
    if (instant == "delayed") {
      goTo(alpha - 1.0, delta - 0.2);  // a long Alpha move and a short southward Delta move
      cell.Pump(400);
    } else if (instant == "park") {
      o.calls.push_back(
          cell.Run("ParkTel_DLL", [&] { return HOST_EXPORT(d, ParkTel_DLL)(0.5, 0.8); }));
      cell.Pump(1500);
    } else if (instant == "takeup") {
      goTo(alpha + 0.05, delta - 0.05);  // negative moves: overshoot, then the take-up's pause
      cell.Pump(1500);
    } else {
      throw HarnessError("unknown stop instant: " + instant);
    }
    o.calls.push_back(stop());
    ordersAtStop = OrderLines(orderLog).size();
  }
  const auto stopped = Clock::now();
  for (int i = 0; i < 10 && o.restSeconds < 0; ++i) {
    if (HOST_EXPORT(d, END_TelescopeSeekerDevice_DLL)() == 1)
      o.restSeconds = std::chrono::duration<double>(Clock::now() - stopped).count();
    else
      cell.Pump(100);
  }
  // Long enough for every tick that could still send: the delay timer, the park's next slew,
  // the take-up's pause.
  cell.Pump(4000);
  const std::vector<std::string> lines = OrderLines(orderLog);
  for (size_t i = ordersAtStop; i < lines.size(); ++i)
    o.movesAfter += lines[i].find("MoveSteps") != std::string::npos;
  o.calls.push_back(cell.Run("IsParkingDevice_DLL", [&] {
    Bool8 parking = 0;
    HOST_EXPORT(d, IsParkingDevice_DLL)(&parking);
    return int{parking};
  }));
  return o;
}

// Pumps the host's messages until the simulator's axes are both at rest, at most `seconds`.
void WaitAxesAtRest(Cell& cell, const std::string& truthPath, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    const auto truth = ReadTruth(truthPath);
    const auto busy = [&](const char* key) {
      const auto it = truth.find(key);
      return it != truth.end() && it->second != 0;
    };
    if (truth.empty() || (!busy("busy0") && !busy("busy1"))) return;
    cell.Pump(100);
  }
}

std::string Cleaned(std::string text) {
  std::replace(text.begin(), text.end(), '|', '/');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

int RunFaults(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  Checks checks(out, options.check);
  const std::string control = options.Value("control", "");
  if (control.empty()) throw HarnessError("faults needs --control FILE");
  const std::string phase = options.Value("phase", "update");
  const std::string fault = options.Value("fault", "none");
  const double boundSeconds = std::stod(options.Value("bound-ms", "30000")) / 1000;
  Cell cell(driver, out);

  {
    const auto store = platform::UserSettingsStore().Open();
    store->WriteInteger("Port", std::stoi(options.Value("port", "1")));
    store->WriteBool("FindAutoPort", false);
    store->WriteInteger("TimeOutMs_ConnectionsRead",
                        std::stoi(options.Value("read-timeout", "200")));
    store->WriteInteger("TimeOutMs_ConnectionsWrite",
                        std::stoi(options.Value("write-timeout", "200")));
    if (phase == "stop" && fault == "takeup") {
      store->WriteBool("Backlash_Activated", true);
      store->WriteInteger("Backlash_Pause", 3000);
    }
  }
  WriteControl(control, "");

  // A first connection settles the store (the controller's parameters, the site) and the
  // snapshot is taken after it.
  out << "prepare\n";
  if (phase == "config") {
    // The first configuration entry completes the store from the settings file: not a change
    // the fault made.
    cell.Run("Init_telescope_Panel_DLL", [&] {
      HOST_EXPORT(driver, Init_telescope_Panel_DLL)(0, 0, 0);
      return 1;
    });
  }
  // Judged from the first connection on, through the calls after the phase: a reconnection
  // calibrates on what the driver stored, and an update after it must still be true.
  TruthJudge judge(driver, options.Value("truth", ""), fault == "restart");
  cell.Judge(&judge);
  const Call prepared = cell.Connect();
  checks.Expect(prepared.result == 1, "the clean connection works");
  cell.Close();
  const auto before = StoreSnapshot();

  // Flushed: the messages the driver shows go to the standard error, in step with these lines.
  out << Format("phase %s, fault %s\n", phase, fault) << std::flush;
  bool connected = false;
  if (phase != "startup" && phase != "config") {
    connected = cell.Connect().result == 1;
    // A reading before the fault: the mount model's reference, against which the calls after
    // the phase are judged even when no update of the phase succeeds.
    if (connected) cell.Update();
  }
  std::vector<Call> calls;
  if (phase == "stop") {
    const std::string orderLog = options.Value("order-log", "");
    if (orderLog.empty()) throw HarnessError("the stop phase needs --order-log FILE");
    const StopOutcome stopped = RunStop(cell, fault, orderLog);
    calls = stopped.calls;
    checks.Expect(stopped.movesAfter == 0, Format("no move order after the stop returned (%d)",
                                                  static_cast<int>(stopped.movesAfter)));
    checks.Expect(stopped.restSeconds >= 0 && stopped.restSeconds <= 1.0,
                  Format("the slew over within 1 s of the stop (%.2f s)", stopped.restSeconds));
    checks.Expect(calls.back().result == 0, "no park under way after the stop");
  } else {
    WriteControl(control, FaultText(fault, phase));
    calls = RunPhase(cell, phase, connected);
  }
  WriteControl(control, "");
  // The fault is gone once the late replies have come and a dropped line is back.
  cell.Pump(kSettleMs);

  out << "afterwards\n" << std::flush;
  std::vector<Call> after;
  if (connected) {
    // A hung-up line stays dead for the open port; the others must answer again.
    after.push_back(cell.Update());
    if (phase == "slew" || phase == "park" || phase == "stop") after.push_back(cell.Stop());
    after.push_back(cell.Close());
  }
  // A controller still running the moves ordered before its line dropped answers "moving" to
  // the start-up's ready question, and a fixed port is then not found: the reconnection comes
  // once the axes rest, and calibrates on what the close stored.
  if (fault == "hangup") WaitAxesAtRest(cell, options.Value("truth", ""), boundSeconds);
  // Connect again, look once, close: the driver is usable.
  const Call again = cell.Connect();
  after.push_back(again);
  if (again.result == 1) {
    after.push_back(cell.Update());
    if (phase == "park") {
      after.push_back(
          cell.Run("UnParkTel_DLL", [&] { return HOST_EXPORT(driver, UnParkTel_DLL)(); }));
    }
    after.push_back(cell.Close());
  }
  cell.Judge(nullptr);
  const auto snapshot = StoreSnapshot();

  // Verdicts.
  double slowest = 0;
  for (const Call& c : calls) slowest = std::max(slowest, c.seconds);
  for (const Call& c : after) slowest = std::max(slowest, c.seconds);
  checks.Expect(slowest <= boundSeconds,
                Format("every call within %.1f s (slowest %.2f s)", boundSeconds, slowest));
  const bool usable = again.result == 1 && after.size() >= 2 && after[after.size() - 2].result == 1;
  checks.Expect(usable, "connects and updates again afterwards");
  bool nextWorks = true;
  if (connected && fault != "hangup") nextWorks = after.front().result == 1;
  checks.Expect(nextWorks, "the next call works once the fault is gone");
  std::string changed;
  for (const auto& [name, value] : snapshot) {
    if (WrittenByDesign(name)) continue;
    const auto old = before.find(name);
    if (old == before.end() || old->second != value)
      changed += (changed.empty() ? "" : ", ") + name + "=" + value;
  }
  for (const auto& [name, value] : before)
    if (!WrittenByDesign(name) && !snapshot.contains(name))
      changed += (changed.empty() ? "" : ", ") + name + " removed";
  checks.ExpectEqual(changed, "", "settings changed");

  std::string truth;
  bool wrong = false;
  for (const Call& c : calls) {
    truth += (truth.empty() ? "" : ", ") + (c.truth.empty() ? std::string("-") : c.truth);
    wrong = wrong || c.truth.rfind("WRONG", 0) == 0;
  }
  std::string afterTruth;
  for (const Call& c : after) {
    if (c.truth.empty()) continue;
    afterTruth += (afterTruth.empty() ? "" : ", ") + c.truth;
    wrong = wrong || c.truth.rfind("WRONG", 0) == 0;
  }
  if (!afterTruth.empty()) truth += "; after: " + afterTruth;
  checks.Expect(!wrong, "every success of the cell tells the truth: " + truth);

  std::string outcome;
  std::string message;
  for (const Call& c : calls) {
    outcome += (outcome.empty() ? "" : ", ") + Format("%d", c.result);
    if (!c.error.empty() && message.find(c.error) == std::string::npos)
      message += (message.empty() ? "" : " / ") + c.error;
  }
  const std::string verdict = checks.failures() == 0 ? "ok" : "FAIL";
  out << Format("cell %s x %s: %s\n", phase, fault, verdict);
  if (const std::string row = options.Value("row", ""); !row.empty()) {
    std::ofstream file(row, std::ios::app);
    file << Format(
        "| %s | %s | %s | %s | %s | %.2f | %s |\n", phase, fault, outcome,
        Cleaned(message.empty() ? "-" : message), Cleaned(truth), slowest,
        verdict == "ok" ? "ok" : "**FAIL**" + (changed.empty() ? "" : " changed: " + changed));
  }
  return checks.failures();
}

}  // namespace zelt::harness
