// night: a whole night at the telescope, run through the exports as a host runs it. The steps
// come from --steps FILE, else from the default night built into the harness
// (tools/host/nights/default.night); docs/night.md describes the format.
//
// The host's idle loop runs between calls: window messages pumped every 20 ms and the position
// polled once a second while connected, during every wait (slews, pulses, parks) too. The
// transcript shows each step in human units and ends with one result line. A step fails when
// an export reports an error or returns its failure value, or when what it must bring about
// (the side of the pier after a GoTo, the park position, the pulses' displacement) did not
// happen; with --check the exit code says whether every step succeeded.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/format.h"
#include "common/numbers.h"
#include "config/settings_table.h"
#include "night_steps.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "position/sidereal.h"
#include "scenario.h"
#include "sky_text.h"

namespace zelt::harness {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kArcsecPerRadian = 180 / kPi * 3600;
// A GoTo lands within this distance of its target, and a park on its position: the controller
// counts whole microsteps (0.28" at 4608000 a turn) and the polls are a few milliseconds apart
// from the clock readings that turn hour angles into right ascensions.
constexpr double kLandingToleranceArcsec = 5.0;
constexpr double kSlewBoundSeconds = 180;
constexpr double kParkBoundSeconds = 300;
// The sky's own motion, arc seconds per second of time, and the rates of the Sun and the Moon
// as a share of it (the driver's factors).
constexpr double kSiderealArcsecPerSecond = 15.041;
constexpr double kSolarFactor = 0.99726222222222222;
constexpr double kLunarFactor = 0.9662;

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

std::string SideText(bool west) {
  return west ? "west" : "east";
}

// What the host last read of the position.
struct Reading {
  double ra = 0;
  double dec = 0;
  bool west = false;
};

class Night {
 public:
  Night(HostDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}

  int Run(const NightPlan& plan);

 private:
  // One export call: the error it reports is printed and counted against the step.
  template <typename F, typename... A>
  auto Call(const char* name, F* function, A... arguments) {
    driver_.BeginCall();
    const auto result = function(arguments...);
    const std::string error = driver_.ReportedError();
    if (!error.empty()) {
      ++driverErrors_;
      Fail(std::string(name) + " reported: " + error);
    }
    return result;
  }

  // Each line is flushed: the driver's own lines (questions, wait boxes) go to the error
  // stream and must interleave with the transcript in a log.
  void Say(const std::string& text) { out_ << "    " << text << std::endl; }
  void Fail(const std::string& text) {
    stepFailed_ = true;
    out_ << "    FAIL " << text << std::endl;
  }
  void Expect(bool ok, const std::string& what) {
    if (!ok) Fail(what);
  }

  // The host's idle loop for `seconds`: messages pumped, the position polled on time.
  void Idle(double seconds);
  // Idles until `done` holds (asked every 200 ms); false when `boundSeconds` ran out first.
  bool IdleUntil(const std::function<bool()>& done, double boundSeconds);
  // One poll: CheckCodeursCodeursDevice_DLL, then the position and the side.
  bool Poll();

  double LocalSiderealAngle() const {
    return position::SiderealAngleNow(platform::SystemClock(), longitude_);
  }
  double RightAscensionAt(double hourAngle) const {
    double ra = LocalSiderealAngle() - hourAngle;
    position::NormalizeAngle(ra);
    return ra;
  }
  double HourAngleOf(double ra) const {
    return static_cast<double>(position::HourAngle(platform::SystemClock(), longitude_, ra));
  }
  std::string PositionText(const Reading& r) const {
    return Format("RA %s  Dec %s  HA %s  tube %s", RightAscensionText(r.ra), DeclinationText(r.dec),
                  HourAngleText(HourAngleOf(r.ra)), SideText(r.west));
  }
  // Distance in arc seconds between the reading's hour angle and declination and these.
  double ArcsecFromHourAngle(const Reading& r, double hourAngle, double dec) const {
    return ArcsecondsBetween(HourAngleOf(r.ra), r.dec, hourAngle, dec);
  }

  void Setup(const NightStep& step);
  void InstallAnswers(const NightPlan& plan);
  void Connect(const NightStep& step);
  void PollFor(int seconds);
  void Calibrate(const NightStep& step);
  void Goto(const NightStep& step, double ra, double dec);
  void Guide(const NightStep& step);
  void King(bool on);
  void TrackAtRate(const NightStep& step);
  void Park(const NightStep& step);
  void Unpark();
  void Close();

  HostDriver& driver_;
  std::ostream& out_;
  double latitude_ = 45 * kPi / 180;
  double longitude_ = 0;
  bool connected_ = false;
  SteadyClock::time_point nextPoll_;
  Reading now_;
  bool stepFailed_ = false;

  int stepsOk_ = 0;
  int stepsFailed_ = 0;
  int gotos_ = 0;
  double worstGoto_ = 0;
  int pulses_ = 0;
  int parks_ = 0;
  bool parksOk_ = true;
  bool parkKnown_ = false;  // the park position of this night
  double parkHourAngle_ = 0;
  double parkDec_ = 0;
  int driverErrors_ = 0;
  std::filesystem::path answersFile_;
};

void Night::Idle(double seconds) {
  const auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(seconds));
  while (SteadyClock::now() < until) {
    driver_.PumpMessages();
    if (connected_ && SteadyClock::now() >= nextPoll_) Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Night::IdleUntil(const std::function<bool()>& done, double boundSeconds) {
  const auto start = SteadyClock::now();
  while (!done()) {
    if (SecondsSince(start) > boundSeconds) return false;
    Idle(0.2);
  }
  return true;
}

bool Night::Poll() {
  nextPoll_ = SteadyClock::now() + std::chrono::seconds(1);
  const Bool8 ok =
      Call("CheckCodeursCodeursDevice_DLL", HOST_EXPORT(driver_, CheckCodeursCodeursDevice_DLL));
  Call("GetAlphaCodeursDevice_DLL", HOST_EXPORT(driver_, GetAlphaCodeursDevice_DLL), &now_.ra);
  Call("GetDeltaCodeursDevice_DLL", HOST_EXPORT(driver_, GetDeltaCodeursDevice_DLL), &now_.dec);
  now_.west = Call("TelescopeOuest_DLL", HOST_EXPORT(driver_, TelescopeOuest_DLL)) != 0;
  if (ok == 0) Fail("the position update failed");
  return ok != 0;
}

void Night::Setup(const NightStep& step) {
  switch (step.kind) {
    case StepKind::Site:
      latitude_ = step.first;
      longitude_ = step.second;
      return;
    case StepKind::Set: {
      const config::SettingRow* row = config::FindAnySetting(step.name);
      if (row == nullptr) {
        Fail("no setting is called " + step.name);
        return;
      }
      const auto store = platform::UserSettingsStore().Open();
      switch (row->kind) {
        case config::SettingKind::Bool:
          store->WriteBool(row->name, step.value != 0);
          break;
        case config::SettingKind::Integer:
        case config::SettingKind::IntegerText:
          store->WriteInteger(row->name, static_cast<int32_t>(std::lround(step.value)));
          break;
        case config::SettingKind::Float:
        case config::SettingKind::FloatText:
          store->WriteFloat(row->name, step.value);
          break;
      }
      return;
    }
    default:
      return;  // answers are installed before the night starts
  }
}

// The answers go to the question script the library reads at its first question (Linux); a
// script named by the environment already wins. Windows asks its user in real windows.
void Night::InstallAnswers(const NightPlan& plan) {
  std::string text;
  for (const NightStep& step : plan.steps)
    if (step.kind == StepKind::Answer) text += step.name + " " + step.word + "\n";
  if (text.empty()) return;
#if defined(_WIN32)
  Say("the answers are for the question script of Linux: here the windows ask their user");
#else
  if (const char* script = std::getenv("ZELT32_UI_SCRIPT"); script != nullptr && *script) {
    Say(std::string("questions answered by the script ") + script);
    return;
  }
  answersFile_ =
      std::filesystem::temp_directory_path() /
      Format("zelt32-night-%d.answers",
             static_cast<int>(SteadyClock::now().time_since_epoch().count() % 1000000000));
  std::ofstream(answersFile_) << text;
  ::setenv("ZELT32_UI_SCRIPT", answersFile_.string().c_str(), 1);
#endif
}

void Night::Connect(const NightStep& step) {
  {
    const auto store = platform::UserSettingsStore().Open();
    if (step.count == 0) {
      store->WriteBool("FindAutoPort", true);
    } else {
      store->WriteInteger("Port", step.count);
      store->WriteBool("FindAutoPort", false);
    }
  }
  const auto start = SteadyClock::now();
  int32_t interval = 0;
  const Bool8 connected = Call("InitCodeursDevice_DLL", HOST_EXPORT(driver_, InitCodeursDevice_DLL),
                               &interval, 0, latitude_, longitude_);
  if (connected == 0) {
    Fail("not connected");
    return;
  }
  connected_ = true;
  Bool8 parked = 0;
  Call("IsParkedDevice_DLL", HOST_EXPORT(driver_, IsParkedDevice_DLL), &parked);
  Poll();
  Say(Format("connected in %1.1f s, polling every %d ms%s", SecondsSince(start), interval,
             parked ? ", the mount is parked" : ""));
  Say(PositionText(now_));
  Expect(interval == 1000, "the polling interval is not 1000 ms");
  if (!step.on) return;
  Expect(parked != 0, "the mount is not found parked");
  double parkHourAngle = parkHourAngle_, parkDec = parkDec_;
  if (!parkKnown_) {  // parked by an earlier night: the park position the store keeps
    const auto store = platform::UserSettingsStore().Open();
    parkHourAngle = store->Exists("Park_AH") ? store->ReadFloat("Park_AH") : 0;
    parkDec = store->Exists("Park_Dec") ? store->ReadFloat("Park_Dec") : 0;
  }
  const double error = ArcsecFromHourAngle(now_, parkHourAngle, parkDec);
  Say(Format("at the park position HA %s Dec %s: %1.1f\" off", HourAngleText(parkHourAngle),
             DeclinationText(parkDec), error));
  Expect(error <= kLandingToleranceArcsec, "the mount is not at its park position");
}

void Night::PollFor(int seconds) {
  for (int i = 0; i < seconds; ++i) {
    Idle(std::max(0.0, std::chrono::duration<double>(nextPoll_ - SteadyClock::now()).count()));
    Poll();
    Say(PositionText(now_));
  }
}

void Night::Calibrate(const NightStep& step) {
  const double ra = RightAscensionAt(step.first);
  const Bool8 ok = Call("CalibrateCodeursDevice_DLL",
                        HOST_EXPORT(driver_, CalibrateCodeursDevice_DLL), ra, step.second);
  Expect(ok != 0, "the calibration was refused");
  Poll();
  Say(PositionText(now_));
  Expect(ArcsecondsBetween(now_.ra, now_.dec, ra, step.second) <= kLandingToleranceArcsec,
         "the position is not the one calibrated on");
}

void Night::Goto(const NightStep& step, double ra, double dec) {
  const bool westBefore = now_.west;
  const double targetRa = ra;
  double latitude = latitude_, longitude = longitude_, precision = 0;
  Say(Format("target RA %s Dec %s (HA %s)", RightAscensionText(ra), DeclinationText(dec),
             HourAngleText(HourAngleOf(ra))));
  const auto start = SteadyClock::now();
  const Bool8 started =
      Call("InitTelescopeSeekerDevice_DLL", HOST_EXPORT(driver_, InitTelescopeSeekerDevice_DLL),
           &ra, &dec, &latitude, &longitude, &precision);
  if (started == 0) {
    Fail("the GoTo did not start");
    return;
  }
  const bool ended = IdleUntil(
      [&] {
        return Call("END_TelescopeSeekerDevice_DLL",
                    HOST_EXPORT(driver_, END_TelescopeSeekerDevice_DLL)) != 0;
      },
      kSlewBoundSeconds);
  if (!ended) {
    Fail(Format("still slewing after %1.0f s", kSlewBoundSeconds));
    return;
  }
  Poll();
  const double error = ArcsecondsBetween(now_.ra, now_.dec, targetRa, dec);
  ++gotos_;
  worstGoto_ = std::max(worstGoto_, error);
  Say(Format("%s in %1.1f s, %1.1f\" from the target (precision given: %1.0f\")",
             PositionText(now_), SecondsSince(start), error, precision * kArcsecPerRadian));
  if (now_.west != westBefore)
    Say("the tube went to the " + SideText(now_.west) + " of the pier (from the " +
        SideText(westBefore) + ")");
  Expect(error <= kLandingToleranceArcsec, Format("the GoTo missed its target by %1.1f\"", error));
  if (step.side)
    Expect(now_.west == (*step.side == PierSide::West),
           "the tube ended " + SideText(now_.west) + " of the pier");
}

// Pulses on both axes at once, the first half in one sense and the second half back: the
// position moves by the correction rates times the pulses' length, then comes back.
void Night::Guide(const NightStep& step) {
  double rates[10] = {};  // radians per second: tracking, Delta guide, then +/- correction,...
  driver_.BeginCall();
  HOST_EXPORT(driver_, GetSpeed_DLL)
  (&rates[0], &rates[1], &rates[2], &rates[3], &rates[4], &rates[5], &rates[6], &rates[7],
   &rates[8], &rates[9]);
  if (const std::string error = driver_.ReportedError(); !error.empty()) {
    ++driverErrors_;
    Fail("GetSpeed_DLL reported: " + error);
  }
  const double corrPlusAlpha = rates[2], corrPlusDelta = rates[3];
  const double corrMinusAlpha = rates[4], corrMinusDelta = rates[5];
  Poll();
  const Reading before = now_;
  Reading middle;
  const int firstHalf = (step.count + 1) / 2;
  for (int i = 0; i < step.count; ++i) {
    const uint16_t sense = i < firstHalf ? 0 : 1;
    const auto ms = static_cast<uint16_t>(step.milliseconds);
    const Bool8 ok = Call("PulseGuideAscomDevice_DLL",
                          HOST_EXPORT(driver_, PulseGuideAscomDevice_DLL), sense, sense, ms, ms);
    Expect(ok != 0, "a pulse was refused");
    pulses_ += 2;
    const bool over = IdleUntil(
        [&] {
          return Call("IsPulseGuidingDevice_DLL", HOST_EXPORT(driver_, IsPulseGuidingDevice_DLL)) ==
                 0;
        },
        10 + step.milliseconds / 1000.0);
    Expect(over, "a pulse did not end");
    Idle(0.05);
    if (i + 1 == firstHalf) {
      Poll();
      middle = now_;
    }
  }
  Poll();
  // Alpha: sense 0 slows the axis by the correction-minus rate; Delta: sense 0 turns it by the
  // correction-plus rate. Seconds of pulses of each half.
  const double out = firstHalf * step.milliseconds / 1000.0;
  const double back = (step.count - firstHalf) * step.milliseconds / 1000.0;
  const double expectAlpha = out * corrMinusAlpha * kArcsecPerRadian;
  const double expectDelta = out * corrPlusDelta * kArcsecPerRadian;
  const double movedAlpha =
      std::fabs(std::remainder(middle.ra - before.ra, 2 * kPi)) * kArcsecPerRadian;
  const double movedDelta = std::fabs(middle.dec - before.dec) * kArcsecPerRadian;
  const double returnAlpha = (out * corrMinusAlpha - back * corrPlusAlpha) * kArcsecPerRadian;
  const double returnDelta = (out * corrPlusDelta - back * corrMinusDelta) * kArcsecPerRadian;
  const double endAlpha =
      std::fabs(std::remainder(now_.ra - before.ra, 2 * kPi)) * kArcsecPerRadian;
  const double endDelta = std::fabs(now_.dec - before.dec) * kArcsecPerRadian;
  Say(Format("%d pulses of %d ms on each axis, half one way and half back", step.count,
             step.milliseconds));
  Say(Format("first half: RA axis moved %1.1f\" (expected %1.1f\"), Dec %1.1f\" (expected %1.1f\")",
             movedAlpha, expectAlpha, movedDelta, expectDelta));
  Say(
      Format("at the end: RA axis %1.1f\" from the start (expected %1.1f\"), Dec %1.1f\" (expected "
             "%1.1f\")",
             endAlpha, std::fabs(returnAlpha), endDelta, std::fabs(returnDelta)));
  // The pulses are timed to about a millisecond, the counters to 0.28": half to one and a half
  // the expected shift, and back within a third of it.
  const auto near = [](double moved, double expected) {
    return moved >= 0.5 * expected && moved <= 1.5 * expected;
  };
  Expect(near(movedAlpha, expectAlpha), "the RA pulses did not move the axis as expected");
  Expect(near(movedDelta, expectDelta), "the Dec pulses did not move the axis as expected");
  Expect(endAlpha <= std::fabs(returnAlpha) + expectAlpha / 3 &&
             endDelta <= std::fabs(returnDelta) + expectDelta / 3,
         "the pulses back did not bring the axes back");
}

void Night::King(bool on) {
  if (on)
    Call("StartKingDevice_DLL", HOST_EXPORT(driver_, StartKingDevice_DLL), 0u, 0u, 0u, 0u, 0u, 0u,
         0u, 0u);
  else
    Call("StopKingDevice_DLL", HOST_EXPORT(driver_, StopKingDevice_DLL));
  Bool8 king = 2, pec = 2;
  Call("GetKingPEC_DLL", HOST_EXPORT(driver_, GetKingPEC_DLL), &king, 0u, 0u, 0u, 0u, 0u, 0u, &pec);
  Say(Format("King rate %s (GetKingPEC_DLL: King %d, PEC %d)", on ? "on" : "off", int{king},
             int{pec}));
  Expect((king != 0) == on, "GetKingPEC_DLL does not report the King rate as set");
}

// Solar or lunar tracking for a while: the telescope falls behind the stars by the difference
// of the rates, so its right ascension grows.
void Night::TrackAtRate(const NightStep& step) {
  const bool solar = step.kind == StepKind::Solar;
  Poll();
  const Reading before = now_;
  const auto start = SteadyClock::now();
  const Bool8 ok = solar ? Call("StartSolarSpeedEngineDevice_DLL",
                                HOST_EXPORT(driver_, StartSolarSpeedEngineDevice_DLL))
                         : Call("StartMoonSpeedEngineDevice_DLL",
                                HOST_EXPORT(driver_, StartMoonSpeedEngineDevice_DLL));
  Expect(ok != 0, "the rate was refused");
  Idle(step.count);
  Poll();
  const double seconds = SecondsSince(start);
  const double drift = std::remainder(now_.ra - before.ra, 2 * kPi) * kArcsecPerRadian;
  const double expected =
      seconds * kSiderealArcsecPerSecond * (1 - (solar ? kSolarFactor : kLunarFactor));
  Say(Format("%s rate for %1.1f s: RA %s%1.1f\" (the %s's rate: +%1.1f\")",
             solar ? "solar" : "lunar", seconds, drift < 0 ? "-" : "+", std::fabs(drift),
             solar ? "Sun" : "Moon", expected));
  // The controller takes a whole number of microsteps per second: up to half a microstep a
  // second from the exact rate, plus a microstep for the counters.
  int32_t resolution = 4608000;
  if (const auto store = platform::UserSettingsStore().Open(); store->Exists("Resol_AD"))
    resolution = store->ReadInteger("Resol_AD");
  const double microstep = 360.0 * 3600 / resolution;
  Expect(std::fabs(drift - expected) <= microstep * (1 + 0.5 * seconds),
         "the telescope does not follow the rate");
}

void Night::Park(const NightStep& step) {
  const auto start = SteadyClock::now();
  Say(Format("park position HA %s Dec %s", HourAngleText(step.first),
             DeclinationText(step.second)));
  ++parks_;
  const Bool8 ok = Call("ParkTel_DLL", HOST_EXPORT(driver_, ParkTel_DLL), step.first, step.second);
  bool parked = false;
  if (ok == 0) {
    Fail("the park did not start");
  } else {
    const bool over = IdleUntil(
        [&] {
          Bool8 parking = 0;
          Call("IsParkingDevice_DLL", HOST_EXPORT(driver_, IsParkingDevice_DLL), &parking);
          return parking == 0;
        },
        kParkBoundSeconds);
    Expect(over, Format("still parking after %1.0f s", kParkBoundSeconds));
    Bool8 isParked = 0;
    Call("IsParkedDevice_DLL", HOST_EXPORT(driver_, IsParkedDevice_DLL), &isParked);
    parked = isParked != 0;
    Expect(parked, "the mount is not parked");
  }
  Poll();
  const double error = ArcsecFromHourAngle(now_, step.first, step.second);
  Say(Format("%s in %1.1f s, %1.1f\" from the park position", PositionText(now_),
             SecondsSince(start), error));
  Expect(error <= kLandingToleranceArcsec, "the mount is not at its park position");
  parkKnown_ = true;
  parkHourAngle_ = step.first;
  parkDec_ = step.second;
  if (!parked || error > kLandingToleranceArcsec) parksOk_ = false;
}

void Night::Unpark() {
  Call("UnParkTel_DLL", HOST_EXPORT(driver_, UnParkTel_DLL));
  Bool8 parked = 2;
  Call("IsParkedDevice_DLL", HOST_EXPORT(driver_, IsParkedDevice_DLL), &parked);
  Expect(parked == 0, "the mount is still parked");
  Poll();
  Say(PositionText(now_) + ", tracking");
}

void Night::Close() {
  const Bool8 closed = Call("CloseCodeursDevice_DLL", HOST_EXPORT(driver_, CloseCodeursDevice_DLL));
  connected_ = false;
  Expect(closed != 0, "the close failed");
}

int Night::Run(const NightPlan& plan) {
  InstallAnswers(plan);
  std::string setupText;
  int settings = 0, answers = 0;
  bool stopped = false;
  int notRun = 0;
  for (const NightStep& step : plan.steps) {
    if (stopped) {
      if (step.kind != StepKind::Site && step.kind != StepKind::Set &&
          step.kind != StepKind::Answer)
        ++notRun;
      continue;
    }
    stepFailed_ = false;
    if (step.kind == StepKind::Site || step.kind == StepKind::Set ||
        step.kind == StepKind::Answer) {
      // The site, the settings and the answers: summed up on one line before the next step.
      Setup(step);
      if (step.kind == StepKind::Set) ++settings;
      if (step.kind == StepKind::Answer) ++answers;
      if (step.kind == StepKind::Site)
        setupText = Format("site %1.2f° %s, %1.2f° %s", std::fabs(latitude_ * 180 / kPi),
                           latitude_ < 0 ? "S" : "N", std::fabs(longitude_ * 180 / kPi),
                           longitude_ < 0 ? "E" : "W");
      if (stepFailed_) ++stepsFailed_;
      continue;
    }
    if (!setupText.empty() || settings > 0 || answers > 0) {
      out_ << "-- " << setupText << (setupText.empty() ? "" : "; ")
           << Format("%d settings written to the store, %d answers for the questions", settings,
                     answers)
           << std::endl;
      setupText.clear();
      settings = answers = 0;
    }
    out_ << Format("%2d  %s", stepsOk_ + stepsFailed_ + 1, step.text)
         << (step.note.empty() ? "" : "   (" + step.note + ")") << std::endl;
    const bool needsConnection = step.kind != StepKind::Connect;
    if (needsConnection && !connected_) {
      Fail("no connection");
    } else {
      switch (step.kind) {
        case StepKind::Connect:
          Connect(step);
          break;
        case StepKind::Poll:
          PollFor(step.count);
          break;
        case StepKind::Calibrate:
          Calibrate(step);
          break;
        case StepKind::Goto:
          Goto(step, RightAscensionAt(step.first), step.second);
          break;
        case StepKind::GotoHere:
          Poll();
          Goto(step, now_.ra, now_.dec);
          break;
        case StepKind::Guide:
          Guide(step);
          break;
        case StepKind::King:
          King(step.on);
          break;
        case StepKind::Solar:
        case StepKind::Moon:
          TrackAtRate(step);
          break;
        case StepKind::Sidereal:
          Call("ReturnToSideralSpeedEngineDevice_DLL",
               HOST_EXPORT(driver_, ReturnToSideralSpeedEngineDevice_DLL));
          break;
        case StepKind::Park:
          Park(step);
          break;
        case StepKind::Unpark:
          Unpark();
          break;
        case StepKind::Close:
          Close();
          break;
        default:
          break;
      }
    }
    if (stepFailed_) {
      ++stepsFailed_;
      // Without a connection nothing more can be done.
      if (!connected_ && step.kind == StepKind::Connect) stopped = true;
    } else {
      ++stepsOk_;
    }
  }
  if (connected_) {
    out_ << "-- the night ends connected: closing\n";
    Close();
  }
  if (!answersFile_.empty()) std::filesystem::remove(answersFile_);

  std::string result = Format("night: %d steps ok", stepsOk_);
  if (stepsFailed_ > 0) result += Format(", %d failed", stepsFailed_);
  if (notRun > 0) result += Format(", %d not run", notRun);
  result += Format(", %d GoTo (worst %1.1f\"), %d pulses, ", gotos_, worstGoto_, pulses_);
  result += parks_ == 0 ? "no park" : parksOk_ ? "park ok" : "park failed";
  result += Format(", %d errors", driverErrors_);
  out_ << result << '\n';
  return stepsFailed_ + notRun;
}

}  // namespace

int RunNight(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  const std::string path = options.Value("steps", "");
  std::string text = DefaultNightText();
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HarnessError("cannot read the steps file " + path);
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
  }
  const NightPlan plan = ParseNight(text);
  if (!plan.errors.empty()) {
    std::string message = "the steps file " + (path.empty() ? "(default)" : path) + " is wrong:";
    for (const std::string& error : plan.errors) message += "\n  " + error;
    throw HarnessError(message);
  }
  out << "steps: " << (path.empty() ? "the default night" : path) << '\n';
  Night night(driver, out);
  const int failures = night.Run(plan);
  // The scenario's verdict counts with --check only, as for the other scenarios.
  return options.check ? failures : 0;
}

}  // namespace zelt::harness
