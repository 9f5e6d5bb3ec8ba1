// SearchWindow, the search window, as a model: while it is shown modally its
// PortSearchThread tries the ports, InfoText shows the port being tried, and Button_Cancel
// ("&Annuler") asks the thread to end. The thread's end closes the window with the result.
// A view (platform::Ui::RunModal) renders it and calls Idle, which runs the thread's
// synchronised calls.
//
// Threads: the model is single-threaded: every member runs on the main thread, the thread's
// calls included (they arrive through Idle). The window never ends while its thread runs: the
// close box acts as Button_Cancel, and Show (or the destructor) waits for the thread's end
// after the modal loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/port_exchange.h"
#include "link/port_search.h"
#include "link/synchronised_calls.h"
#include "platform/form.h"
#include "platform/ui.h"

namespace zelt::link {

class SearchWindow final : public platform::FormDialog {
 public:
  static constexpr const char* kDialogId = "port_search";
  static constexpr const char* kCaption = "Recherche de ZELT";
  static constexpr const char* kSearchText = "Recherche ZELT32 sur COM ";
  static constexpr const char* kCancelCaption = "&Annuler";
  static constexpr const char* kWaitCaption = "Patientez....";
  // Layout in pixels: client area; InfoText and Button_Cancel as (left, top, width, height).
  static constexpr int kClientWidth = 277;
  static constexpr int kClientHeight = 111;
  static constexpr int kPanelInfo[4] = {16, 16, 257, 33};
  static constexpr int kButtonCancel[4] = {104, 72, 75, 25};
  static constexpr int kButtonFrame[4] = {99, 68, 85, 32};

  // `ListPorts`: decimal COM numbers as ListComPorts gives them; `firstPort` is tried before
  // them. Clears `searchCancelled`, which CancelClicked sets; the caller reads it after
  // the window has closed.
  SearchWindow(PortExchange& link, std::vector<std::string> ListPorts, uint8_t firstPort,
               uint32_t writeTimeoutMs, bool& searchCancelled);
  ~SearchWindow() override;

  // Starts the thread, then shows the window modally through `ui`; returns when the window has
  // closed and the thread has ended. Once only.
  platform::ModalResult Show(platform::Ui& ui);

  // The result, copied from the thread when it ends.
  bool ControllerFound() const { return found_; }
  uint8_t NumCom() const { return numCom_; }

  const std::string& InfoText() const { return panelInfo_; }
  const std::string& CancelCaption() const { return cancelCaption_; }
  bool CancelEnabled() const { return cancelEnabled_; }

  // The cancel button: asks the thread to end, shows kWaitCaption on the disabled button and
  // sets searchCancelled.
  void CancelClicked();
  // The thread's end handler: copies its result and closes the window with OK.
  void CloseForm();
  // Shows the thread's portInProbe in InfoText.
  void UpdateComSearched();

  // platform::ModalDialog
  std::string DialogId() const override { return kDialogId; }
  std::string Caption() const override { return kCaption; }
  std::string Prompt() const override { return panelInfo_; }
  std::vector<platform::DialogChoice> Choices() const override;
  int DefaultChoice() const override { return -1; }
  void Choose(int index) override;
  void CloseBox() override { CancelClicked(); }
  platform::ModalResult Result() const override { return modalResult_; }
  void Idle(uint32_t maxWaitMs) override;

  // platform::FormModel: always on top, centred; InfoText, the lowered frame PanelCadre and
  // Button_Cancel in it.
  platform::FormLook Look() const override;
  std::vector<platform::FormControl> Controls() const override;
  void ButtonClicked(const std::string& name) override;

 private:
  SynchronisedCalls calls_;  // before the thread, which uses it until it is joined
  PortSearchThread searchThread_;
  bool& searchCancelled_;
  bool started_ = false;
  bool found_ = false;
  uint8_t numCom_ = 0;
  std::string panelInfo_ = kSearchText;
  std::string cancelCaption_ = kCancelCaption;
  bool cancelEnabled_ = true;
  platform::ModalResult modalResult_ = platform::ModalResult::None;
};

}  // namespace zelt::link
