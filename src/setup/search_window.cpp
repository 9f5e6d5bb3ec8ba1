/*
 * Shows the port search in a modal window while PortSearchThread tries the ports. Show starts the
 * thread with two callbacks: one shows the port being probed and one copies the result and sets
 * OK. The callbacks arrive through calls_ and run only when the main thread drains that queue,
 * which Idle does during the modal loop and Show does afterwards until the thread has finished.
 * Cancelling from the button, the choice or the close box goes through CancelClicked.
 */
#include "setup/search_window.h"

#include <chrono>
#include <utility>

namespace zelt::link {
namespace {

// Bound of each queue drain while Show waits for the thread's end after the modal loop.
constexpr std::chrono::milliseconds kEndPoll{20};

}  // namespace

SearchWindow::SearchWindow(PortExchange& link, std::vector<std::string> ListPorts,
                           uint8_t firstPort, uint32_t writeTimeoutMs, bool& searchCancelled)
    : searchThread_(link, std::move(ListPorts), firstPort, writeTimeoutMs, calls_),
      searchCancelled_(searchCancelled) {
  // Cleared on construction, so the caller never reads a true flag left over from an earlier
  // search.
  searchCancelled_ = false;
}

// The thread's destructor ends and joins it, running its synchronised calls meanwhile.
SearchWindow::~SearchWindow() = default;

platform::ModalResult SearchWindow::Show(platform::Ui& ui) {
  // A second call returns the stored result without starting the thread again.
  if (started_) return modalResult_;
  started_ = true;
  searchThread_.Start([this] { UpdateComSearched(); }, [this] { CloseForm(); });
  try {
    ui.RunModal(*this);
  } catch (...) {
    CancelClicked();
    while (!searchThread_.Finished()) calls_.RunPending(kEndPoll);
    throw;
  }
  // A view that ended early (a stand-in without answers) must not leave the thread behind.
  if (modalResult_ == platform::ModalResult::None) CancelClicked();
  while (!searchThread_.Finished()) calls_.RunPending(kEndPoll);
  return modalResult_;
}

void SearchWindow::CancelClicked() {
  // Exceptions are swallowed so that this can run inside Show's catch block without replacing the
  // exception there; if Terminate throws, the caption, button state and flag stay unchanged.
  try {
    searchThread_.Terminate();
    cancelCaption_ = kWaitCaption;
    cancelEnabled_ = false;
    searchCancelled_ = true;
  } catch (...) {
  }
}

void SearchWindow::CloseForm() {
  // Runs on the main thread through calls_, after the thread has set its result fields.
  found_ = searchThread_.ControllerFound;
  numCom_ = searchThread_.foundPort;
  modalResult_ = platform::ModalResult::Ok;
}

void SearchWindow::UpdateComSearched() {
  panelInfo_ = kSearchText + std::to_string(searchThread_.portInProbe);
}

std::vector<platform::DialogChoice> SearchWindow::Choices() const {
  return {{"cancel", cancelCaption_, cancelEnabled_}};
}

void SearchWindow::Choose(int index) {
  // The choice does nothing once cancel has been disabled, so cancelling twice does not call
  // Terminate again.
  if (index == 0 && cancelEnabled_) CancelClicked();
}

platform::FormLook SearchWindow::Look() const {
  platform::FormLook look;
  look.id = kDialogId;
  look.caption = kCaption;
  look.clientWidth = kClientWidth;
  look.clientHeight = kClientHeight;
  look.topmost = true;
  return look;
}

std::vector<platform::FormControl> SearchWindow::Controls() const {
  using platform::FormControl;
  using platform::FormControlKind;
  // Builds a control from a (left, top, width, height) array such as kPanelInfo.
  const auto at = [](FormControlKind kind, const char* name, const int(&box)[4]) {
    FormControl c;
    c.kind = kind;
    c.name = name;
    c.x = box[0];
    c.y = box[1];
    c.width = box[2];
    c.height = box[3];
    return c;
  };
  FormControl panel = at(FormControlKind::Panel, "Panel_Info", kPanelInfo);
  panel.caption = panelInfo_;
  // The button sits in the frame: the frame first, so that the button is drawn over it.
  FormControl frame = at(FormControlKind::Panel, "PanelCadre", kButtonFrame);
  FormControl cancel = at(FormControlKind::Button, "Button_Cancel", kButtonCancel);
  cancel.caption = cancelCaption_;
  cancel.enabled = cancelEnabled_;
  cancel.cancelButton = true;
  return {panel, frame, cancel};
}

void SearchWindow::ButtonClicked(const std::string& name) {
  if (name == "Button_Cancel" && cancelEnabled_) CancelClicked();
}

// Runs queued thread calls for up to maxWaitMs, so progress and the end handler take effect only
// while the view calls Idle.
void SearchWindow::Idle(uint32_t maxWaitMs) {
  calls_.RunPending(std::chrono::milliseconds(maxWaitMs));
}

}  // namespace zelt::link
