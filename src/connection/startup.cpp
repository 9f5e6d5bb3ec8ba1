// The connection's start-up: settings, the controller found and checked, the port opened, the
// settings reconciled with the controller's memory, the parked state and the tube side, the
// timers, and the first calibration.
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "config/ini_file.h"
#include "config/settings_file.h"
#include "config/settings_table.h"
#include "config/startup_settings.h"
#include "connection/connection.h"
#include "connection/parameter_reconciliation.h"
#include "connection/tracking_state.h"
#include "console/console.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "link/firmware_version.h"
#include "link/framed_orders.h"
#include "link/open_refusal.h"
#include "link/replies.h"
#include "motion/backlash_plan.h"
#include "motion/current_tracking_rate.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "pointing/park_state.h"
#include "position/parked_position.h"
#include "position/position_tracker.h"
#include "position/sidereal.h"
#include "setup/mount_state_dialog.h"
#include "setup/search_window.h"
#include "setup/wait_box.h"

namespace zelt::connection {
namespace {

constexpr const char* kPlace = "InitCodeurs";
constexpr const char* kOrientationPlace = "ASK_FortelescopeOrientation";

}  // namespace

bool Connection::StartUp(int32_t& intervalMs, int32_t callerHandle, double latitude,
                         double longitude, std::optional<uint8_t> port) {
  // A DriverError from the steps is logged and raised again with kStartupErrorPrefix in front; any
  // other exception passes through unchanged, and a false return reaches the caller as is.
  try {
    return InitSteps(intervalMs, callerHandle, latitude, longitude, port);
  } catch (const DriverError& e) {
    parts_.log.LogLine(kPlace, std::string("Init failed ->") + e.what());
    Raise(kStartupErrorPrefix + std::string(e.what()));
  }
}

bool Connection::InitSteps(int32_t& intervalMs, int32_t callerHandle, double latitude,
                           double longitude, std::optional<uint8_t> fixedPort) {
  Log& log = parts_.log;
  log.TraceBegin(kPlace);
  // A second start-up without a close would find its own port busy and leak the timers.
  if (IsOpen() || parts_.console.Exists()) {
    log.LogLine(kPlace, "Connexion déjà ouverte : fermée avant la nouvelle initialisation");
    // Shutdown stores the old session's position only if that session read its settings, and it
    // runs before the settings below replace them.
    Shutdown();
  }

  const int32_t timeZoneHours = position::TimeZoneHours(parts_.clock.TimeZone());

  double lastHourAngle = 0;
  {
    // The store and the settings file are open only for this block, so the store is closed again
    // before any controller exchange.
    const std::unique_ptr<platform::SettingsStore> store = parts_.settingsStore.Open();
    const config::IniFile file(config::SettingsFilePathToRead(parts_.documentsFolder, log, kPlace));
    config::StartupValues values = config::ReadStartupSettings(
        *store, file, log, parts_.settings, parts_.link.settings(), latitude, longitude);
    // Set after the read because the next line replaces the whole settings record with the values
    // read.
    values.settings.SpeedIntZELT.TimeZoneHours = timeZoneHours;
    parts_.settings = values.settings;
    // A new connection tracks at the configured sidereal rate, whatever the last one was set to.
    parts_.trackingRate.Set(parts_.settings.SpeedIntZELT.V_Sideral_AD);
    // Kept so that StopTimers, ending a park the line broke off, can restore the backlash switch
    // the park turned off.
    parts_.park.KeepBacklash(parts_.settings.backlash.Backlash_Activated);
    parts_.link.settings() = values.link;
    // A port given by the caller overrides the stored one and turns off the automatic search, so
    // FindController tries only that port.
    if (fixedPort) {
      parts_.link.settings().port = *fixedPort;
      parts_.link.settings().findAutoPort = false;
    }
    // Logging was asked for but there is no folder to write it in: say so once.
    if (parts_.settings.LogEnabled && !log.Problem().empty() && !logProblemShown_) {
      logProblemShown_ = true;
      parts_.ui.Inform("log_unavailable", log.Problem());
    }
    // The side and position are the stored ones from the last close; a parked mount gets a new
    // position further down.
    parts_.position.SetTubeWest(values.TelescopeZenithOuest);
    parts_.pec.With([&](motion::PecState& pec) { pec.tables = values.settings.pec; });
    position::PositionRecord record = parts_.position.Position();
    record.Alpha = values.LastAlpha;
    record.Delta = values.LastDelta;
    parts_.position.SetPosition(record);
    // Read from the store as written by the last close: a NaN there means tracking was not known
    // to be stopped.
    lastHourAngle = values.LastHourAngle;
    // From here the close stores the position and the side: they were read, not defaults.
    settingsRead_ = true;
  }
  parts_.reader.RestartJumpCount();
  // Until the calibration succeeds, Shutdown takes no last reading of the position.
  positionTracked_ = false;

  uint8_t port = parts_.link.settings().port;
  // With the automatic search on, FindController replaces `port` with the port where the
  // controller was found.
  if (!FindController(port)) {
    log.LogLine(kPlace, Format("Error -> COM %d, no ZELT II detected...", port));
    log.LogLine(kPlace, "Init ZELT II Complete");
    log.TraceEnd(kPlace);
    return false;
  }

  // Zeros are logged for an axis whose version was not read; the check below keeps them from being
  // judged.
  uint8_t version[2][3] = {};
  bool versionRead[2] = {};
  {
    link::WaitBox box(parts_.ui, "Lecture version firmware et init ZELT32....");
    box.Show();
    box.Refresh();
    for (int axis : {link::kAlphaAxis, link::kDeltaAxis}) {
      versionRead[axis] = link::GetVersionAxes(parts_.link.exchange(), port, axis, version[axis][0],
                                               version[axis][1], version[axis][2]);
      if (!versionRead[axis]) break;  // a silent line costs one exchange, not two
    }
  }
  log.LogLine(kPlace, Format("RA  version %d.%d.%d", version[0][0], version[0][1], version[0][2]));
  log.LogLine(kPlace, Format("DEC version %d.%d.%d", version[1][0], version[1][1], version[1][2]));
  // Alpha is read first and a failure there stops the loop, so a read Alpha version means Delta
  // was the silent one.
  if (!versionRead[0] || !versionRead[1]) {
    // Zeros read as a version would ask for an update of a firmware nobody has seen.
    parts_.ui.Inform("firmware_unread",
                     Format("Erreur Fatale, la version firmware de l'axe %s de ZELT32 n'a pas pu "
                            "être lue (pas de réponse) !",
                            versionRead[0] ? "Delta" : "Alpha"));
    log.LogLine(kPlace, "Version not read, FATAL error...");
    return false;
  }
  if (!link::VersionCompatible(version[0][0], version[0][1], version[0][2], version[1][0],
                               version[1][1], version[1][2])) {
    parts_.ui.Inform("firmware_refused",
                     "Erreur Fatale, La version firmware de ZELT32 n'est pas la bonne pour cette "
                     "DLL, mettre à jour le firmware de ZELT32!");
    log.LogLine(kPlace, "Not compliant version, FATAL error...");
    return false;
  }

  parts_.park.ResetParking();
  parts_.console.Create();
  log.LogLine(kPlace, "Console created...");
  // On failure the console created above stays; a later start-up finds it through
  // parts_.console.Exists() and shuts it down first.
  if (!OpenPort(port)) {
    log.LogLine(kPlace, "Init ZELT II Complete");
    log.TraceEnd(kPlace);
    return false;
  }

  // A controller that stops answering ends the start-up at its first silent exchange.
  link::ExchangeWatch watch(parts_.link.exchange());
  ReconcileParameters(watch);

  // Raises when the state cannot be read twice; the error reaches StartUp like any other
  // DriverError.
  const bool parked = AskParked();
  parts_.park.SetParked(parked);
  // Cleared on every start-up and set again only for a mount parked away from its park position.
  parts_.park.SetRestingAway(std::nullopt);
  const SettingsRecords& settings = parts_.settings;
  if (parked) {
    log.LogLine(kPlace, "Parks is Active!");
    {
      link::WaitBox box(parts_.ui,
                        settings.Monture_Allemande
                            ? "Telescope parké : orientation tube monture Allemande connue..."
                            : "Telescope parké...");
      if (settings.Monture_Allemande) box.SetWidth(520);
      box.Show();
      box.Refresh();
      parts_.clock.Sleep(2000);
    }
    position::PositionRecord record = parts_.position.Position();
    // From the configured park hour angle and declination, the hour angle stored at the last close
    // and the declination of the stored position.
    const position::RestingPlace rest = position::ParkedRestingPlace(
        settings.park.Park_AH, settings.park.Park_Dec, lastHourAngle, record.Delta);
    // Nothing is kept for a mount at its park position.
    parts_.park.SetRestingAway(rest.atPark ? std::nullopt : std::optional(rest));
    if (!rest.atPark)
      log.LogLine(kPlace,
                  "Suivi arrêté hors de la position de parking, position reprise de la "
                  "fermeture : " +
                      ShortestText(rest.hourAngle) + " " + ShortestText(rest.declination));
    // After the wait: the sky turned on by 2 s meanwhile, and the calibration comes next.
    const position::SkyPosition sky = position::ParkedPosition(
        settings.Longitude, parts_.clock.UtcNow(), rest.hourAngle, rest.declination);
    record.Alpha = sky.alpha;
    record.Delta = sky.delta;
    parts_.position.SetPosition(record);
  } else if (settings.Monture_Allemande) {
    // A German mount that is not parked has its tube side asked of the user; the answer is stored
    // at once.
    AskTelescopeOrientation(callerHandle, latitude);
  }

  log.LogLine(kPlace, "5 Timers init");
  // The interval goes back to the caller and is kept for ScheduleWork, which falls back to
  // kUpdateIntervalMs when the kept value is 0 or less.
  intervalMs = kUpdateIntervalMs;
  updateIntervalMs_ = kUpdateIntervalMs;
  CreateTimers();

  try {
    const position::PositionRecord record = parts_.position.Position();
    if (!parts_.reader.Calibrate(record.Alpha, record.Delta)) Raise(kCalibrateFailedText);
  } catch (...) {
    // Timers created above do not outlive a failed calibration; the console and the open port are
    // left for the next Shutdown.
    FreeTimers();
    throw;
  }
  // From here Shutdown reads the position once more before storing it.
  positionTracked_ = true;
  log.LogLine(kPlace, "Calibrate done");
  log.LogLine(kPlace, "Init ZELT II Complete");
  log.TraceEnd(kPlace);
  return true;
}

bool Connection::FindController(uint8_t& port) {
  Log& log = parts_.log;
  platform::Ui& ui = parts_.ui;
  const config::LinkSettings& link = parts_.link.settings();
  // A fixed port is tried with one version query on the Alpha axis; the version it returns is not
  // used here.
  if (!link.findAutoPort) {
    log.LogLine(kPlace, Format("Try to talk to COM %d", port));
    uint8_t mj = 0, mn = 0, sub = 0;
    if (link::GetVersionAxes(parts_.link.exchange(), port, link::kAlphaAxis, mj, mn, sub))
      return true;
    // The message carries the reason the port could not be opened, taken from the exchange's last
    // open error.
    ui.Inform("controller_not_on_port",
              link::WithOpenRefusal(
                  Format("Le programme n'a pas pu détecter ZELT II sur le port COM %d fixé par "
                         "l'utilisateur!",
                         port),
                  port, parts_.link.exchange().LastOpenError()));
    return false;
  }

  log.LogLine(kPlace, "Auto COM search");
  std::vector<std::string> ports;
  parts_.link.exchange().ListComPorts(ports);
  bool found = false;
  bool cancelled = false;
  // No serial port at all gives this message and a false return without showing the search window.
  if (ports.empty()) {
    ui.Inform("no_serial_port",
              "Aucun port série n'a été detecté automatiquement sur cette machine !");
  } else {
    for (const std::string& name : ports) log.LogLine(kPlace, "COM detected = #" + name);
    // The window sets `cancelled` through its reference, and `port` changes only when a controller
    // was found.
    link::SearchWindow window(parts_.link.exchange(), ports, port, link.writeTimeoutMs, cancelled);
    window.Show(ui);
    found = window.ControllerFound();
    if (found) port = window.NumCom();
  }
  if (found) return true;
  // A search stopped by the user and one that found nothing on any port get different messages;
  // both return false.
  if (cancelled)
    ui.Inform("search_cancelled", "La détection ZELT II a été stoppée par l'utilisateur !");
  else
    ui.Inform("controller_not_found",
              "Le programme n'a pas pu détecter ZELT II sur les ports COMs détectés sur cette "
              "machine !");
  return false;
}

bool Connection::AskParked() {
  // Not knowing is no "not parked": the position would be calibrated on the last one stored,
  // off by the sky's turn since the close.
  for (int asked = 0; asked < 2; ++asked) {
    std::string reply;
    const bool acknowledged =
        parts_.link.Send(link::framed::TrackingStateQuery(), link::kAlphaAxis, reply);
    const auto state = link::ReadTrackingState(acknowledged, reply);
    if (state) return ParkedAtStartup(state);
    parts_.log.LogLine(kPlace, "Etat parqué non lu");
  }
  Raise(kParkedUnknownText);
}

void Connection::ReconcileParameters(const link::ExchangeWatch& watch) {
  // One store is opened for both axes; each axis's writes are applied before the next axis is
  // asked.
  const std::unique_ptr<platform::SettingsStore> store = parts_.settingsStore.Open();
  SettingsRecords& settings = parts_.settings;
  bool resolutionChanged = false;
  for (int axis : {link::kAlphaAxis, link::kDeltaAxis}) {
    std::string reply;
    const bool acknowledged = parts_.link.Send(link::framed::ParameterBlockQuery(), axis, reply);
    // A silent line raises before its reply is used; an answer that was not acknowledged gives no
    // block, and ReconcileAxis then leaves that axis unchanged.
    if (watch.Silent()) Raise(kPortSilentText);
    const AxisReconciliation result =
        ReconcileAxis(axis, link::ReadParameterBlock(acknowledged, reply), settings.SpeedIntZELT);
    for (const std::string& line : result.logLines) parts_.log.LogLine(kPlace, line);
    ApplyStoreWrites(result.writes, *store);
    // A resolution taken on either axis is enough to recompute both step counts below.
    resolutionChanged = resolutionChanged || result.resolutionChanged;
  }
  // The controller's guide rate, when taken, is the sidereal rate tracked from here.
  parts_.trackingRate.Set(settings.SpeedIntZELT.V_Sideral_AD);
  if (resolutionChanged) {
    // The backlash overshoots are step counts of the old resolutions.
    const motion::BacklashSteps steps =
        motion::BacklashStepCounts(settings.SpeedIntZELT.Resol_AD, settings.SpeedIntZELT.Resol_DEC,
                                   settings.backlash.Backlash);
    settings.backlash.stepsAlpha = steps.alpha;
    settings.backlash.stepsDelta = steps.delta;
  }
}

void Connection::AskTelescopeOrientation(int32_t callerHandle, double latitude) {
  try {
    // Opening the store is inside the try, so a store that cannot be opened also ends in the east
    // side.
    const std::unique_ptr<platform::SettingsStore> store = parts_.settingsStore.Open();
    const bool storedWest = parts_.position.TubeWest();
    parts_.log.LogLine(kOrientationPlace, storedWest ? "Telescope_Ouest" : "Telescope_Est");
    // The stored side is offered as the default answer.
    const bool west = config::AskTubeWest(parts_.ui, latitude, storedWest);
    parts_.position.SetTubeWest(west);
    config::WriteStored(*store, config::Setting::TelescopeZenithOuest, west);
    // Written with the side, in the same store.
    store->WriteInteger("Handle_Caller", callerHandle);
  } catch (...) {
    // The start-up goes on with the tube east.
    parts_.position.SetTubeWest(false);
    parts_.log.LogLine(kOrientationPlace, "Telescope_Est");
  }
}

}  // namespace zelt::connection
