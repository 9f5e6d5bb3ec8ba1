// The console of the connection at work: shown on the host's request through the Ui seam,
// refreshed each second by its timer from one copy of the console values (ConsoleLock), its
// buttons' requests for the controller's built-in PEC (PecRequestLock), the raw Delta step move
// and the PEC file load and save over the connection's port.
//
// The model (console/console.h) exists while a connection is open; the console's one-second timer
// (a connection timer, handler Refresh) likewise. The window is the Ui's non-modal form drawn
// from ConsoleForm (console/console_form.h); where the system has no windows (a native host) the
// Ui prints the shown page each second while shown. The PEC files are chosen with the Ui's file
// dialog (question "pec_file").
// Host thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/settings_records.h"
#include "console/console_form.h"

namespace zelt {
class Log;
}
namespace zelt::diag {
class Console;
struct ConsoleState;
}  // namespace zelt::diag
namespace zelt::link {
class ControllerLink;
}
namespace zelt::platform {
class FormWindow;
class Ui;
}  // namespace zelt::platform
namespace zelt::timing {
class ConnectionTimer;
}

namespace zelt::motion {

class AxisControl;
class CurrentTrackingRate;

inline constexpr const char* kPecLoadRefusedText =
    "Chargement PEC interrompu : ZELT32 n'a pas acquitté l'écriture à l'adresse %d !";
inline constexpr const char* kPecSaveNoReplyText =
    "Sauvegarde PEC impossible : pas de réponse de ZELT32 pour l'adresse %d, fichier non écrit !";
// Wait places of the load and save.
inline constexpr std::string_view kPecLoadPlace = "ButtonCHargerPEC";
inline constexpr std::string_view kPecSavePlace = "ButtonSauverPEC";

struct ConsoleControlParts {
  diag::Console& console;
  diag::ConsoleState& values;
  const SettingsRecords& settings;
  const CurrentTrackingRate& trackingRate;
  AxisControl& axes;
  link::ControllerLink& link;
  timing::ConnectionTimer& timer;  // the console's one-second Timer
  platform::Ui& ui;
  Log& log;
};

class ConsoleControl {
 public:
  explicit ConsoleControl(const ConsoleControlParts& parts);
  ~ConsoleControl();
  ConsoleControl(const ConsoleControl&) = delete;
  ConsoleControl& operator=(const ConsoleControl&) = delete;

  // ShowConsoleEngineDevice_DLL: shows the console on its first page, filled at once, and
  // starts its timer. False when no console exists (no connection).
  bool Show();
  // Hides it and stops the timer.
  void Hide();
  // The window's close box: the window has hidden itself; the timer stops.
  void Closed();
  // HandleMessageUpdate, the timer's tick: refreshes the shown console; a failure is logged at
  // "TFormConsole.HandleMessageUpdate". Without a shown console it stops the timer.
  void Refresh();
  // PEC started or stopped (RateControl's PEC listener): the page "PEC Interne" follows the
  // settings' PEC_Activated at once. Nothing without a console.
  void PecChanged();
  // The console window's refresh message (WM_USER + 100): the same update as a tick.
  void UpdateAsked();

  // The PEC buttons: the request is queued for the periodic update (ignored while the button
  // or the page "PEC Interne" is disabled, or without a console).
  void ActivatePecClicked();
  void RecordPecClicked();
  void ErasePecClicked();
  // "Envoyer": a relative Delta move of the edit's integer; anything else, no connection or an
  // error of the move is ignored (logged).
  void SendDeltaClicked(std::string_view editText);

  // "Charger Pec" with the chosen file: the 100 words to addresses 49, 51, ..., 247 of Alpha,
  // each once the axis is idle. False (nothing sent) while the button may not be used. Raises
  // kNoConnectionText without a connection and kPecLoadRefusedText at the first write the
  // controller does not acknowledge.
  bool LoadPecFile(const std::string& path);
  // "Sauver Pec " to the chosen file: the 200 bytes of addresses 49..248, each read once Alpha
  // is idle (bounded wait, pumping), then the file replaced in one step. A byte without an
  // acknowledged reply raises kPecSaveNoReplyText and leaves the file untouched.
  bool SavePecFile(const std::string& path);

  // The buttons "Charger Pec" and "Sauver Pec ": the Ui's file dialog (question "pec_file"),
  // then LoadPecFile or SavePecFile; nothing when the dialog is cancelled or the button may not
  // be used. A failure is shown in a message box.
  void LoadPecClicked();
  void SavePecClicked();

  // The form the window draws.
  ConsoleForm& Form() { return form_; }

 private:
  bool UpdateModel();
  void RunPecFile(bool save);

  ConsoleControlParts p_;
  ConsoleForm form_;
  std::unique_ptr<platform::FormWindow> window_;
};

}  // namespace zelt::motion
