/*
 * Joins the console's model, its form window and its one-second timer to the connection's values,
 * its PEC requests and its axes. The form's user actions come back here through lambdas bound at
 * construction. UpdateModel copies the shared console values into the model once per refresh, and
 * the window then redraws from the model's texts. Show, Refresh and UpdateAsked all run that same
 * update. The PEC file load and save read the model's button states, then exchange bytes with the
 * Alpha axis one at a time.
 */
#include "console/console_control.h"

#include "common/error.h"
#include "common/format.h"
#include "config/ini_file.h"
#include "config/pec_file.h"
#include "console/console.h"
#include "diag/console_state.h"
#include "diag/log.h"
#include "link/controller_link.h"
#include "motion/axis_control.h"
#include "motion/current_tracking_rate.h"
#include "motion/rate_control.h"
#include "platform/form.h"
#include "platform/ui.h"
#include "timing/connection_timer.h"

namespace zelt::motion {

// The lambdas fill Actions in its field order: activatePec, recordPec, erasePec, loadPec, savePec,
// sendDelta, closed, update. They capture this, which stays valid because form_ is a member and
// the class cannot be copied.
ConsoleControl::ConsoleControl(const ConsoleControlParts& parts)
    : p_(parts),
      form_(parts.console, {[this] { ActivatePecClicked(); }, [this] { RecordPecClicked(); },
                            [this] { ErasePecClicked(); }, [this] { LoadPecClicked(); },
                            [this] { SavePecClicked(); },
                            [this](std::string_view text) { SendDeltaClicked(text); },
                            [this] { Closed(); }, [this] { UpdateAsked(); }}) {}

ConsoleControl::~ConsoleControl() = default;

// The model is dereferenced without a check, so every caller first makes sure a console exists.
// The PEC page flag is set before the fill, so the page state matches the settings in the same
// pass.
bool ConsoleControl::UpdateModel() {
  diag::ConsoleModel* model = p_.console.Model();
  model->SetLibraryPecRunning(p_.settings.PEC_Activated);
  const diag::InfosConsoleVar values = p_.values.values.Get();
  const diag::ConsoleFlags flags{p_.settings.King_Activated, p_.settings.PEC_Activated,
                                 p_.trackingRate.Get()};
  // On failure the model's message is logged and false is returned. Callers then skip the window
  // refresh.
  if (const auto error = model->Update(values, flags)) {
    p_.log.LogLine(diag::kConsoleUpdatePlace, *error);
    return false;
  }
  return true;
}

void ConsoleControl::PecChanged() {
  if (diag::ConsoleModel* model = p_.console.Model())
    model->SetLibraryPecRunning(p_.settings.PEC_Activated);
}

bool ConsoleControl::Show() {
  diag::ConsoleModel* model = p_.console.Model();
  if (model == nullptr) return false;
  model->Show();
  // The result is ignored: a failed fill is logged, and the window is still shown.
  UpdateModel();
  // A window the user closed is made again.
  if (window_ && !window_->Shown()) window_.reset();
  if (window_)
    window_->Refresh();
  else
    window_ = p_.ui.ShowForm(form_);
  // Timer() may return null, in which case the console is shown without periodic refresh.
  if (timing::WindowTimer* timer = p_.timer.Timer()) timer->SetEnabled(true);
  return true;
}

void ConsoleControl::Hide() {
  if (diag::ConsoleModel* model = p_.console.Model()) model->Hide();
  p_.timer.Disable();
  window_.reset();
}

// The window is kept alive here because this runs inside the window's own close handling. A later
// Show sees it is no longer shown and replaces it.
void ConsoleControl::Closed() {
  // The view calls this from its own window: it is freed at the next Show or Hide, not here.
  if (diag::ConsoleModel* model = p_.console.Model()) model->Hide();
  p_.timer.Disable();
}

void ConsoleControl::Refresh() {
  diag::ConsoleModel* model = p_.console.Model();
  // UpdatesRunning turns false after Hide or Closed, so a tick that arrives late stops the timer
  // instead of filling a hidden console.
  if (model == nullptr || !model->UpdatesRunning()) {
    // The connection that owned the shown console has closed, or it was hidden.
    p_.timer.Disable();
    // The window is released only when the model is gone. A hidden model keeps it so that Show can
    // reuse it or replace it.
    if (model == nullptr) window_.reset();
    return;
  }
  if (UpdateModel() && window_) window_->Refresh();
}

void ConsoleControl::UpdateAsked() {
  // As the timer's tick, whether or not the timer runs.
  if (p_.console.Model() != nullptr && UpdateModel() && window_) window_->Refresh();
}

void ConsoleControl::ActivatePecClicked() {
  if (diag::ConsoleModel* model = p_.console.Model())
    p_.values.requests.With([&](diag::PecRequests& r) { model->ActivatePecClicked(r); });
}

void ConsoleControl::RecordPecClicked() {
  if (diag::ConsoleModel* model = p_.console.Model())
    p_.values.requests.With([&](diag::PecRequests& r) { model->RecordPecClicked(r); });
}

void ConsoleControl::ErasePecClicked() {
  if (diag::ConsoleModel* model = p_.console.Model())
    p_.values.requests.With([&](diag::PecRequests& r) { model->ErasePecClicked(r); });
}

void ConsoleControl::SendDeltaClicked(std::string_view editText) {
  const auto steps = diag::ConsoleModel::DeltaMoveSteps(editText);
  // Text that is not an integer, or that falls outside the int32 range, is dropped before the
  // connection is checked.
  if (!steps || !p_.link.IsOpen()) return;
  try {
    p_.axes.MoveOffsetSteps(0, *steps, "MoveOffsetDirectStep");
  } catch (...) {
    p_.log.LogException("MoveOffsetDirectStep");
  }
}

bool ConsoleControl::LoadPecFile(const std::string& path) {
  const diag::ConsoleModel* model = p_.console.Model();
  // Without a model nothing refuses the load, so it proceeds. Only an existing model whose button
  // is disabled returns false.
  if (model != nullptr && !model->LoadPecAllowed()) return false;
  if (!p_.link.IsOpen()) Raise(kNoConnectionText);
  const config::PecMemory memory = config::ReadPecFile(config::IniFile(path));
  for (int word = 1; word <= config::kPecWords; ++word) {
    const int address = config::PecWordAddress(word);
    // Each word takes two bytes of the file's memory, starting at its offset from the first
    // address. If the first address is 49 and the word is at 51, low is 2, and memory[2] and
    // memory[3] are written.
    const size_t low = static_cast<size_t>(address - config::kPecFirstAddress);
    const link::FramedOrder order =
        link::framed::MemoryByteWrite(static_cast<uint8_t>(address), memory[low], memory[low + 1]);
    if (!p_.axes.SendWhenIdle(kPecLoadPlace, link::kAlphaAxis, order))
      Raise(Format(kPecLoadRefusedText, address));
  }
  return true;
}

void ConsoleControl::LoadPecClicked() {
  RunPecFile(false);
}

void ConsoleControl::SavePecClicked() {
  RunPecFile(true);
}

void ConsoleControl::RunPecFile(bool save) {
  const diag::ConsoleModel* model = p_.console.Model();
  // The button state is checked before the dialog opens. LoadPecFile and SavePecFile check it
  // again, so direct calls are guarded too.
  if (model == nullptr || !(save ? model->SavePecAllowed() : model->LoadPecAllowed())) return;
  platform::FileQuestion question;
  question.id = "pec_file";
  question.save = save;
  const std::optional<std::string> path = p_.ui.ChooseFile(question);
  if (!path) return;
  try {
    if (save)
      SavePecFile(*path);
    else
      LoadPecFile(*path);
  } catch (const DriverError& e) {
    // As the toolkit shows the exception of a click.
    p_.log.LogException(save ? kPecSavePlace : kPecLoadPlace);
    p_.ui.ShowMessage(e.what());
  }
}

bool ConsoleControl::SavePecFile(const std::string& path) {
  const diag::ConsoleModel* model = p_.console.Model();
  if (model != nullptr && !model->SavePecAllowed()) return false;
  if (!p_.link.IsOpen()) Raise(kNoConnectionText);
  // The memory starts zeroed, and each byte is overwritten by the reply for its address.
  config::PecMemory memory{};
  for (size_t k = 0; k < memory.size(); ++k) {
    const int address = config::kPecFirstAddress + static_cast<int>(k);
    std::string reply;
    if (!p_.axes.SendWhenIdle(kPecSavePlace, link::kAlphaAxis,
                              link::framed::MemoryByteQuery(static_cast<uint8_t>(address)),
                              &reply) ||
        reply.size() != 1)
      Raise(Format(kPecSaveNoReplyText, address));
    memory[k] = static_cast<uint8_t>(reply[0]);
  }
  config::WritePecFile(path, memory);
  return true;
}

}  // namespace zelt::motion
