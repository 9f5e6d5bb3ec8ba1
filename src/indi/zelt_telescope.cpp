/*
 * Presents the mount to INDI clients as a telescope and guider device whose work runs on a
 * separate core thread. Each order posts a function to the core, and that function returns a
 * closure the core queues back. A wake pipe then makes INDI's event loop call Woken, which runs
 * the queued closures on the driver's thread, where the properties live. Orders whose answer
 * changes the telescope state take a token from Await, and only the latest token's answer is
 * applied, so Abort or a newer order voids older answers. Handshake maps the client's port, posts
 * the start-up and waits for it; until it succeeds, ready_ keeps the order methods refusing.
 */
#include "indi/zelt_telescope.h"

#include <libindi/connectionplugins/connectionserial.h>
#include <libindi/connectionplugins/connectiontcp.h>
#include <libindi/indicom.h>
#include <libnova/julian_day.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

#include "common/error.h"
#include "common/numbers.h"
#include "config/settings_table.h"
#include "host/driver_state.h"
#include "motion/axis_control.h"
#include "motion/pulse_guiding.h"
#include "motion/rate_control.h"
#include "motion/tracking_rates.h"
#include "platform/settings_store.h"
#include "pointing/park_execution.h"
#include "pointing/slew_execution.h"
#include "position/sidereal.h"

namespace zelt::indi {
namespace {

// The longest the connection waits for the start-up (a silent port takes a few seconds).
constexpr auto kStartupBound = std::chrono::seconds(40);
// The COM number the client's device or address is mapped to in the driver's own port map.
constexpr int kMappedPort = 1;
// Handshake only warns when the serial plugin's rate differs; the chosen rate is not passed on.
constexpr uint32_t kControllerBaud = 19200;
constexpr const char* kMountGroup = "Mount";
// Days from 1899-12-30 to the Unix epoch.
constexpr double kUnixEpochDays = 25569.0;

// The file of the session's own settings, beside INDI's configuration files.
std::string OwnSettingsPath() {
  // Without HOME, the file lies under the working directory.
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.indi/ZELT32_settings.reg";
}

double ComputerUtcDays() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Seconds since the Unix epoch divided by 86400 give days, shifted to the 1899 origin of
  // DaysSince1899, so updateTime can subtract the two.
  return std::chrono::duration<double>(since).count() / 86400.0 + kUnixEpochDays;
}

// The order matches the AddTrackMode calls in initProperties, so the index of the switch that is
// on is the mode.
enum TrackModeIndex : uint8_t { kSidereal, kSolar, kLunar, kKing, kCustom };

// The serial plugin without its own port: the driver's core opens the device the user chose
// through the port map, so the plugin only keeps the choice and runs the handshake.
class CoreSerial final : public Connection::Serial {
 public:
  explicit CoreSerial(INDI::DefaultDevice* device) : Connection::Serial(device) {
    // The default rate shown matches kControllerBaud.
    setDefaultBaudRate(B_19200);
    // The automatic search over the system's ports is off unless the user turns it on.
    AutoSearchS[0].s = ISS_OFF;
    AutoSearchS[1].s = ISS_ON;
  }
  // Nothing was opened here; the core's shutdown is posted by ZeltTelescope::Disconnect.
  bool Disconnect() override { return true; }

 protected:
  // Reports success without opening a port; the core opens the chosen device itself during the
  // handshake.
  bool Connect(const char*, uint32_t) override { return true; }
};

// The network plugin alike: the core connects to the converter itself.
class CoreTcp final : public Connection::TCP {
 public:
  explicit CoreTcp(INDI::DefaultDevice* device) : Connection::TCP(device) {}
  // Runs the registered handshake instead of opening a socket; false when none is registered.
  bool Connect() override { return Handshake ? Handshake() : false; }
  bool Disconnect() override { return true; }
};

}  // namespace

// The overlay writes to the own file beside INDI's configuration and reads the user's settings
// underneath.
ZeltTelescope::ZeltTelescope()
    : ownSettings_(OwnSettingsPath()), settings_(ownSettings_, platform::UserSettingsStore()) {
  setVersion(1, 1);
  SetTelescopeCapability(TELESCOPE_CAN_GOTO | TELESCOPE_CAN_SYNC | TELESCOPE_CAN_PARK |
                             TELESCOPE_CAN_ABORT | TELESCOPE_HAS_TIME | TELESCOPE_HAS_LOCATION |
                             TELESCOPE_HAS_PIER_SIDE | TELESCOPE_HAS_TRACK_MODE |
                             TELESCOPE_CAN_CONTROL_TRACK | TELESCOPE_HAS_TRACK_RATE,
                         kIndiSlewRates);
  // The handlers link the core's reports to this device: snapshots, pulse ends, messages, trace
  // lines, and the wake that leads to Drain.
  core_ = std::make_unique<CoreThread>(
      CoreThread::Handlers{
          [this](const MountSnapshot& s) { OnSnapshot(s); },
          [this](int axis, const std::string& failure) { OnPulseEnded(axis, failure); },
          [this](const std::string& text, bool error) { OnMessage(text, error); },
          [this](const std::string& text) { LOGF_DEBUG("%s", text.c_str()); },
          [this] { wakePipe_.Wake(); }},
      CoreThread::Seams{settings_, portMap_.Ports()});
  // When the pipe could not be made, its read end is negative and no callback is added; queued
  // closures then run only at Handshake's Drain calls.
  if (wakePipe_.ReadEnd() >= 0) IEAddCallback(wakePipe_.ReadEnd(), &ZeltTelescope::Woken, this);
}

ZeltTelescope::~ZeltTelescope() = default;

bool ZeltTelescope::initProperties() {
  // No standard connection plugins: the two registered below take their place.
  setTelescopeConnection(CONNECTION_NONE);
  INDI::Telescope::initProperties();
  setDriverInterface(getDriverInterface() | GUIDER_INTERFACE);
  SetParkDataType(PARK_NONE);
  // Guide and centering at the correction and slow pointing speeds, find and max at the fast one.
  if (SlewRateS != nullptr) {
    IUFillSwitch(&SlewRateS[0], "SLEW_GUIDE", "Guide", ISS_OFF);
    IUFillSwitch(&SlewRateS[1], "SLEW_CENTERING", "Centering", ISS_ON);
    IUFillSwitch(&SlewRateS[2], "SLEW_FIND", "Find", ISS_OFF);
    IUFillSwitch(&SlewRateS[3], "SLEW_MAX", "Max", ISS_OFF);
  }
  // Sidereal is the default mode.
  AddTrackMode("TRACK_SIDEREAL", "Sidereal", true);
  AddTrackMode("TRACK_SOLAR", "Solar");
  AddTrackMode("TRACK_LUNAR", "Lunar");
  AddTrackMode("TRACK_KING", "King");
  AddTrackMode("TRACK_CUSTOM", "Custom");
  initGuiderProperties(getDeviceName(), GUIDE_TAB);
  // Caps the guide numbers at the longest pulse GuidePulse accepts.
  for (INumber& n : GuideNSN) n.max = kMaxGuidePulseMs;
  for (INumber& n : GuideWEN) n.max = kMaxGuidePulseMs;

  auto* serial = new CoreSerial(this);
  serial->registerHandshake([this] { return Handshake(); });
  registerConnection(serial);
  // Kept so that Handshake can tell which plugin is active.
  serial_ = serial;
  auto* tcp = new CoreTcp(this);
  tcp->registerHandshake([this] { return Handshake(); });
  registerConnection(tcp);
  tcp_ = tcp;

  const char* dev = getDeviceName();
  // The standard park properties, backed by the driver's own park position (no park data file).
  IUFillNumber(&ParkPositionN[AXIS_RA], "PARK_HA", "HA (hh:mm:ss)", "%010.6m", -12, 12, 0, 0);
  // Hour angle spans -12..12 h, matching ShowParkPosition's wrap; declination spans -90..90
  // degrees.
  IUFillNumber(&ParkPositionN[AXIS_DE], "PARK_DEC", "DEC (dd:mm:ss)", "%010.6m", -90, 90, 0, 0);
  IUFillNumberVector(&ParkPositionNP, ParkPositionN, 2, dev, "TELESCOPE_PARK_POSITION",
                     "Park Position", SITE_TAB, IP_RW, 60, IPS_IDLE);
  IUFillSwitch(&ParkOptionS[PARK_CURRENT], "PARK_CURRENT", "Current", ISS_OFF);
  IUFillSwitch(&ParkOptionS[PARK_DEFAULT], "PARK_DEFAULT", "Default", ISS_OFF);
  IUFillSwitch(&ParkOptionS[PARK_WRITE_DATA], "PARK_WRITE_DATA", "Write Data", ISS_OFF);
  IUFillSwitchVector(&ParkOptionSP, ParkOptionS, 3, dev, "TELESCOPE_PARK_OPTION", "Park Options",
                     SITE_TAB, IP_RW, ISR_ATMOST1, 60, IPS_IDLE);

  IUFillSwitch(&MountTypeS[0], "GERMAN", "German", ISS_ON);
  IUFillSwitch(&MountTypeS[1], "FORK", "Fork", ISS_OFF);
  IUFillSwitchVector(&MountTypeSP, MountTypeS, 2, dev, "ZELT_MOUNT_TYPE", "Mount", kMountGroup,
                     IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  // The six numbers are read by OptionValues in this order.
  IUFillNumber(&FlipN[0], "FLIP_HA", "Flip from HA (h)", "%6.3f", -12, 12, 0.1, 0);
  IUFillNumber(&FlipN[1], "CRIT_HA_EAST", "Critical HA east (h)", "%6.3f", -12, 0, 0.1, -6);
  IUFillNumber(&FlipN[2], "CRIT_HA_WEST", "Critical HA west (h)", "%6.3f", 0, 12, 0.1, 6);
  IUFillNumber(&FlipN[3], "CRIT_DEC_EAST", "Critical Dec east (deg)", "%6.2f", -90, 90, 1, 90);
  IUFillNumber(&FlipN[4], "CRIT_DEC_WEST", "Critical Dec west (deg)", "%6.2f", -90, 90, 1, 90);
  IUFillNumber(&FlipN[5], "MIN_RADIUS", "Keep side within (deg)", "%6.2f", 0, 180, 1, 0);
  IUFillNumberVector(&FlipNP, FlipN, 6, dev, "ZELT_FLIP_GEOMETRY", "Flip geometry", kMountGroup,
                     IP_RW, 0, IPS_IDLE);
  IUFillSwitch(&FlipOptionS[0], "NO_ANTIMERIDIAN", "Fork: never cross the antimeridian", ISS_OFF);
  IUFillSwitchVector(&FlipOptionSP, FlipOptionS, 1, dev, "ZELT_FLIP_OPTIONS", "Options",
                     kMountGroup, IP_RW, ISR_NOFMANY, 0, IPS_IDLE);
  // Neither saved nor loaded with the configuration, so each driver start shows Last known.
  IUFillSwitch(&TubeSideS[0], "KEEP", "Last known", ISS_ON);
  IUFillSwitch(&TubeSideS[1], "TUBE_EAST", "Tube east of the pier", ISS_OFF);
  IUFillSwitch(&TubeSideS[2], "TUBE_WEST", "Tube west of the pier", ISS_OFF);
  IUFillSwitchVector(&TubeSideSP, TubeSideS, 3, dev, "ZELT_TUBE_SIDE", "Tube side at connection",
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
  // The site and clock choices are read where they are used, by updateLocation and updateTime;
  // changing them posts nothing.
  IUFillSwitch(&SiteUpdateS[0], "KEEP", "Keep the site", ISS_ON);
  IUFillSwitch(&SiteUpdateS[1], "ACCEPT", "Take the client's", ISS_OFF);
  IUFillSwitchVector(&SiteUpdateSP, SiteUpdateS, 2, dev, "ZELT_SITE_UPDATES", "Client site",
                     SITE_TAB, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
  IUFillSwitch(&ClientClockS[0], "COMPUTER", "The computer's", ISS_ON);
  IUFillSwitch(&ClientClockS[1], "CLIENT", "The client's", ISS_OFF);
  IUFillSwitchVector(&ClientClockSP, ClientClockS, 2, dev, "ZELT_CLOCK", "Clock", SITE_TAB, IP_RW,
                     ISR_1OFMANY, 0, IPS_IDLE);

  addDebugControl();
  addPollPeriodControl();
  return true;
}

void ZeltTelescope::ISGetProperties(const char* dev) {
  // The driver's own properties are defined before any connection, so a client can set them for
  // the start-up.
  INDI::Telescope::ISGetProperties(dev);
  defineProperty(&MountTypeSP);
  defineProperty(&FlipNP);
  defineProperty(&FlipOptionSP);
  defineProperty(&TubeSideSP);
  defineProperty(&BacklashSP);
  defineProperty(&BacklashNP);
  defineProperty(&SiteUpdateSP);
  defineProperty(&ClientClockSP);
  // Once: a later client (a guider connecting) must not undo changes not saved yet.
  if (configLoaded_) return;
  configLoaded_ = true;
  // Each loaded property goes through the ISNew handlers below, which post the values as a change
  // would; the tube side is not in this list.
  for (const char* name :
       {"ZELT_MOUNT_TYPE", "ZELT_FLIP_GEOMETRY", "ZELT_FLIP_OPTIONS", "ZELT_BACKLASH_ENABLE",
        "ZELT_BACKLASH", "ZELT_SITE_UPDATES", "ZELT_CLOCK"}) {
    loadConfig(true, name);
  }
}

bool ZeltTelescope::updateProperties() {
  INDI::Telescope::updateProperties();
  // Park and guide properties exist only while connected.
  if (isConnected()) {
    defineProperty(&ParkPositionNP);
    defineProperty(&ParkOptionSP);
    defineProperty(&GuideNSNP);
    defineProperty(&GuideWENP);
  } else {
    deleteProperty(ParkPositionNP.name);
    deleteProperty(ParkOptionSP.name);
    deleteProperty(GuideNSNP.name);
    deleteProperty(GuideWENP.name);
  }
  return true;
}

bool ZeltTelescope::loadConfig(bool silent, const char* property) {
  // While the flag is set, updateLocation treats the site as not kept, so a location from the
  // saved configuration is always taken, even when the client's would be refused.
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
  IUSaveConfigSwitch(fp, &BacklashSP);
  IUSaveConfigNumber(fp, &BacklashNP);
  IUSaveConfigSwitch(fp, &SiteUpdateSP);
  IUSaveConfigSwitch(fp, &ClientClockSP);
  return true;
}

void ZeltTelescope::debugTriggered(bool enable) {
  // INDI's debug switch turns the core's trace on or off.
  core_->SetTrace(enable);
}

// ---- the queue back from the core

void ZeltTelescope::Woken(int, void* self) {
  auto* telescope = static_cast<ZeltTelescope*>(self);
  // The pipe is emptied before the queue, so a wake written while the queue drains raises a new
  // callback instead of being swallowed.
  telescope->wakePipe_.Drain();
  telescope->Drain();
}

void ZeltTelescope::Drain() {
  // Take hands over the closures queued so far; each runs here, on the event-loop thread, where it
  // may touch the properties.
  for (CoreThread::Closure& closure : core_->Take()) closure();
}

void ZeltTelescope::OnMessage(const std::string& text, bool error) {
  if (error) {
    LOGF_ERROR("%s", text.c_str());
  } else {
    LOGF_INFO("%s", text.c_str());
  }
}

uint64_t ZeltTelescope::Await() {
  // Every order gets a fresh token and replaces the one awaited before; 0 in awaited_ means
  // nothing is awaited.
  awaited_ = ++lastToken_;
  return awaited_;
}

bool ZeltTelescope::Answered(uint64_t token) {
  // Only the latest order's answer counts, and it ends the wait; answers of orders superseded,
  // aborted or cut off by Disconnect are dropped.
  if (token != awaited_) return false;
  awaited_ = 0;
  return true;
}

void ZeltTelescope::OnSnapshot(const MountSnapshot& s) {
  // Snapshots before a successful start-up, or after Disconnect, are ignored.
  if (!ready_) return;
  // A failure of the park's or the slew's timers. While a newer order is awaited, its own
  // answer sets the state.
  if (!s.parkError.empty()) {
    LOGF_ERROR("Park failed: %s", s.parkError.c_str());
    if (awaited_ == 0) {
      // The park switch goes back to unparked and is marked in alert.
      TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
      IUResetSwitch(&ParkSP);
      ParkS[1].s = ISS_ON;
      ParkSP.s = IPS_ALERT;
      IDSetSwitch(&ParkSP, nullptr);
    }
  }
  if (!s.slewError.empty()) {
    LOGF_ERROR("GoTo failed: %s", s.slewError.c_str());
    if (awaited_ == 0) {
      TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
      EqNP.s = IPS_ALERT;
      IDSetNumber(&EqNP, nullptr);
    }
  }
  // A failed position update stops here: the pier side, the park state and the coordinates keep
  // their last values.
  if (!s.updateError.empty()) {
    LOGF_ERROR("%s", s.updateError.c_str());
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, nullptr);
    return;
  }
  // A fork has no pier side to show.
  if (s.german) {
    setPierSide(s.tubeWest ? PIER_WEST : PIER_EAST);
  } else {
    setPierSide(PIER_UNKNOWN);
  }
  // While an order is still on its way, its own answer sets the state.
  if (awaited_ == 0) {
    // Parked once the park has finished; the tracking switch is shown off.
    if (s.parked && !s.parking && !isParked()) {
      SetParked(true);
      ShowTracking(false);
    } else if (!s.parked && isParked() && !s.parking) {
      SetParked(false);
    }
    // Only Goto sets SCOPE_SLEWING; the end of the core's slew shows tracking again.
    if (TrackState == SCOPE_SLEWING && !s.slewing) {
      // The mount tracks again after a GoTo.
      TrackState = SCOPE_TRACKING;
      ShowTracking(true);
      LOG_INFO("Slew complete.");
    }
  }
  // Radians become INDI's hours in [0, 24) and degrees.
  NewRaDec(RadiansToHours(s.ra), RadiansToDegrees(s.dec));
}

bool ZeltTelescope::TrackingWanted() const {
  // The tracking state last shown by ShowTracking or asked for through SetTrackEnabled.
  return trackingOn_;
}

void ZeltTelescope::ShowTracking(bool on) {
  trackingOn_ = on;
  IUResetSwitch(&TrackStateSP);
  TrackStateS[on ? TRACK_ON : TRACK_OFF].s = ISS_ON;
  // Busy stands for tracking on, idle for off.
  TrackStateSP.s = on ? IPS_BUSY : IPS_IDLE;
  IDSetSwitch(&TrackStateSP, nullptr);
}

// ---- connection

bool ZeltTelescope::Handshake() {
  std::string target;
  // The TCP target is passed as tcp:host:port, the serial one as the device path; both are mapped
  // to the same driver port.
  if (getActiveConnection() == tcp_) {
    target = "tcp:" + std::string(tcp_->host()) + ":" + std::to_string(tcp_->port());
  } else {
    target = serial_->port();
    if (serial_->baud() != kControllerBaud) {
      LOGF_WARN("The controller talks at %u baud; the %u baud chosen is not used.", kControllerBaud,
                serial_->baud());
    }
  }
  // kMappedPort is also the port number given to the start-up below.
  if (!portMap_.Map(kMappedPort, target)) {
    LOGF_ERROR("Cannot map %s to a port of the driver.", target.c_str());
    return false;
  }
  LOGF_INFO("Connecting to %s...", target.c_str());
  // Options and site are copied here, because the posted work runs on the core's thread and reads
  // only its captures and the core.
  const MountOptions options = ToMountOptions(OptionValues());
  const bool siteKnown = siteKept_;
  const Site site = site_;
  // Posted ahead of the start-up, so the start-up's tube-side question is answered from the
  // current switch.
  PostTubeSide();
  // The INDI poll period sets the core's update interval.
  core_->SetUpdateInterval(static_cast<int>(getCurrentPollingPeriod()));
  struct Result {
    bool connected = false;
    std::string error;
    Site site;
    ParkSettings park;
    bool parked = false;
  };
  // Shared with the work: a start-up that ends after the wait gave up is closed by the work.
  struct Shared {
    std::promise<Result> result;
    std::atomic<bool> abandoned{false};
  };
  // Shared ownership keeps the promise alive when the wait below gives up and returns first.
  auto shared = std::make_shared<Shared>();
  std::future<Result> answer = shared->result.get_future();
  core_->Post([=](Core& core) -> CoreThread::Closure {
    DriverState& state = core.state;
    Result result;
    result.site = site;
    try {
      {
        // Opened in its own block and closed before the start-up, which reads the options written
        // here; one store object per thread at a time.
        const auto store = state.settingsStore.Open();
        WriteMountOptions(*store, options);
        // Without a site from the client, the site of the last connection.
        if (!siteKnown && config::IsStored(*store, config::Setting::Latitude) &&
            config::IsStored(*store, config::Setting::Longitude)) {
          result.site.latitude = config::ReadStored(*store, config::Setting::Latitude);
          result.site.longitude = config::ReadStored(*store, config::Setting::Longitude);
        }
      }
      // The driver's GoTos choose the tube side from the hour angle instead of asking.
      state.slewing->SetSideByHourAngle(true);
      int32_t interval = 0;
      result.connected = state.connection.StartUp(interval, 0, result.site.latitude,
                                                  result.site.longitude, uint8_t{kMappedPort});
      // A start-up that returns false without raising is given this text.
      if (!result.connected) result.error = "the controller did not answer as expected.";
    } catch (...) {
      result.error = MessageOf(std::current_exception());
    }
    // A start-up that succeeds after Handshake gave up is shut down at once, so the controller is
    // not left connected while the driver shows it disconnected.
    if (result.connected && shared->abandoned.load()) {
      state.connection.Shutdown();
      result.connected = false;
    }
    if (result.connected) {
      // Polling on lets the core send snapshots; the park data are read here, on the core's
      // thread.
      core.polling = true;
      core.slewing = false;
      result.park = state.settings.park;
      result.parked = state.park.Parked();
    }
    // The empty closure queues nothing back; the result travels through the promise.
    shared->result.set_value(result);
    return {};
  });
  // Waits at most 40 s; on time-out the flag tells the work to close what it opened, and the
  // messages already queued are shown.
  if (answer.wait_for(kStartupBound) != std::future_status::ready) {
    shared->abandoned.store(true);
    Drain();
    LOG_ERROR("Connection failed: the start-up did not end in time.");
    return false;
  }
  const Result result = answer.get();
  Drain();  // the start-up's messages first
  if (!result.connected) {
    LOGF_ERROR("Connection failed: %s", result.error.c_str());
    return false;
  }
  // From here, snapshots and orders are accepted; any token from before is void.
  ready_ = true;
  awaited_ = 0;
  // A site from the start-up is kept only when it is not 0, 0; with both zero, the next client
  // location is still taken without asking.
  if (!siteKept_) {
    site_ = result.site;
    siteKept_ = site_.latitude != 0 || site_.longitude != 0;
    // The location property shows it in degrees, with the longitude east in [0, 360).
    LocationN[LOCATION_LATITUDE].value = RadiansToDegrees(site_.latitude);
    LocationN[LOCATION_LONGITUDE].value = IndiLongitude(site_.longitude);
  }
  ShowParkPosition(result.park);
  SetParked(result.parked);
  // Tracking follows the park state the start-up found.
  if (result.parked) {
    ShowTracking(false);
  } else {
    TrackState = SCOPE_TRACKING;
    ShowTracking(true);
  }
  LOG_INFO("ZELT32 connected.");
  return true;
}

bool ZeltTelescope::Disconnect() {
  // ready_ falls first, so later snapshots are ignored and awaited answers are dropped.
  ready_ = false;
  awaited_ = 0;
  // Posted without waiting for it; the base's Disconnect then runs at once.
  core_->Post([](Core& core) -> CoreThread::Closure {
    core.polling = false;
    core.slewing = false;
    core.pulsing[0] = core.pulsing[1] = false;
    core.state.connection.Shutdown();
    return {};
  });
  return INDI::Telescope::Disconnect();
}

// ---- pointing

bool ZeltTelescope::Goto(double ra, double dec) {
  if (!ready_) return false;
  // The site is captured by value, so the core's work reads no driver member that this thread
  // changes.
  const double latitude = site_.latitude;
  const double longitude = site_.longitude;
  const uint64_t token = Await();
  // Set before posting, so guide pulses and the Current park option are refused until the slew
  // ends.
  TrackState = SCOPE_SLEWING;
  EqNP.s = IPS_BUSY;
  core_->PostMotion(
      [=, this](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        // Hours and degrees from the client become radians.
        double targetRa = HoursToRadians(ra);
        state.log.TraceBegin("");
        const pointing::SlewStart start =
            state.slewing->Start(targetRa, DegreesToRadians(dec), latitude, longitude);
        state.log.TraceEnd("");
        // The core's slewing flag makes the guide work refuse pulses until the slew ends.
        if (start == pointing::SlewStart::Started) core.slewing = true;
        // Only a Started slew stays busy; its end is seen by OnSnapshot.
        return [this, start, token] {
          if (!Answered(token)) return;
          if (start == pointing::SlewStart::Started) {
            LOG_INFO("Slewing.");
            return;
          }
          TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
          EqNP.s = IPS_ALERT;
          LOG_ERROR(start == pointing::SlewStart::Declined
                        ? "GoTo given up: the flip was not confirmed."
                        : "GoTo failed: the position could not be read.");
          IDSetNumber(&EqNP, nullptr);
        };
      },
      [this, token](const std::string& message) {
        // Runs when the work raises; the state is restored as for a declined start.
        if (!Answered(token)) return;
        TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
        EqNP.s = IPS_ALERT;
        LOGF_ERROR("GoTo failed: %s", message.c_str());
        IDSetNumber(&EqNP, nullptr);
      });
  LOGF_INFO("GoTo RA %s Dec %s", std::to_string(ra).c_str(), std::to_string(dec).c_str());
  return true;
}

bool ZeltTelescope::Sync(double ra, double dec) {
  if (!ready_) return false;
  // Used both as the failure callback and in the answer; Sync takes no token, so a later order
  // does not void it.
  auto refused = [this](const std::string& message) {
    LOGF_ERROR("Sync refused: %s", message.c_str());
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, nullptr);
  };
  core_->Post(
      [=, this](Core& core) -> CoreThread::Closure {
        const bool done =
            core.state.connection.Calibrate(HoursToRadians(ra), DegreesToRadians(dec));
        return [this, done, refused] {
          if (done) {
            LOG_INFO("Synced.");
          } else {
            refused("the right-ascension axis is moving.");
          }
        };
      },
      refused);
  return true;
}

bool ZeltTelescope::Abort() {
  if (!ready_) return false;
  // Cleared first, so the aborted order's answer, when it comes, is dropped.
  awaited_ = 0;
  core_->Abort(
      [](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        // An aborted park ends: the park's own stop would let the next idle tick go on.
        if (state.park.Parking()) {
          // The park's timer stops, and the backlash switch goes back to the flag the park kept.
          state.park.timer().Disable();
          state.park.ResetParking();
          state.settings.backlash.Backlash_Activated = state.park.KeptBacklash();
        }
        state.slewing->Abort();
        core.slewing = false;
        // Stops only the axes a manual move was running, then clears their flags.
        state.axes.StopAxes(core.moving[0], core.moving[1]);
        core.moving[0] = core.moving[1] = false;
        return {};
      },
      [this](const std::string& message) { LOGF_ERROR("Abort failed: %s", message.c_str()); });
  // The state is shown at once, without waiting for the core.
  TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
  return true;
}

bool ZeltTelescope::Park() {
  if (!ready_) return false;
  // The park position comes from the property, the hour angle in hours and the declination in
  // degrees.
  const double hourAngle = HoursToRadians(ParkPositionN[AXIS_RA].value);
  const double declination = DegreesToRadians(ParkPositionN[AXIS_DE].value);
  const uint64_t token = Await();
  TrackState = SCOPE_PARKING;
  core_->PostMotion(
      [=, this](Core& core) -> CoreThread::Closure {
        const bool started = core.state.parking->Park(hourAngle, declination);
        core.slewing = true;
        // The answer only logs; ParkSP stays busy until OnSnapshot sees the park end.
        return [this, started, token] {
          if (!Answered(token)) return;
          if (!started) LOG_WARN("Park: the first slew was not started.");
          LOG_INFO("Parking...");
        };
      },
      [this, token](const std::string& message) {
        if (!Answered(token)) return;
        TrackState = TrackingWanted() ? SCOPE_TRACKING : SCOPE_IDLE;
        ParkSP.s = IPS_ALERT;
        LOGF_ERROR("Park failed: %s", message.c_str());
        IDSetSwitch(&ParkSP, nullptr);
      });
  return true;
}

bool ZeltTelescope::UnPark() {
  if (!ready_) return false;
  const uint64_t token = Await();
  // Unpark has no slew; its answer shows unparked and tracking.
  core_->PostMotion(
      [this, token](Core& core) -> CoreThread::Closure {
        core.state.parking->Unpark();
        return [this, token] {
          if (!Answered(token)) return;
          SetParked(false);
          TrackState = SCOPE_TRACKING;
          ShowTracking(true);
          LOG_INFO("Unparked: tracking.");
        };
      },
      [this, token](const std::string& message) {
        if (!Answered(token)) return;
        IUResetSwitch(&ParkSP);
        ParkS[0].s = ISS_ON;
        ParkSP.s = IPS_ALERT;
        LOGF_ERROR("Unpark failed: %s", message.c_str());
        IDSetSwitch(&ParkSP, nullptr);
      });
  return true;
}

void ZeltTelescope::ShowParkPosition(const ParkSettings& park) {
  // Example: Park_AH = -pi/2 gives 18 h, wrapped to -6 h, within the property's -12..12 range.
  ParkPositionN[AXIS_RA].value = WrapHourAngleHours(RadiansToHours(park.Park_AH));
  ParkPositionN[AXIS_DE].value = RadiansToDegrees(park.Park_Dec);
  ParkPositionNP.s = IPS_OK;
  IDSetNumber(&ParkPositionNP, nullptr);
}

void ZeltTelescope::StorePark(const ParkSettings& park) {
  core_->Post(
      [park](Core& core) -> CoreThread::Closure {
        // Both the settings in use and the store take the position, so the next start-up reads it.
        core.state.settings.park = park;
        const auto store = core.state.settingsStore.Open();
        config::WriteStored(*store, config::Setting::Park_AH, park.Park_AH);
        config::WriteStored(*store, config::Setting::Park_Dec, park.Park_Dec);
        return {};
      },
      [this](const std::string& message) {
        ParkPositionNP.s = IPS_ALERT;
        LOGF_ERROR("Park position not stored: %s", message.c_str());
        IDSetNumber(&ParkPositionNP, nullptr);
      });
}

void ZeltTelescope::ParkOption(int option) {
  // Every path ends by resetting the option switches, so they act as buttons.
  auto done = [this](IPState state) {
    IUResetSwitch(&ParkOptionSP);
    ParkOptionSP.s = state;
    IDSetSwitch(&ParkOptionSP, nullptr);
  };
  if (!ready_) {
    LOG_WARN("Park options need a connection.");
    done(IPS_ALERT);
    return;
  }
  // Write Data and any option other than the two below store what the property shows.
  ParkSettings park{HoursToRadians(ParkPositionN[AXIS_RA].value),
                    DegreesToRadians(ParkPositionN[AXIS_DE].value)};
  if (option == PARK_DEFAULT) {
    // The pole, meridian side: the usual rest position of an equatorial mount.
    park = {0.0, site_.latitude < 0 ? -kPi / 2 : kPi / 2};
  } else if (option == PARK_CURRENT) {
    // Only a mount at rest or tracking gives the current position.
    if (isParked() || TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING) {
      LOG_WARN("The park position is taken from a mount at rest or tracking, not parked.");
      done(IPS_ALERT);
      return;
    }
    // Busy until the core's answer marks it ok or alert.
    ParkOptionSP.s = IPS_BUSY;
    IDSetSwitch(&ParkOptionSP, nullptr);
    core_->Post(
        [this, done](Core& core) -> CoreThread::Closure {
          DriverState& state = core.state;
          const position::PositionRecord record = state.position.Position();
          // The hour angle comes from the core's clock, the site's longitude and the right
          // ascension read now.
          double hourAngle = static_cast<double>(
              position::HourAngle(core.clock, state.settings.Longitude, record.Alpha));
          const ParkSettings here{hourAngle, record.Delta};
          state.settings.park = here;
          const auto store = state.settingsStore.Open();
          config::WriteStored(*store, config::Setting::Park_AH, here.Park_AH);
          config::WriteStored(*store, config::Setting::Park_Dec, here.Park_Dec);
          return [this, here, done] {
            ShowParkPosition(here);
            LOG_INFO("Park position set from the current position.");
            done(IPS_OK);
          };
        },
        [this, done](const std::string& message) {
          LOGF_ERROR("Park position not set: %s", message.c_str());
          done(IPS_ALERT);
        });
    return;
  }
  ShowParkPosition(park);
  StorePark(park);
  done(IPS_OK);
}

// ---- manual motion

void ZeltTelescope::MoveFailed(int axis, const std::string& message) {
  LOGF_ERROR("Motion failed: %s", message.c_str());
  // Axis 1 is the north-south switch, 0 the west-east one.
  ISwitchVectorProperty& property = axis == 1 ? MovementNSSP : MovementWESP;
  IUResetSwitch(&property);
  property.s = IPS_ALERT;
  IDSetSwitch(&property, nullptr);
}

void ZeltTelescope::Move(GuideDirection direction, bool start) {
  const bool delta = direction == GuideDirection::North || direction == GuideDirection::South;
  const int axis = delta ? 1 : 0;
  auto failed = [this, axis](const std::string& message) { MoveFailed(axis, message); };
  if (!start) {
    // The counter rises before the stop is posted, so a start still queued sees a different count.
    moveStops_[axis].fetch_add(1);
    // The stop can run ahead of a start still queued; the count check in the start then makes that
    // start do nothing.
    core_->PostUrgent(
        [axis](Core& core) -> CoreThread::Closure {
          core.state.axes.StopAxes(axis == 0, axis == 1);
          core.moving[axis] = false;
          return {};
        },
        failed);
    return;
  }
  const uint8_t code = MoveDirection(direction);
  const uint8_t speed = CoreSpeedIndex(slewRate_);
  // Example: a start is posted with count 3, and a release raises it to 4; if its stop runs first,
  // the start sees 4 and returns without moving.
  const uint64_t stops = moveStops_[axis].load();
  core_->PostMotion(
      [=, this](Core& core) -> CoreThread::Closure {
        // Its stop went ahead of it: started now, the move would run on unasked.
        if (moveStops_[axis].load() != stops) return {};
        DriverState& state = core.state;
        // North and south are exchanged by the mount kind and the tube side read on the core's
        // thread.
        state.axes.StartManualMove(code, speed,
                                   motion::ExchangeNorthSouth(state.settings.Monture_Allemande,
                                                              state.position.TubeWest()));
        core.moving[axis] = true;
        return {};
      },
      failed);
}

bool ZeltTelescope::MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) {
  // A parked mount refuses manual moves.
  if (!ready_ || isParked()) return false;
  Move(dir == DIRECTION_NORTH ? GuideDirection::North : GuideDirection::South,
       command == MOTION_START);
  return true;
}

bool ZeltTelescope::MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) {
  if (!ready_ || isParked()) return false;
  Move(dir == DIRECTION_WEST ? GuideDirection::West : GuideDirection::East,
       command == MOTION_START);
  return true;
}

bool ZeltTelescope::SetSlewRate(int index) {
  // Only stored; the speed is taken when the next move starts, not by a move already running.
  slewRate_ = index;
  return true;
}

// ---- tracking

void ZeltTelescope::PostTracking(bool enabled, uint8_t mode) {
  // Custom rates are computed here from the property, on the driver's thread.
  const FreeRateArgs custom = CustomRates(TrackRateN[AXIS_RA].value, TrackRateN[AXIS_DE].value);
  // Example: King on, then Lunar chosen gives stopKing true and kingWasOn_ false; King chosen
  // again while on gives stopKing false.
  const bool stopKing = kingWasOn_ && (mode != kKing || !enabled);
  kingWasOn_ = enabled && mode == kKing;
  core_->Post(
      [=](Core& core) -> CoreThread::Closure {
        motion::RateControl& rates = core.state.rates;
        if (stopKing) rates.StopKing();
        if (!enabled) {
          core.state.axes.HaltTracking();
          return {};
        }
        // Every enabled mode first goes back to the sidereal rate, then starts its own; Sidereal,
        // and Custom with both rates 0, stop there.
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
  // With tracking off, the mode is only kept in the property and applied at the next
  // SetTrackEnabled.
  if (TrackingWanted()) PostTracking(true, mode);
  return true;
}

bool ZeltTelescope::SetTrackRate(double raRate, double deRate) {
  if (!ready_) return false;
  TrackRateN[AXIS_RA].value = raRate;
  TrackRateN[AXIS_DE].value = deRate;
  // Rates are posted only while tracking in Custom mode; otherwise they wait in the property.
  if (TrackingWanted() && IUFindOnSwitchIndex(&TrackModeSP) == kCustom) {
    PostTracking(true, kCustom);
  }
  return true;
}

bool ZeltTelescope::SetTrackEnabled(bool enabled) {
  if (!ready_) return false;
  const int mode = IUFindOnSwitchIndex(&TrackModeSP);
  // A negative index, meaning no switch is on, gives sidereal.
  PostTracking(enabled, static_cast<uint8_t>(mode < 0 ? kSidereal : mode));
  trackingOn_ = enabled;
  // During a slew or park, the state is left to the order's answer or to OnSnapshot.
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
  if (isParked()) {
    LOG_WARN("Guide pulse refused: the mount is parked.");
    return IPS_ALERT;
  }
  // A non-zero awaited_ also refuses: a GoTo, park or unpark has not been answered yet.
  if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING || awaited_ != 0) {
    LOG_WARN("Guide pulse refused: the mount is slewing.");
    return IPS_ALERT;
  }
  const std::optional<PulseArgs> args = GuidePulse(direction, ms);
  if (!args) {
    LOGF_WARN("Guide pulse refused: %u ms is longer than %u ms.", ms, kMaxGuidePulseMs);
    return IPS_ALERT;
  }
  // A 0 ms pulse passes the checks but sends nothing and ends at once.
  if (ms == 0) return IPS_OK;
  core_->Post(
      [=](Core& core) -> CoreThread::Closure {
        DriverState& state = core.state;
        // Checked again on the core's thread, where the slew and park states are current; a throw
        // goes to the failure callback below.
        if (core.slewing || state.park.Parking()) throw DriverError("the mount is slewing.");
        if (state.park.Parked()) throw DriverError("the mount is parked.");
        // The Delta sense follows the tube side, as for manual moves.
        const PulseArgs sky =
            SkyPulse(*args, state.settings.Monture_Allemande, state.position.TubeWest());
        if (!state.pulses.PulseGuideAscom(sky.alphaSense, sky.deltaSense, sky.alphaMs,
                                          sky.deltaMs)) {
          throw DriverError("the controller refused the pulse.");
        }
        // Marks the axis as pulsing; its end comes back through OnPulseEnded.
        core.pulsing[axis] = true;
        return {};
      },
      [this, axis](const std::string& message) {
        LOGF_WARN("Guide pulse refused: %s", message.c_str());
        ResetGuide(axis, IPS_ALERT);
      });
  // Busy until OnPulseEnded or the failure callback resets the property.
  return IPS_BUSY;
}

void ZeltTelescope::ResetGuide(int axis, IPState state) {
  INumberVectorProperty& property = axis == 0 ? GuideWENP : GuideNSNP;
  INumber* numbers = axis == 0 ? GuideWEN : GuideNSN;
  // Both numbers of the pair go to 0, whichever direction pulsed.
  numbers[0].value = numbers[1].value = 0;
  property.s = state;
  IDSetNumber(&property, nullptr);
}

void ZeltTelescope::OnPulseEnded(int axis, const std::string& failure) {
  // The axis may still run at the guiding speed: the guider must not take the pulse as done.
  if (!failure.empty()) LOGF_ERROR("Guide pulse end failed: %s", failure.c_str());
  // A failure shows the pair in alert, a clean end shows it idle.
  ResetGuide(axis, failure.empty() ? IPS_IDLE : IPS_ALERT);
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
  // The client's UTC as days since 1899, the scale of ComputerUtcDays.
  const double days = DaysSince1899(ln_get_julian_day(utc));
  // Offset in seconds, positive when the client is ahead: a client 2 s ahead gives 2.
  const double offset = (days - ComputerUtcDays()) * 86400.0;
  switch (JudgeClientTime(offset, ClientClockS[1].s == ISS_ON)) {
    case ClientTime::Ignored:
      return true;
    case ClientTime::Refused:
      LOGF_ERROR(
          "Client time refused: %.0f s from the computer's clock. Turn on \"The client's\" "
          "(ZELT_CLOCK) to take it.",
          offset);
      return false;
    case ClientTime::Taken:
      break;
  }
  core_->Post([days](Core& core) -> CoreThread::Closure {
    // Only a taken time sets the core's clock; an ignored or refused time leaves the clock as it
    // was.
    core.clock.SetUtc(days);
    return {};
  });
  LOGF_WARN("Client time taken: the computer's clock is off by %.1f s.", offset);
  return true;
}

bool ZeltTelescope::updateLocation(double latitude, double longitude, double elevation) {
  const Site client{DegreesToRadians(latitude), CoreLongitude(longitude), elevation};
  // While no site is kept, or while the configuration loads, the client's site is always Taken.
  const SiteUpdate update =
      JudgeClientSite(siteKept_ && !loadingConfig_, site_, client, SiteUpdateS[1].s == ISS_ON);
  if (update == SiteUpdate::Refused) {
    LOG_ERROR("Site kept: turn on \"Take the client's\" (ZELT_SITE_UPDATES) to change it.");
    return false;
  }
  // The same site posts nothing, so a location sent again at each connection costs no store write.
  if (update == SiteUpdate::Same) return true;
  site_ = client;
  siteKept_ = true;
  core_->Post([client](Core& core) -> CoreThread::Closure {
    // Both the settings in use and the store take the site, so the next start-up starts from it.
    core.state.settings.Latitude = client.latitude;
    core.state.settings.Longitude = client.longitude;
    const auto store = core.state.settingsStore.Open();
    config::WriteStored(*store, config::Setting::Latitude, client.latitude);
    config::WriteStored(*store, config::Setting::Longitude, client.longitude);
    return {};
  });
  return true;
}

// ---- driver properties

MountOptionValues ZeltTelescope::OptionValues() const {
  MountOptionValues v;
  // Index 0 of the mount type is German, and index 0 of the backlash switch is On.
  v.german = MountTypeS[0].s == ISS_ON;
  v.flipHourAngleHours = FlipN[0].value;
  v.criticalEastHours = FlipN[1].value;
  v.criticalWestHours = FlipN[2].value;
  v.criticalDecEastDegrees = FlipN[3].value;
  v.criticalDecWestDegrees = FlipN[4].value;
  v.minimalRadiusDegrees = FlipN[5].value;
  v.noAntimeridian = FlipOptionS[0].s == ISS_ON;
  v.backlash = BacklashS[0].s == ISS_ON;
  v.backlashArcmin = BacklashN[0].value;
  v.backlashDeltaMode = static_cast<int32_t>(BacklashN[1].value);
  v.backlashPauseSeconds = BacklashN[2].value;
  return v;
}

void ZeltTelescope::PostMountOptions() {
  // Converted here from the properties, then written and applied on the core's thread.
  const MountOptions options = ToMountOptions(OptionValues());
  core_->Post(
      [options](Core& core) -> CoreThread::Closure {
        WriteMountOptions(*core.state.settingsStore.Open(), options);
        ApplyMountOptions(core.state.settings, options, core.state.park);
        return {};
      },
      [this](const std::string& message) {
        LOGF_ERROR("Mount settings not stored: %s", message.c_str());
      });
}

void ZeltTelescope::PostTubeSide() {
  // East, then West, then Keep when neither is on.
  const TubeSide side = TubeSideS[1].s == ISS_ON   ? TubeSide::East
                        : TubeSideS[2].s == ISS_ON ? TubeSide::West
                                                   : TubeSide::Keep;
  core_->Post([side](Core& core) -> CoreThread::Closure {
    // Posted through the core, so it is in place before a start-up posted after it.
    core.ui.SetTubeSide(side);
    return {};
  });
}

bool ZeltTelescope::ISNewNumber(const char* dev, const char* name, double values[], char* names[],
                                int n) {
  if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
    // The flip geometry and backlash numbers are stored, shown ok and posted as mount options.
    for (INumberVectorProperty* property : {&FlipNP, &BacklashNP}) {
      if (std::strcmp(name, property->name) != 0) continue;
      IUUpdateNumber(property, values, names, n);
      property->s = IPS_OK;
      IDSetNumber(property, nullptr);
      PostMountOptions();
      return true;
    }
    if (std::strcmp(name, ParkPositionNP.name) == 0) {
      IUUpdateNumber(&ParkPositionNP, values, names, n);
      // A typed park position is shown back and stored as radians.
      const ParkSettings park{HoursToRadians(ParkPositionN[AXIS_RA].value),
                              DegreesToRadians(ParkPositionN[AXIS_DE].value)};
      ShowParkPosition(park);
      StorePark(park);
      return true;
    }
    if (std::strcmp(name, GuideNSNP.name) == 0 || std::strcmp(name, GuideWENP.name) == 0) {
      // The guide numbers go to the guider's processing, which calls GuideNorth and the other
      // three.
      processGuiderProperties(name, values, names, n);
      return true;
    }
    if (std::strcmp(name, "POLLING_PERIOD") == 0) {
      // The base takes the new period first; the core then gets the updated value.
      const bool done = INDI::Telescope::ISNewNumber(dev, name, values, names, n);
      core_->SetUpdateInterval(static_cast<int>(getCurrentPollingPeriod()));
      return done;
    }
  }
  return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
}

bool ZeltTelescope::ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                                int n) {
  if (dev != nullptr && std::strcmp(dev, getDeviceName()) == 0) {
    for (ISwitchVectorProperty* property :
         {&MountTypeSP, &FlipOptionSP, &BacklashSP, &TubeSideSP, &SiteUpdateSP, &ClientClockSP}) {
      if (std::strcmp(name, property->name) != 0) continue;
      IUUpdateSwitch(property, states, names, n);
      property->s = IPS_OK;
      IDSetSwitch(property, nullptr);
      // The tube side only sets the answer to the next start-up's question; the site and clock
      // choices post nothing; the rest are mount options.
      if (property == &TubeSideSP) {
        PostTubeSide();
      } else if (property != &SiteUpdateSP && property != &ClientClockSP) {
        PostMountOptions();
      }
      return true;
    }
    if (std::strcmp(name, ParkOptionSP.name) == 0) {
      IUUpdateSwitch(&ParkOptionSP, states, names, n);
      const int option = IUFindOnSwitchIndex(&ParkOptionSP);
      if (option >= 0) ParkOption(option);
      return true;
    }
    if (std::strcmp(name, ParkSP.name) == 0) {
      // The park switch follows the order's answer, not its sending.
      IUUpdateSwitch(&ParkSP, states, names, n);
      // ParkS[0] is Park, ParkS[1] Unpark.
      const bool park = ParkS[0].s == ISS_ON;
      // Asking for the state the mount already has, with no order awaited, only publishes it
      // again.
      if (park == isParked() && awaited_ == 0) {
        SetParked(park);
        return true;
      }
      // Park or UnPark refuse without a connection; the switch then goes back to the state shown.
      if (!(park ? Park() : UnPark())) {
        IUResetSwitch(&ParkSP);
        ParkS[isParked() ? 0 : 1].s = ISS_ON;
        ParkSP.s = IPS_ALERT;
        IDSetSwitch(&ParkSP, nullptr);
        return true;
      }
      // Busy until the order's answer or OnSnapshot settles the park state.
      ParkSP.s = IPS_BUSY;
      IDSetSwitch(&ParkSP, nullptr);
      return true;
    }
  }
  return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
}

}  // namespace zelt::indi
