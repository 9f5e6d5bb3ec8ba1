#include "indi/zelt_telescope.h"

#include <libindi/connectionplugins/connectionserial.h>
#include <libindi/connectionplugins/connectiontcp.h>
#include <libindi/indicom.h>
#include <libnova/julian_day.h>

#include <cstring>

#include "common/error.h"
#include "host/driver_state.h"
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
#include "motion/rate_control.h"
#include "motion/tracking_rates.h"
#include "platform/settings_store.h"
#include "pointing/slew_execution.h"

namespace zelt::indi {
namespace {

constexpr int kDrainMs = 100;
// The COM number the client's device or address is mapped to in the driver's own port map.
constexpr int kMappedPort = 1;
constexpr uint32_t kControllerBaud = 19200;
constexpr const char* kMountGroup = "Mount";

enum TrackModeIndex : uint8_t { kSidereal, kSolar, kLunar, kKing, kCustom };

// The serial plugin without its own port: the driver's core opens the device the user chose
// through the port map, so the plugin only keeps the choice and runs the handshake.
class CoreSerial final : public Connection::Serial {
 public:
  explicit CoreSerial(INDI::DefaultDevice* device) : Connection::Serial(device) {
    setDefaultBaudRate(B_19200);
    // The automatic search over the system's ports is off unless the user turns it on.
    AutoSearchS[0].s = ISS_OFF;
    AutoSearchS[1].s = ISS_ON;
  }
  bool Disconnect() override { return true; }

 protected:
  bool Connect(const char*, uint32_t) override { return true; }
};

// The network plugin alike: the core connects to the converter itself.
class CoreTcp final : public Connection::TCP {
 public:
  explicit CoreTcp(INDI::DefaultDevice* device) : Connection::TCP(device) {}
  bool Connect() override { return Handshake ? Handshake() : false; }
  bool Disconnect() override { return true; }
};

}  // namespace

ZeltTelescope::ZeltTelescope() {
  setVersion(1, 0);
  SetTelescopeCapability(TELESCOPE_CAN_GOTO | TELESCOPE_CAN_SYNC | TELESCOPE_CAN_PARK |
                             TELESCOPE_CAN_ABORT | TELESCOPE_HAS_TIME | TELESCOPE_HAS_LOCATION |
                             TELESCOPE_HAS_PIER_SIDE | TELESCOPE_HAS_TRACK_MODE |
                             TELESCOPE_CAN_CONTROL_TRACK | TELESCOPE_HAS_TRACK_RATE,
                         3);
  core_ = std::make_unique<CoreThread>(CoreThread::Handlers{
      [this](const MountSnapshot& s) { OnSnapshot(s); }, [this](int axis) { OnPulseEnded(axis); },
      [this](const std::string& text) { OnMessage(text); }});
}

ZeltTelescope::~ZeltTelescope() = default;

bool ZeltTelescope::initProperties() {
  setTelescopeConnection(CONNECTION_NONE);
  INDI::Telescope::initProperties();
  SetParkDataType(PARK_NONE);
  // Three rates: the correction, slow and fast pointing speeds.
  if (SlewRateS != nullptr) {
    IUFillSwitch(&SlewRateS[0], "SLEW_GUIDE", "Guide", ISS_OFF);
    IUFillSwitch(&SlewRateS[1], "SLEW_CENTERING", "Slow", ISS_ON);
    IUFillSwitch(&SlewRateS[2], "SLEW_FIND", "Fast", ISS_OFF);
  }
  AddTrackMode("TRACK_SIDEREAL", "Sidereal", true);
  AddTrackMode("TRACK_SOLAR", "Solar");
  AddTrackMode("TRACK_LUNAR", "Lunar");
  AddTrackMode("TRACK_KING", "King");
  AddTrackMode("TRACK_CUSTOM", "Custom");
  initGuiderProperties(getDeviceName(), GUIDE_TAB);
  for (INumber& n : GuideNSN) n.max = kMaxGuidePulseMs;
  for (INumber& n : GuideWEN) n.max = kMaxGuidePulseMs;

  auto* serial = new CoreSerial(this);
  serial->registerHandshake([this] { return Handshake(); });
  registerConnection(serial);
  serial_ = serial;
  auto* tcp = new CoreTcp(this);
  tcp->registerHandshake([this] { return Handshake(); });
  registerConnection(tcp);
  tcp_ = tcp;

  const char* dev = getDeviceName();
  IUFillSwitch(&MountTypeS[0], "GERMAN", "German", ISS_ON);
  IUFillSwitch(&MountTypeS[1], "FORK", "Fork", ISS_OFF);
  IUFillSwitchVector(&MountTypeSP, MountTypeS, 2, dev, "ZELT_MOUNT_TYPE", "Mount", kMountGroup,
                     IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  IUFillNumber(&FlipN[0], "FLIP_HA", "Flip from HA (h)", "%6.3f", -12, 12, 0.1, 0);
  IUFillNumber(&FlipN[1], "CRIT_HA_EAST", "Critical HA east (h)", "%6.3f", -12, 0, 0.1, -6);
  IUFillNumber(&FlipN[2], "CRIT_HA_WEST", "Critical HA west (h)", "%6.3f", 0, 12, 0.1, 6);
  IUFillNumber(&FlipN[3], "CRIT_DEC_EAST", "Critical Dec east (deg)", "%6.2f", -90, 90, 1, 90);
  IUFillNumber(&FlipN[4], "CRIT_DEC_WEST", "Critical Dec west (deg)", "%6.2f", -90, 90, 1, 90);
  IUFillNumber(&FlipN[5], "MIN_RADIUS", "Keep side within (deg)", "%6.2f", 0, 180, 1, 0);
  IUFillNumberVector(&FlipNP, FlipN, 6, dev, "ZELT_FLIP_GEOMETRY", "Flip geometry", kMountGroup,
                     IP_RW, 0, IPS_IDLE);
  IUFillSwitch(&FlipOptionS[0], "FLIP_ON_REQUEST", "Flip on request", ISS_OFF);
  IUFillSwitch(&FlipOptionS[1], "NO_ANTIMERIDIAN", "Fork: never cross the antimeridian", ISS_OFF);
  IUFillSwitchVector(&FlipOptionSP, FlipOptionS, 2, dev, "ZELT_FLIP_OPTIONS", "Options",
                     kMountGroup, IP_RW, ISR_NOFMANY, 0, IPS_IDLE);
  IUFillSwitch(&FlipAnswerS[0], "FLIP_YES", "Yes", ISS_OFF);
  IUFillSwitch(&FlipAnswerS[1], "FLIP_NO", "No", ISS_ON);
  IUFillSwitchVector(&FlipAnswerSP, FlipAnswerS, 2, dev, "ZELT_FLIP_ANSWER", "Answer flip requests",
                     kMountGroup, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  IUFillSwitch(&FlipForceS[0], "FORCE_ON", "On", ISS_OFF);
  IUFillSwitch(&FlipForceS[1], "FORCE_OFF", "Off", ISS_ON);
  IUFillSwitchVector(&FlipForceSP, FlipForceS, 2, dev, "ZELT_FLIP_FORCE", "Force a risky flip",
                     kMountGroup, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  IUFillSwitch(&BacklashS[0], "BACKLASH_ON", "On", ISS_OFF);
  IUFillSwitch(&BacklashS[1], "BACKLASH_OFF", "Off", ISS_ON);
  IUFillSwitchVector(&BacklashSP, BacklashS, 2, dev, "ZELT_BACKLASH_ENABLE", "Backlash",
                     kMountGroup, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  IUFillNumber(&BacklashN[0], "AMOUNT", "Backlash (arcmin)", "%6.2f", 0, 600, 1, 20);
  IUFillNumber(&BacklashN[1], "DELTA_MODE", "Dec mode", "%1.0f", 0, 2, 1, 0);
  IUFillNumber(&BacklashN[2], "PAUSE", "Pause (s)", "%4.1f", 0, 60, 1, 0);
  IUFillNumberVector(&BacklashNP, BacklashN, 3, dev, "ZELT_BACKLASH", "Backlash settings",
                     kMountGroup, IP_RW, 0, IPS_IDLE);
  IUFillNumber(&ParkPosN[0], "PARK_HA", "Hour angle (h)", "%010.6m", -12, 12, 0, 0);
  IUFillNumber(&ParkPosN[1], "PARK_DEC", "Declination (deg)", "%010.6m", -90, 90, 0, 0);
  IUFillNumberVector(&ParkPosNP, ParkPosN, 2, dev, "ZELT_PARK_POSITION", "Park position",
                     MAIN_CONTROL_TAB, IP_RW, 0, IPS_IDLE);
  IUFillSwitch(&SiteUpdateS[0], "KEEP", "Keep the site", ISS_ON);
  IUFillSwitch(&SiteUpdateS[1], "ACCEPT", "Take the client's", ISS_OFF);
  IUFillSwitchVector(&SiteUpdateSP, SiteUpdateS, 2, dev, "ZELT_SITE_UPDATES", "Client site",
                     SITE_TAB, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);

  addDebugControl();
  IEAddTimer(kDrainMs, &ZeltTelescope::DrainTimer, this);
  return true;
}

void ZeltTelescope::ISGetProperties(const char* dev) {
  INDI::Telescope::ISGetProperties(dev);
  defineProperty(&MountTypeSP);
  defineProperty(&FlipNP);
  defineProperty(&FlipOptionSP);
  defineProperty(&FlipAnswerSP);
  defineProperty(&FlipForceSP);
  defineProperty(&BacklashSP);
  defineProperty(&BacklashNP);
  defineProperty(&SiteUpdateSP);
  for (const char* name :
       {"ZELT_MOUNT_TYPE", "ZELT_FLIP_GEOMETRY", "ZELT_FLIP_OPTIONS", "ZELT_FLIP_ANSWER",
        "ZELT_BACKLASH_ENABLE", "ZELT_BACKLASH", "ZELT_SITE_UPDATES"}) {
    loadConfig(true, name);
  }
}

bool ZeltTelescope::updateProperties() {
  INDI::Telescope::updateProperties();
  if (isConnected()) {
    defineProperty(&ParkPosNP);
    defineProperty(&GuideNSNP);
    defineProperty(&GuideWENP);
  } else {
    deleteProperty(ParkPosNP.name);
    deleteProperty(GuideNSNP.name);
    deleteProperty(GuideWENP.name);
  }
  return true;
}

bool ZeltTelescope::loadConfig(bool silent, const char* property) {
  loadingConfig_ = true;
  const bool loaded = INDI::Telescope::loadConfig(silent, property);
  loadingConfig_ = false;
  return loaded;
}

bool ZeltTelescope::saveConfigItems(FILE* fp) {
  INDI::Telescope::saveConfigItems(fp);
  IUSaveConfigSwitch(fp, &MountTypeSP);
  IUSaveConfigNumber(fp, &FlipNP);
  IUSaveConfigSwitch(fp, &FlipOptionSP);
  IUSaveConfigSwitch(fp, &FlipAnswerSP);
  IUSaveConfigSwitch(fp, &BacklashSP);
  IUSaveConfigNumber(fp, &BacklashNP);
  IUSaveConfigSwitch(fp, &SiteUpdateSP);
  return true;
}

// ---- the queue back from the core

void ZeltTelescope::DrainTimer(void* self) {
  auto* telescope = static_cast<ZeltTelescope*>(self);
  telescope->Drain();
  IEAddTimer(kDrainMs, &ZeltTelescope::DrainTimer, self);
}

void ZeltTelescope::Drain() {
  for (CoreThread::Closure& closure : core_->Take()) closure();
}

void ZeltTelescope::OnMessage(const std::string& text) {
  LOGF_INFO("%s", text.c_str());
}

void ZeltTelescope::OnSnapshot(const MountSnapshot& s) {
  if (!ready_) return;
  if (!s.updateError.empty()) {
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, "%s", s.updateError.c_str());
    return;
  }
  if (s.german) {
    setPierSide(s.tubeWest ? PIER_WEST : PIER_EAST);
  } else {
    setPierSide(PIER_UNKNOWN);
  }
  // While an order is still on its way, its own answer sets the state.
  if (pendingMotion_ == 0) {
    if (s.parked && !s.parking && !isParked()) {
      SetParked(true);
      ShowTracking(false);
      LOG_INFO("Mount parked.");
    } else if (!s.parked && isParked() && !s.parking) {
      SetParked(false);
    }
    if (TrackState == SCOPE_SLEWING && !s.slewing) {
      // The mount tracks again after a GoTo.
      TrackState = SCOPE_TRACKING;
      ShowTracking(true);
      LOG_INFO("Slew complete.");
    }
  }
  NewRaDec(RadiansToHours(s.ra), RadiansToDegrees(s.dec));
}

bool ZeltTelescope::TrackingWanted() const {
  return trackingOn_;
}

void ZeltTelescope::ShowTracking(bool on) {
  trackingOn_ = on;
  IUResetSwitch(&TrackStateSP);
  TrackStateS[on ? TRACK_ON : TRACK_OFF].s = ISS_ON;
  TrackStateSP.s = on ? IPS_BUSY : IPS_IDLE;
  IDSetSwitch(&TrackStateSP, nullptr);
}

// ---- connection

bool ZeltTelescope::Handshake() {
  std::string target;
  if (getActiveConnection() == tcp_) {
    target = "tcp:" + std::string(tcp_->host()) + ":" + std::to_string(tcp_->port());
  } else {
    target = serial_->port();
    if (serial_->baud() != kControllerBaud) {
      LOGF_WARN("The controller talks at %u baud; the %u baud chosen is not used.", kControllerBaud,
                serial_->baud());
    }
  }
  if (!portMap_.Map(kMappedPort, target)) {
    LOGF_ERROR("Cannot map %s to a port of the driver.", target.c_str());
    return false;
  }
  LOGF_INFO("Connecting to %s...", target.c_str());
  const MountOptions options = ToMountOptions(OptionValues());
  const bool siteKnown = siteKept_;
  const double latitude = siteLatitude_;
  const double longitude = siteLongitude_;
  struct Result {
    bool connected = false;
    double latitude = 0, longitude = 0;
    ParkSettings park;
  };
  core_->Post(
      [=, this](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        Result result;
        result.latitude = latitude;
        result.longitude = longitude;
        {
          const auto store = state.settingsStore.Open();
          store->WriteInteger("Port", kMappedPort);
          store->WriteBool("FindAutoPort", false);
          WriteMountOptions(*store, options);
          // Without a site from the client, the site of the last connection.
          if (!siteKnown && store->Exists("Latitude") && store->Exists("Longitude")) {
            result.latitude = store->ReadFloat("Latitude");
            result.longitude = store->ReadFloat("Longitude");
          }
        }
        int32_t interval = 0;
        result.connected =
            state.connection.InitCodeurs(interval, 0, result.latitude, result.longitude);
        if (result.connected) {
          core.polling = true;
          core.slewing = false;
          result.park = state.settings.park;
        }
        return [this, result] {
          if (!result.connected) {
            ConnectFailed("the controller did not answer as expected.");
            return;
          }
          ready_ = true;
          pendingMotion_ = 0;
          if (!siteKept_) {
            siteLatitude_ = result.latitude;
            siteLongitude_ = result.longitude;
            siteKept_ = result.latitude != 0 || result.longitude != 0;
            LocationN[LOCATION_LATITUDE].value = RadiansToDegrees(result.latitude);
            LocationN[LOCATION_LONGITUDE].value = IndiLongitude(result.longitude);
            IDSetNumber(&LocationNP, nullptr);
          }
          ParkPosN[0].value = WrapHourAngleHours(RadiansToHours(result.park.Park_AH));
          ParkPosN[1].value = RadiansToDegrees(result.park.Park_Dec);
          IDSetNumber(&ParkPosNP, nullptr);
          TrackState = SCOPE_TRACKING;
          ShowTracking(true);
          LOG_INFO("ZELT32 connected.");
        };
      },
      [this](const std::string& message) { ConnectFailed(message); });
  return true;
}

void ZeltTelescope::ConnectFailed(const std::string& message) {
  LOGF_ERROR("Connection failed: %s", message.c_str());
  ready_ = false;
  core_->Post([](Core& core) -> CoreThread::Closure {
    core.polling = false;
    core.state.connection.CloseCodeurs();
    return {};
  });
  if (isConnected()) {
    setConnected(false, IPS_ALERT);
    updateProperties();
  }
}

bool ZeltTelescope::Disconnect() {
  ready_ = false;
  core_->Post([](Core& core) -> CoreThread::Closure {
    core.polling = false;
    core.slewing = false;
    core.pulsing[0] = core.pulsing[1] = false;
    core.state.connection.CloseCodeurs();
    return {};
  });
  return INDI::Telescope::Disconnect();
}

// ---- pointing

bool ZeltTelescope::Goto(double ra, double dec) {
  if (!ready_) return false;
  const double latitude = siteLatitude_;
  const double longitude = siteLongitude_;
  ++pendingMotion_;
  TrackState = SCOPE_SLEWING;
  EqNP.s = IPS_BUSY;
  core_->Post(
      [=, this](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        double targetRa = HoursToRadians(ra);
        state.log.TraceBegin("");
        const pointing::SlewStart start =
            state.slewing->Start(targetRa, DegreesToRadians(dec), latitude, longitude);
        state.log.TraceEnd("");
        if (start == pointing::SlewStart::Started) core.slewing = true;
        return [this, start] {
          --pendingMotion_;
          if (start == pointing::SlewStart::Started) {
            LOG_INFO("Slewing.");
            return;
          }
          TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
          EqNP.s = start == pointing::SlewStart::Declined ? IPS_IDLE : IPS_ALERT;
          IDSetNumber(&EqNP, start == pointing::SlewStart::Declined
                                 ? "GoTo given up: the flip was not confirmed."
                                 : "GoTo failed: the position could not be read.");
        };
      },
      [this](const std::string& message) {
        --pendingMotion_;
        TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
        EqNP.s = IPS_ALERT;
        IDSetNumber(&EqNP, "GoTo failed: %s", message.c_str());
      });
  LOGF_INFO("GoTo RA %s Dec %s", std::to_string(ra).c_str(), std::to_string(dec).c_str());
  return true;
}

bool ZeltTelescope::Sync(double ra, double dec) {
  if (!ready_) return false;
  core_->Post(
      [=, this](Core& core) -> CoreThread::Closure {
        const bool done =
            core.state.connection.Calibrate(HoursToRadians(ra), DegreesToRadians(dec));
        return [this, done] {
          if (done) {
            LOG_INFO("Synced.");
          } else {
            LOG_WARN("Sync refused: the right-ascension axis is moving.");
          }
        };
      },
      [this](const std::string& message) { LOGF_ERROR("Sync failed: %s", message.c_str()); });
  return true;
}

bool ZeltTelescope::Abort() {
  if (!ready_) return false;
  core_->PostUrgent(
      [](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        // An aborted park ends: the park's own stop would let the next idle tick go on.
        if (state.park.Parking()) {
          state.park.timer().Disable();
          state.park.ResetParking();
          state.settings.backlash.Backlash_Activated = state.settings.backlash.savedActivated;
        }
        state.slewing->Abort();
        core.slewing = false;
        state.axes.STOPTelescope(core.moving[0], core.moving[1]);
        core.moving[0] = core.moving[1] = false;
        return {};
      },
      [this](const std::string& message) { LOGF_ERROR("Abort failed: %s", message.c_str()); });
  TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
  return true;
}

bool ZeltTelescope::Park() {
  if (!ready_) return false;
  const double hourAngle = HoursToRadians(ParkPosN[0].value);
  const double declination = DegreesToRadians(ParkPosN[1].value);
  ++pendingMotion_;
  TrackState = SCOPE_PARKING;
  core_->Post(
      [=, this](Core& core) -> CoreThread::Closure {
        const bool started = core.state.parking->Park(hourAngle, declination);
        core.slewing = true;
        return [this, started] {
          --pendingMotion_;
          if (!started) LOG_WARN("Park: the first slew was not started.");
          LOG_INFO("Parking...");
        };
      },
      [this](const std::string& message) {
        --pendingMotion_;
        TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
        ParkSP.s = IPS_ALERT;
        IDSetSwitch(&ParkSP, "Park failed: %s", message.c_str());
      });
  return true;
}

bool ZeltTelescope::UnPark() {
  if (!ready_) return false;
  ++pendingMotion_;
  core_->Post(
      [](Core& core) -> CoreThread::Closure {
        core.state.parking->Unpark();
        return {};
      },
      [this](const std::string& message) {
        --pendingMotion_;
        ParkSP.s = IPS_ALERT;
        IDSetSwitch(&ParkSP, "Unpark failed: %s", message.c_str());
      });
  // Ordered after the unpark: the state follows once the core has done it.
  core_->Post([this](Core&) -> CoreThread::Closure {
    return [this] {
      --pendingMotion_;
      SetParked(false);
      TrackState = SCOPE_TRACKING;
      ShowTracking(true);
      LOG_INFO("Unparked: tracking.");
    };
  });
  return true;
}

// ---- manual motion

void ZeltTelescope::Move(GuideDirection direction, bool start) {
  const bool delta = direction == GuideDirection::North || direction == GuideDirection::South;
  const int axis = delta ? 1 : 0;
  auto failed = [this](const std::string& message) {
    LOGF_ERROR("Motion failed: %s", message.c_str());
  };
  if (!start) {
    core_->PostUrgent(
        [axis](Core& core) -> CoreThread::Closure {
          core.state.axes.STOPTelescope(axis == 0, axis == 1);
          core.moving[axis] = false;
          return {};
        },
        failed);
    return;
  }
  const uint8_t code = MoveDirection(direction);
  const uint8_t speed = CoreSpeedIndex(slewRate_);
  core_->Post(
      [=](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        state.axes.MoveTelescope(code, speed,
                                 motion::ExchangeNorthSouth(state.settings.Monture_Allemande,
                                                            state.position.TubeWest()));
        core.moving[axis] = true;
        return {};
      },
      failed);
}

bool ZeltTelescope::MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) {
  if (!ready_) return false;
  Move(dir == DIRECTION_NORTH ? GuideDirection::North : GuideDirection::South,
       command == MOTION_START);
  return true;
}

bool ZeltTelescope::MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) {
  if (!ready_) return false;
  Move(dir == DIRECTION_WEST ? GuideDirection::West : GuideDirection::East,
       command == MOTION_START);
  return true;
}

bool ZeltTelescope::SetSlewRate(int index) {
  slewRate_ = index;
  return true;
}

// ---- tracking

void ZeltTelescope::PostTracking(bool enabled, uint8_t mode) {
  const FreeRateArgs custom = CustomRates(TrackRateN[AXIS_RA].value, TrackRateN[AXIS_DE].value);
  const bool stopKing = kingWasOn_ && (mode != kKing || !enabled);
  kingWasOn_ = enabled && mode == kKing;
  core_->Post(
      [=](Core& core) -> CoreThread::Closure {
        motion::RateControl& rates = core.state.rates;
        if (stopKing) rates.StopKing();
        if (!enabled) {
          core.state.axes.STOP_ALL_Telescope();
          return {};
        }
        rates.ReturnToSidereal(motion::kReturnToSideralPlace);
        switch (mode) {
          case kSolar:
            rates.StartSolar();
            break;
          case kLunar:
            rates.StartMoon();
            break;
          case kKing:
            rates.StartKing();
            break;
          case kCustom:
            if (custom.raRadiansPerHour != 0 || custom.decRadiansPerHour != 0) {
              rates.SetFreeRates(custom.raRadiansPerHour, custom.decRadiansPerHour);
            }
            break;
          default:
            break;
        }
        return {};
      },
      [this](const std::string& message) {
        TrackStateSP.s = IPS_ALERT;
        IDSetSwitch(&TrackStateSP, "Tracking order failed: %s", message.c_str());
      });
}

bool ZeltTelescope::SetTrackMode(uint8_t mode) {
  if (!ready_) return false;
  if (TrackingWanted()) PostTracking(true, mode);
  return true;
}

bool ZeltTelescope::SetTrackRate(double raRate, double deRate) {
  if (!ready_) return false;
  TrackRateN[AXIS_RA].value = raRate;
  TrackRateN[AXIS_DE].value = deRate;
  if (TrackingWanted() && IUFindOnSwitchIndex(&TrackModeSP) == kCustom) {
    PostTracking(true, kCustom);
  }
  return true;
}

bool ZeltTelescope::SetTrackEnabled(bool enabled) {
  if (!ready_) return false;
  const int mode = IUFindOnSwitchIndex(&TrackModeSP);
  PostTracking(enabled, static_cast<uint8_t>(mode < 0 ? kSidereal : mode));
  trackingOn_ = enabled;
  if (TrackState != SCOPE_SLEWING && TrackState != SCOPE_PARKING && TrackState != SCOPE_PARKED) {
    TrackState = enabled ? SCOPE_TRACKING : SCOPE_IDLE;
  }
  return true;
}

// ---- guiding

IPState ZeltTelescope::Guide(GuideDirection direction, uint32_t ms) {
  const bool delta = direction == GuideDirection::North || direction == GuideDirection::South;
  const int axis = delta ? 1 : 0;
  if (!ready_) {
    LOG_WARN("Guide pulse refused: not connected.");
    return IPS_ALERT;
  }
  if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING || pendingMotion_ > 0) {
    LOG_WARN("Guide pulse refused: the mount is slewing.");
    return IPS_ALERT;
  }
  const std::optional<PulseArgs> args = GuidePulse(direction, ms);
  if (!args) {
    LOGF_WARN("Guide pulse refused: %u ms is longer than %u ms.", ms, kMaxGuidePulseMs);
    return IPS_ALERT;
  }
  if (ms == 0) return IPS_OK;
  core_->Post(
      [=](Core& core) -> CoreThread::Closure {
        if (core.slewing || core.state.park.Parking()) {
          throw DriverError("the mount is slewing.");
        }
        if (!core.state.pulses.PulseGuideAscom(args->alphaSense, args->deltaSense, args->alphaMs,
                                               args->deltaMs)) {
          throw DriverError("the controller refused the pulse.");
        }
        core.pulsing[axis] = true;
        return {};
      },
      [this, axis](const std::string& message) {
        LOGF_WARN("Guide pulse refused: %s", message.c_str());
        ResetGuide(axis, IPS_ALERT);
      });
  return IPS_BUSY;
}

void ZeltTelescope::ResetGuide(int axis, IPState state) {
  INumberVectorProperty& property = axis == 0 ? GuideWENP : GuideNSNP;
  INumber* numbers = axis == 0 ? GuideWEN : GuideNSN;
  numbers[0].value = numbers[1].value = 0;
  property.s = state;
  IDSetNumber(&property, nullptr);
}

void ZeltTelescope::OnPulseEnded(int axis) {
  ResetGuide(axis, IPS_IDLE);
}

IPState ZeltTelescope::GuideNorth(uint32_t ms) {
  return Guide(GuideDirection::North, ms);
}
IPState ZeltTelescope::GuideSouth(uint32_t ms) {
  return Guide(GuideDirection::South, ms);
}
IPState ZeltTelescope::GuideEast(uint32_t ms) {
  return Guide(GuideDirection::East, ms);
}
IPState ZeltTelescope::GuideWest(uint32_t ms) {
  return Guide(GuideDirection::West, ms);
}

// ---- time and site

bool ZeltTelescope::updateTime(ln_date* utc, double) {
  const double days = DaysSince1899(ln_get_julian_day(utc));
  core_->Post([this, days](Core& core) -> CoreThread::Closure {
    const double offset = core.clock.SetUtc(days);
    return [this, offset] {
      LOGF_INFO("Client time taken: the computer's clock is off by %.1f s.", offset);
    };
  });
  return true;
}

bool ZeltTelescope::updateLocation(double latitude, double longitude, double) {
  const bool accept = SiteUpdateS[1].s == ISS_ON;
  if (!loadingConfig_ && !AcceptClientSite(siteKept_, accept)) {
    LOG_WARN("Site kept: turn on \"Take the client's\" (ZELT_SITE_UPDATES) to change it.");
    return false;
  }
  siteLatitude_ = DegreesToRadians(latitude);
  siteLongitude_ = CoreLongitude(longitude);
  siteKept_ = true;
  const double lat = siteLatitude_;
  const double lon = siteLongitude_;
  core_->Post([lat, lon](Core& core) -> CoreThread::Closure {
    core.state.settings.Latitude = lat;
    core.state.settings.Longitude = lon;
    const auto store = core.state.settingsStore.Open();
    store->WriteFloat("Latitude", lat);
    store->WriteFloat("Longitude", lon);
    return {};
  });
  return true;
}

// ---- driver properties

MountOptionValues ZeltTelescope::OptionValues() const {
  MountOptionValues v;
  v.german = MountTypeS[0].s == ISS_ON;
  v.flipHourAngleHours = FlipN[0].value;
  v.criticalEastHours = FlipN[1].value;
  v.criticalWestHours = FlipN[2].value;
  v.criticalDecEastDegrees = FlipN[3].value;
  v.criticalDecWestDegrees = FlipN[4].value;
  v.minimalRadiusDegrees = FlipN[5].value;
  v.flipOnRequest = FlipOptionS[0].s == ISS_ON;
  v.noAntimeridian = FlipOptionS[1].s == ISS_ON;
  v.backlash = BacklashS[0].s == ISS_ON;
  v.backlashArcmin = BacklashN[0].value;
  v.backlashDeltaMode = static_cast<int32_t>(BacklashN[1].value);
  v.backlashPauseSeconds = BacklashN[2].value;
  return v;
}

void ZeltTelescope::PostMountOptions() {
  const MountOptions options = ToMountOptions(OptionValues());
  core_->Post(
      [options](Core& core) -> CoreThread::Closure {
        WriteMountOptions(*core.state.settingsStore.Open(), options);
        ApplyMountOptions(core.state.settings, options, core.state.park.Parking());
        return {};
      },
      [this](const std::string& message) {
        LOGF_ERROR("Mount settings not stored: %s", message.c_str());
      });
}

bool ZeltTelescope::ISNewNumber(const char* dev, const char* name, double values[], char* names[],
                                int n) {
  if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
    for (INumberVectorProperty* property : {&FlipNP, &BacklashNP}) {
      if (std::strcmp(name, property->name) != 0) continue;
      IUUpdateNumber(property, values, names, n);
      property->s = IPS_OK;
      IDSetNumber(property, nullptr);
      PostMountOptions();
      return true;
    }
    if (std::strcmp(name, ParkPosNP.name) == 0) {
      IUUpdateNumber(&ParkPosNP, values, names, n);
      ParkPosNP.s = IPS_OK;
      IDSetNumber(&ParkPosNP, nullptr);
      ParkSettings park{HoursToRadians(ParkPosN[0].value), DegreesToRadians(ParkPosN[1].value)};
      core_->Post([park](Core& core) -> CoreThread::Closure {
        core.state.settings.park = park;
        const auto store = core.state.settingsStore.Open();
        store->WriteFloat("Park_AH", park.Park_AH);
        store->WriteFloat("Park_Dec", park.Park_Dec);
        return {};
      });
      return true;
    }
    if (std::strcmp(name, GuideNSNP.name) == 0 || std::strcmp(name, GuideWENP.name) == 0) {
      processGuiderProperties(name, values, names, n);
      return true;
    }
  }
  return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
}

bool ZeltTelescope::ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                                int n) {
  if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
    for (ISwitchVectorProperty* property :
         {&MountTypeSP, &FlipOptionSP, &BacklashSP, &FlipAnswerSP, &FlipForceSP, &SiteUpdateSP}) {
      if (std::strcmp(name, property->name) != 0) continue;
      IUUpdateSwitch(property, states, names, n);
      property->s = IPS_OK;
      IDSetSwitch(property, nullptr);
      if (property == &FlipAnswerSP || property == &FlipForceSP) {
        const FlipPolicy policy{FlipAnswerS[0].s == ISS_ON, FlipForceS[0].s == ISS_ON};
        core_->Post([policy](Core& core) -> CoreThread::Closure {
          core.ui.SetFlipPolicy(policy);
          return {};
        });
      } else if (property != &SiteUpdateSP) {
        PostMountOptions();
      }
      return true;
    }
  }
  return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
}

}  // namespace zelt::indi
