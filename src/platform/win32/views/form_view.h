// The window of a FormModel: one child window per FormControl at the model's positions, the
// user's acts forwarded to the model as its events, and after each event (and each Sync) the
// model's table read again and only what changed redrawn. Changes the view makes itself never
// come back to the model as events. No rule of a model lives here.
//
// Windows per control kind: Page = a tab of one tab control (placed at the Page's rectangle;
// as many rows of tabs as their captions need, drawn as buttons when the look asks)
// and a panel over the tab's display area holding the page's controls; Group = a panel with a
// group box frame; Panel = a panel with a sunken frame and its caption centred; Label = STATIC
// (bold, italic and coloured texts; widened to its text when it is a single line); Edit and
// NumberEdit = EDIT (ES_AUTOHSCROLL, EM_LIMITTEXT, coloured background); ComboBox =
// CBS_DROPDOWNLIST, or CBS_DROPDOWN when maxLength > 0; CheckBox = BS_AUTOCHECKBOX; RadioGroup =
// a group box frame with BS_AUTORADIOBUTTON items in `columns` columns; SpinEdit = EDIT with an
// up-down buddy; Image = an owner-drawn STATIC painted by DrawPicture; Button = BUTTON, the
// default one BS_DEFPUSHBUTTON. Tool tips from `hint`.
//
// Events: EN_CHANGE -> TextTyped; losing the focus to another control of the form -> FocusLeft
// (focus taken by a message box or another program is not a leave); BN_CLICKED -> CheckSet,
// ItemSelected (radio) or ButtonClicked; CBN_SELCHANGE -> ItemSelected; CBN_EDITCHANGE ->
// TextTyped; a spin edit's arrows, or a typed whole number within its bounds, -> SpinSet (a
// typed value out of bounds goes to the model when the focus leaves, which holds it);
// TCN_SELCHANGE -> PageSelected; Enter -> the visible enabled default button, Escape -> the
// cancel button (when the message loop runs IsDialogMessage).
//
// Threads: the host's main thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/form.h"
#include "platform/win32/views/view_kit.h"

namespace zelt::platform::views {

class FormView final : private PanelHooks {
 public:
  // Creates the window hidden. `owner`: the window it stays above (may be null). A modal
  // form's window is always on top, so that nothing hides the window its owner waits for.
  FormView(FormModel& model, HWND owner, bool modal);
  ~FormView();
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  HWND Window() const { return window_; }
  // The model it draws (for tests that find a form by its window).
  FormModel& Model() const { return model_; }

  // Reads the model again and updates what changed.
  void Sync();
  // Shows the window (centred when the look asks) and paints it.
  void Show(bool activate);

  // The close box; the view itself neither hides nor destroys the window.
  std::function<void()> onCloseBox;

  // Every view that exists, oldest first (the Ui brings them up to date before a message box,
  // so a model's state during the box, such as a refused field's colour, is on the screen).
  static const std::vector<FormView*>& Live();

 private:
  struct Item;

  bool Forwarded(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PanelLook(HWND panel, Look& look) override;

  void Build(const std::vector<FormControl>& controls);
  void Create(Item& item);
  HWND ParentOf(const Item& item) const;
  void Place(Item& item);
  void Apply(Item& item, const FormControl& next, bool first);
  void ApplyLook(const FormLook& look);
  void ApplyPage(const std::string& page);
  void SetHint(Item& item, const std::string& hint);

  void Command(HWND control, int code);
  void Notify(const NMHDR& header, LRESULT& result);
  void KilledFocus(HWND control, HWND next);
  LRESULT ControlColor(HWND control, HDC dc, bool edit);
  void Event(const std::function<void()>& call);
  Item* ItemOf(HWND window) const;
  static LRESULT CALLBACK EditSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data) noexcept;

  FormModel& model_;
  KitUse kit_;
  HWND owner_ = nullptr;
  bool modal_ = false;
  HWND window_ = nullptr;
  HWND tabs_ = nullptr;
  HWND tips_ = nullptr;
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window went inactive
  FormLook look_;
  std::string formId_;
  std::string page_;
  std::vector<std::unique_ptr<Item>> items_;
  std::unordered_map<std::string, Item*> byName_;
  std::unordered_map<HWND, Item*> byWindow_;
  std::vector<Item*> pages_;  // in tab order
  int nextId_ = 0;
  bool syncing_ = false;  // the view changes its windows: their notifications are not acts
};

}  // namespace zelt::platform::views
