/*
 * Shows a FormModel as a top-level window of native controls and turns the user's acts into model
 * calls. Build makes one Item per model control, parents first, and maps every window it makes to
 * its Item, so messages the panels pass to Forwarded reach Command, Notify or KilledFocus by
 * handle. Those call the model inside Event, which shows a thrown std::exception in a message box
 * and then runs Sync. Sync updates each Item in place through Apply while the model's table keeps
 * the same names, kinds and parents, and rebuilds every window otherwise. The syncing_ flag is set
 * while the view changes its own windows, so the notifications this raises never reach the model.
 */
#include "platform/win32/views/form_view.h"

#include <commctrl.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>

#include "platform/win32/callback_guard.h"
#include "platform/win32/views/pictures.h"
#include "platform/win32/wide_text.h"

namespace zelt::platform::views {

// One model control and the windows made for it; items are held by unique_ptr, so the pointers in
// byName_, byWindow_, pages_ and the name properties stay valid until Build clears them.
struct FormView::Item {
  FormControl shown;      // the model's control as the windows show it
  HWND window = nullptr;  // the control; a panel for a Page, Group, Panel or RadioGroup
  HWND frame = nullptr;   // the group box of a Group or RadioGroup
  HWND updown = nullptr;  // a spin edit's arrows
  // A RadioGroup's buttons, made by Apply inside the panel, each tagged with its 1-based index in
  // kRadioItemProperty.
  std::vector<HWND> radios;
  // Position among pages_ and among the tab control's items; -1 for any other kind.
  int pageIndex = -1;
  // Set by Create before any window is made, so Build's parent-first passes create each item once
  // even when its windows fail.
  bool created = false;
  bool refreshText = false;  // a spin edit's typing ended: show the model's value again
};

namespace {

// Ids count up from here for every item and every radio button, restarting at each Build.
constexpr int kFirstControlId = 1000;
// Width in pixels taken from a spin edit's rectangle for its arrows.
constexpr int kUpDownWidth = 17;

// Views whose window was made, in creation order; each leaves in its destructor.
std::vector<FormView*>& LiveViews() {
  static std::vector<FormView*> views;
  return views;
}

// Room for the terminator, then cut to what was copied, so a failed read gives an empty string.
std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// Equal text is left alone, which spares the EN_CHANGE an edit sends for every SetWindowText, and
// the repaint.
void SetTextIfDifferent(HWND window, const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  if (WindowText(window) != text) SetWindowTextW(window, text.c_str());
}

// from_chars takes no leading '+', so one is skipped first: "+12" and "-3" give 12 and -3, while
// "", "+", "12a", " 12" and values beyond int give nothing.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// Kinds whose window is a panel that other controls can be placed in.
bool IsContainer(FormControlKind kind) {
  return kind == FormControlKind::Page || kind == FormControlKind::Group ||
         kind == FormControlKind::Panel || kind == FormControlKind::RadioGroup;
}

HFONT FontOf(const FormControl& control) {
  return DialogFont(control.bold, control.italic, control.fontHeight);
}

// Measured on the screen's DC with the font selected, and the old font put back before the DC is
// released.
int FontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

// Width of the text on one line in this font, without wrapping.
int TextWidth(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT area{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return area.right - area.left;
}

// A label of one line grows to its text, as far as its parent's client area allows.
bool SingleLine(const FormControl& label) {
  // Below two lines of its font less 2 pixels: with a 13-pixel font the limit is 24, so a label 23
  // high is one line and one 24 high wraps.
  return label.height < 2 * FontHeight(FontOf(label)) - 2;
}

// A captioned popup with a close box and no sizing border; child windows are clipped from its
// painting.
DWORD WindowStyle() {
  return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

// A modal form is always topmost, whatever the look says.
DWORD WindowExStyle(const FormLook& look, bool modal) {
  DWORD style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  if (look.toolWindow) style |= WS_EX_TOOLWINDOW;
  if (look.topmost || modal) style |= WS_EX_TOPMOST;
  return style;
}

// Outer size for a client area of at least 1×1: a client width of 0 is taken as 1 before the
// caption and frame are added.
SIZE FrameSize(const FormLook& look, bool modal) {
  RECT frame{0, 0, std::max(look.clientWidth, 1), std::max(look.clientHeight, 1)};
  AdjustWindowRectEx(&frame, WindowStyle(), FALSE, WindowExStyle(look, modal));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

const std::vector<FormView*>& FormView::Live() {
  return LiveViews();
}

// Creates the form window with this view as the panel's hooks, then its tool tip window, then the
// controls and the active page.
FormView::FormView(FormModel& model, HWND owner, bool modal)
    : model_(model), owner_(owner), modal_(modal) {
  look_ = model_.Look();
  formId_ = look_.id;
  const SIZE size = FrameSize(look_, modal_);
  window_ = CreateWindowExW(WindowExStyle(look_, modal_), PanelClass(), Wide(look_.caption).c_str(),
                            WindowStyle(), CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, owner_,
                            nullptr, OwnModule(), static_cast<PanelHooks*>(this));
  // On failure window_ stays null, the view is not listed, and Show and Sync do nothing.
  if (window_ == nullptr) return;
  // The property points into this view, so it must be removed before the view goes.
  SetPropW(window_, kFormIdProperty, reinterpret_cast<HANDLE>(&formId_));
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                          0, 0, window_, nullptr, OwnModule(), nullptr);
  LiveViews().push_back(this);
  // Creating controls sends notifications such as EN_CHANGE; with syncing_ set, Command, Notify
  // and KilledFocus drop them instead of calling the model.
  syncing_ = true;
  Build(model_.Controls());
  ApplyPage(model_.ActivePage());
  syncing_ = false;
}

FormView::~FormView() {
  auto& live = LiveViews();
  // Removed from the live list even when the window was never made.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (window_ != nullptr) {
    RemovePropW(window_, kFormIdProperty);
    // Property and user data are cleared before DestroyWindow, which still sends the window
    // messages while it goes.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);  // its children and the tool tips it owns with it
  }
}

void FormView::Show(bool activate) {
  if (window_ == nullptr) return;
  // Centring is worked out afresh at each Show, from the current look's size.
  if (look_.centred) {
    const SIZE size = FrameSize(look_, modal_);
    const RECT r = CentredOnScreen(size.cx, size.cy);
    SetWindowPos(window_, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetForegroundWindow(window_);
  UpdateWindow(window_);
}

void FormView::Sync() {
  // Re-entry is refused: a Sync started while another Sync or the constructor's build runs does
  // nothing.
  if (window_ == nullptr || syncing_) return;
  syncing_ = true;
  ApplyLook(model_.Look());
  std::vector<FormControl> controls = model_.Controls();
  // Same table means the same count and, row by row, the same name, kind and parent; then each
  // item is updated in place, while a control added, removed, renamed, reparented or moved in
  // order rebuilds all windows.
  bool sameTable = controls.size() == items_.size();
  for (size_t i = 0; sameTable && i < controls.size(); ++i)
    sameTable = controls[i].name == items_[i]->shown.name &&
                controls[i].kind == items_[i]->shown.kind &&
                controls[i].parent == items_[i]->shown.parent;
  if (sameTable) {
    for (size_t i = 0; i < controls.size(); ++i) Apply(*items_[i], controls[i], false);
  } else {
    Build(controls);
  }
  // After the items, so pages made by a rebuild exist to be shown.
  ApplyPage(model_.ActivePage());
  syncing_ = false;
}

// ----- building

void FormView::Build(const std::vector<FormControl>& controls) {
  // Children go with their panels; destroying a window twice is harmless.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->window != nullptr && IsWindow((*it)->window)) DestroyWindow((*it)->window);
  // The tab control is a child of the form and belongs to no item, so it is destroyed on its own.
  if (tabs_ != nullptr) DestroyWindow(tabs_);
  tabs_ = nullptr;
  items_.clear();
  byName_.clear();
  byWindow_.clear();
  pages_.clear();
  page_.clear();
  nextId_ = kFirstControlId;

  for (const FormControl& control : controls) {
    auto item = std::make_unique<Item>();
    item->shown = control;
    // With duplicate names the later item wins here, and children naming that parent go into it.
    byName_[control.name] = item.get();
    items_.push_back(std::move(item));
  }
  // Parents before their children, whatever the table's order.
  bool progress = true;
  // Each pass creates every item whose parent is created, itself, unnamed or unknown, and passes
  // repeat while one created something: rows C (in B), B (in A), A take three passes making A,
  // then B, then C, and a fourth finds nothing.
  while (progress) {
    progress = false;
    for (auto& item : items_) {
      if (item->created) continue;
      auto parent = byName_.find(item->shown.parent);
      const bool parentReady = item->shown.parent.empty() || parent == byName_.end() ||
                               parent->second->created || parent->second == item.get();
      if (!parentReady) continue;
      Create(*item);
      progress = true;
    }
  }
  for (auto& item : items_)
    if (!item->created) Create(*item);  // a cycle of parents: placed in the form
  // A later row is drawn over an earlier one it overlaps (a button in a frame drawn before it),
  // while a new child window goes below its siblings: so the frames and groups go below the
  // plain controls, a later one above an earlier one, and the page control below everything.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const FormControlKind kind = (*it)->shown.kind;
    if ((*it)->window != nullptr &&
        (kind == FormControlKind::Group || kind == FormControlKind::Panel ||
         kind == FormControlKind::RadioGroup))
      SetWindowPos((*it)->window, HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // A group box frame goes below everything its group holds, inner groups included.
  for (auto& item : items_)
    if (item->frame != nullptr)
      SetWindowPos(item->frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The tab control goes last, so it lies below every control and frame of the form.
  if (tabs_ != nullptr)
    SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The form window stands in when the parent is unknown, the item itself, not yet created, not a
// container or without a window: a label naming a Button as its parent goes into the form.
HWND FormView::ParentOf(const Item& item) const {
  auto parent = byName_.find(item.shown.parent);
  if (parent == byName_.end() || parent->second == &item || !parent->second->created ||
      !IsContainer(parent->second->shown.kind) || parent->second->window == nullptr)
    return window_;
  return parent->second->window;
}

void FormView::Create(Item& item) {
  item.created = true;
  const FormControl c = item.shown;  // a copy: the items of lists are filled by Apply below
  HWND parent = ParentOf(item);
  // One id for all windows of this item: the edit and its arrows, or the panel and its group box,
  // share it.
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++));
  const DWORD visible = c.visible ? WS_VISIBLE : 0;
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS | visible;
  // Every window it makes is entered in byWindow_, tagged with a pointer to the item's name and
  // given the control's font.
  auto make = [&](DWORD exStyle, const wchar_t* cls, const std::wstring& text, DWORD style, int x,
                  int y, int w, int h, HWND in, void* param = nullptr) {
    HWND made =
        CreateWindowExW(exStyle, cls, text.c_str(), style, x, y, w, h, in, id, OwnModule(), param);
    if (made != nullptr) {
      byWindow_[made] = &item;
      SetPropW(made, kControlNameProperty, reinterpret_cast<HANDLE>(&item.shown.name));
      SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(c)), FALSE);
    }
    return made;
  };
  auto* hooks = static_cast<PanelHooks*>(this);

  switch (c.kind) {
    case FormControlKind::Page: {
      // Pages share one tab control made with the first page; each page's panel is a child of the
      // form, whatever parent the row names.
      if (tabs_ == nullptr) {
        // Tabs that do not fit in one row take more rows: none hides behind scroll arrows.
        const DWORD tabStyle = TCS_MULTILINE | (look_.buttonTabs ? TCS_BUTTONS : 0);
        tabs_ = CreateWindowExW(
            0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | tabStyle,
            c.x, c.y, c.width, c.height, window_, nullptr, OwnModule(), nullptr);
        SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      // Pages take tab positions in table order, the same index as in pages_.
      item.pageIndex = static_cast<int>(pages_.size());
      pages_.push_back(&item);
      std::wstring caption = Wide(c.caption);
      TCITEMW tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = caption.data();
      SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(item.pageIndex),
                   reinterpret_cast<LPARAM>(&tab));
      // Made without WS_VISIBLE and 1×1; Place sizes it and ApplyPage shows the active one.
      item.window = make(WS_EX_CONTROLPARENT, PanelClass(), L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                         1, 1, window_, hooks);
      // Every page sets the tab control to its own rectangle, so the last page's rectangle is the
      // one that stays.
      for (Item* page : pages_) Place(*page);  // a new tab row moves every page's display area
      if (c.enabled == false) EnableWindow(item.window, FALSE);
      // Returns before the common end, so a page gets no hint.
      return;
    }
    case FormControlKind::Group:
    case FormControlKind::RadioGroup:
      // The panel holds the group's children, so their coordinates count from the group's corner;
      // the group box fills the panel at 0,0.
      item.window = make(WS_EX_CONTROLPARENT, PanelClass(), L"", child, c.x, c.y, c.width, c.height,
                         parent, hooks);
      item.frame =
          make(0, L"BUTTON", Wide(c.caption), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX,
               0, 0, c.width, c.height, item.window);
      if (c.kind == FormControlKind::RadioGroup) {
        // Emptied so Apply with first set sees every item as new and makes the buttons.
        item.shown.items.clear();  // made by Apply
        item.shown.itemIndex = -1;
        Apply(item, c, true);
      }
      break;
    case FormControlKind::Panel:
      item.window = make(WS_EX_CONTROLPARENT, PanelClass(), L"", child, c.x, c.y, c.width, c.height,
                         parent, hooks);
      break;
    case FormControlKind::Label: {
      // One-line labels do not wrap; Place widens them to their text instead.
      const DWORD align = SingleLine(c) ? SS_LEFTNOWORDWRAP : SS_LEFT;
      item.window =
          make(0, L"STATIC", Wide(c.caption), child | align, c.x, c.y, c.width, c.height, parent);
      Place(item);
      break;
    }
    case FormControlKind::Edit:
    case FormControlKind::NumberEdit:
      item.window = make(WS_EX_CLIENTEDGE, L"EDIT", Wide(c.text),
                         child | WS_TABSTOP | ES_AUTOHSCROLL, c.x, c.y, c.width, c.height, parent);
      // A zero or negative maxLength leaves the edit's default limit.
      if (c.maxLength > 0) SendMessageW(item.window, EM_LIMITTEXT, c.maxLength, 0);
      // Subclassed to hear WM_KILLFOCUS, which reaches KilledFocus.
      SetWindowSubclass(item.window, &FormView::EditSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    case FormControlKind::ComboBox: {
      // A positive maxLength makes the box editable with that limit; otherwise it is a list to
      // pick from.
      const DWORD kind = c.maxLength > 0 ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST;
      // Drop-down room for one to ten rows: three items in a 13-pixel font with height 21 give 21
      // + 39 + 8 = 68; no items still give one row, and 25 give ten and a scroll bar.
      const int rows = std::clamp(static_cast<int>(c.items.size()), 1, 10);
      item.window = make(0, L"COMBOBOX", L"", child | WS_TABSTOP | WS_VSCROLL | kind, c.x, c.y,
                         c.width, c.height + rows * FontHeight(FontOf(c)) + 8, parent);
      if (c.maxLength > 0) SendMessageW(item.window, CB_LIMITTEXT, c.maxLength, 0);
      // Emptied so Apply fills the list from c and sets the selection from -1.
      item.shown.items.clear();
      item.shown.itemIndex = -1;
      Apply(item, c, true);
      break;
    }
    case FormControlKind::CheckBox:
      // A check box two lines high wraps its caption, as a tall label does.
      item.window = make(0, L"BUTTON", Wide(c.caption),
                         child | WS_TABSTOP | BS_AUTOCHECKBOX | (SingleLine(c) ? 0 : BS_MULTILINE),
                         c.x, c.y, c.width, c.height, parent);
      SendMessageW(item.window, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case FormControlKind::SpinEdit:
      // Made at full width; Place then cuts kUpDownWidth off for the arrows.
      item.window = make(WS_EX_CLIENTEDGE, L"EDIT", std::to_wstring(c.value),
                         child | WS_TABSTOP | ES_AUTOHSCROLL, c.x, c.y, c.width, c.height, parent);
      SetWindowSubclass(item.window, &FormView::EditSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
      // No alignment flag: the arrows keep the place Place gives them, the right end of the
      // control's rectangle (aligned arrows overlap the edit and fall short of that end).
      item.updown = make(0, UPDOWN_CLASSW, L"", child | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0,
                         kUpDownWidth, c.height, parent);
      SendMessageW(item.updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item.window), 0);
      // wParam is the low end, lParam the high end.
      SendMessageW(item.updown, UDM_SETRANGE32, c.min, c.max);
      SendMessageW(item.updown, UDM_SETPOS32, 0, c.value);
      Place(item);
      break;
    case FormControlKind::Image:
      // Owner-drawn: its painting comes back as WM_DRAWITEM to Forwarded.
      item.window =
          make(0, L"STATIC", L"", child | SS_OWNERDRAW, c.x, c.y, c.width, c.height, parent);
      break;
    case FormControlKind::Button: {
      const DWORD kind = c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      item.window = make(0, L"BUTTON", Wide(c.caption), child | WS_TABSTOP | kind, c.x, c.y,
                         c.width, c.height, parent);
      break;
    }
  }
  // A new child goes below its older siblings: the group box frame must stay below them all.
  auto parentItem = byName_.find(c.parent);
  if (parentItem != byName_.end() && parentItem->second->frame != nullptr)
    SetWindowPos(parentItem->second->frame, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Disabling at creation covers the arrows too; radio buttons are disabled as Apply makes them.
  if (item.window != nullptr && !c.enabled) {
    EnableWindow(item.window, FALSE);
    if (item.updown != nullptr) EnableWindow(item.updown, FALSE);
  }
  SetHint(item, c.hint);
}

void FormView::Place(Item& item) {
  const FormControl& c = item.shown;
  if (item.window == nullptr) return;
  // A page sets the tab control to the page's rectangle and puts its panel on top, over the
  // display area that TCM_ADJUSTRECT with FALSE works out from that rectangle.
  if (c.kind == FormControlKind::Page) {
    if (tabs_ == nullptr) return;
    RECT area{0, 0, c.width, c.height};
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    SetWindowPos(tabs_, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(item.window, HWND_TOP, c.x + area.left, c.y + area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
    return;
  }
  int width = c.width;
  // Only a single-line label changes width, and its model width is the least it gets.
  if (c.kind == FormControlKind::Label && SingleLine(c)) {
    // As far as its text needs, but neither beyond its parent nor over a control on its right.
    RECT parentArea;
    GetClientRect(GetParent(item.window), &parentArea);
    int limit = parentArea.right;
    for (const auto& other : items_) {
      const FormControl& o = other->shown;
      // Neighbours are rows with the same parent name, pages excluded, that overlap vertically and
      // start at or right of this label's right edge.
      if (other.get() == &item || o.parent != c.parent || o.kind == FormControlKind::Page) continue;
      const bool beside = o.y < c.y + c.height && c.y < o.y + o.height;
      if (beside && o.x >= c.x + c.width) limit = std::min(limit, o.x);
    }
    // Example: x 10, width 50, text 120 wide and a neighbour at x 100 give limit 100 and width
    // max(50, min(120, 90)) = 90.
    width = std::max(c.width, std::min<int>(TextWidth(FontOf(c), Wide(c.caption)), limit - c.x));
  }
  if (c.kind == FormControlKind::SpinEdit) {
    // The arrows sit at the right end of the edit's rectangle.
    SetWindowPos(item.window, nullptr, c.x, c.y, c.width - kUpDownWidth, c.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (item.updown != nullptr)
      SetWindowPos(item.updown, nullptr, c.x + c.width - kUpDownWidth, c.y, kUpDownWidth, c.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  int height = c.height;
  if (c.kind == FormControlKind::ComboBox) {
    // Same drop-down height as at creation, so a changed item count resizes the list.
    const int rows = std::clamp(static_cast<int>(c.items.size()), 1, 10);
    height += rows * FontHeight(FontOf(c)) + 8;
  }
  SetWindowPos(item.window, nullptr, c.x, c.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (item.frame != nullptr)
    SetWindowPos(item.frame, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormView::SetHint(Item& item, const std::string& hint) {
  // Each window of the item, arrows and radio buttons included, loses its old tool; a new one is
  // added only for a non-empty hint, so an empty hint removes the tip.
  if (tips_ == nullptr) return;
  std::vector<HWND> windows{item.window};
  if (item.updown != nullptr) windows.push_back(item.updown);
  windows.insert(windows.end(), item.radios.begin(), item.radios.end());
  std::wstring text = Wide(hint);
  for (HWND window : windows) {
    if (window == nullptr) continue;
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is the window itself, and the tip watches its mouse messages without help from the
    // parent.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(window);
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = text.data();
    SendMessageW(tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!text.empty()) SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// ----- bringing the windows up to date

void FormView::ApplyLook(const FormLook& look) {
  // Each change is compared with look_ and applied, and look_ is replaced at the end; centring is
  // left to Show.
  if (look.caption != look_.caption) SetWindowTextW(window_, Wide(look.caption).c_str());
  if (look.clientWidth != look_.clientWidth || look.clientHeight != look_.clientHeight) {
    const SIZE size = FrameSize(look, modal_);
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A modal form stays topmost, so only modeless forms follow the look.
  if (look.topmost != look_.topmost && !modal_)
    SetWindowPos(window_, look.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  look_ = look;
}

void FormView::Apply(Item& item, const FormControl& next, bool first) {
  // first is set only from Create, which already set the font, enabling, hint and position, so
  // then only captions, texts, items, selections and visibility are applied; an item without a
  // window just takes next.
  FormControl& was = item.shown;
  const FormControlKind kind = next.kind;
  HWND window = item.window;
  if (window == nullptr) {
    was = next;
    return;
  }
  const bool fontChanged = first || next.bold != was.bold || next.italic != was.italic ||
                           next.fontHeight != was.fontHeight;
  const bool moved =
      next.x != was.x || next.y != was.y || next.width != was.width || next.height != was.height;
  // Fonts are resent with redraw set to every window of the item.
  if (!first && fontChanged) {
    const auto font = reinterpret_cast<WPARAM>(FontOf(next));
    SendMessageW(window, WM_SETFONT, font, TRUE);
    if (item.frame != nullptr) SendMessageW(item.frame, WM_SETFONT, font, TRUE);
    for (HWND radio : item.radios) SendMessageW(radio, WM_SETFONT, font, TRUE);
  }

  // Captions.
  if (first || next.caption != was.caption) {
    switch (kind) {
      case FormControlKind::Page: {
        std::wstring caption = Wide(next.caption);
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = caption.data();
        SendMessageW(tabs_, TCM_SETITEMW, static_cast<WPARAM>(item.pageIndex),
                     reinterpret_cast<LPARAM>(&tab));
        break;
      }
      case FormControlKind::Group:
      case FormControlKind::RadioGroup:
        if (item.frame != nullptr) SetTextIfDifferent(item.frame, next.caption);
        break;
      case FormControlKind::Panel:
        // A panel draws its caption itself from PanelLook, so a repaint shows the new one.
        InvalidateRect(window, nullptr, TRUE);
        break;
      case FormControlKind::Label:
      case FormControlKind::CheckBox:
      case FormControlKind::Button:
        SetTextIfDifferent(window, next.caption);
        break;
      default:
        break;
    }
  }

  // Texts the user edits: the model's text wins whenever the window shows another one.
  if (kind == FormControlKind::Edit || kind == FormControlKind::NumberEdit ||
      (kind == FormControlKind::ComboBox && next.maxLength > 0 && next.itemIndex < 0)) {
    SetTextIfDifferent(window, next.text);
  }
  if ((kind == FormControlKind::Edit || kind == FormControlKind::NumberEdit) &&
      next.maxLength != was.maxLength)
    SendMessageW(window, EM_LIMITTEXT, next.maxLength, 0);

  // Items and selection.
  if (kind == FormControlKind::ComboBox) {
    if (next.items != was.items) {
      SendMessageW(window, CB_RESETCONTENT, 0, 0);
      for (const std::string& entry : next.items)
        SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
      // -2 is unequal to next.itemIndex whenever that is -1 or a list index, so the selection is
      // set again on the refilled list.
      was.itemIndex = -2;
    }
    if (next.itemIndex != was.itemIndex) {
      SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(next.itemIndex), 0);
      // Selecting -1 clears an editable box's text, so the model's text is put back.
      if (next.itemIndex < 0 && next.maxLength > 0) SetTextIfDifferent(window, next.text);
    }
  }
  if (kind == FormControlKind::RadioGroup) {
    if (next.items != was.items || next.columns != was.columns || moved || fontChanged) {
      for (HWND radio : item.radios) {
        byWindow_.erase(radio);
        DestroyWindow(radio);
      }
      item.radios.clear();
      const int count = static_cast<int>(next.items.size());
      const int columns = std::max(next.columns, 1);
      // Layout example: five items in two columns, width 210, height 100 and a 13-pixel font give
      // three per column, buttons 100 wide, inner 82, buttons 27 high and a top margin of 14; item
      // 3 sits at 108,14 and item 2 at 8,68.
      const int perColumn = std::max((count + columns - 1) / columns, 1);
      const int buttonWidth = (next.width - 10) / columns;
      const int lineHeight = FontHeight(FontOf(next));
      const int inner = next.height - lineHeight - 5;
      const int buttonHeight = std::max(inner / perColumn, 1);
      const int topMargin = lineHeight + 1 + (inner % perColumn) / 2;
      for (int i = 0; i < count; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON;
        // The first button starts the group and is its only tab stop; arrow keys move among the
        // rest.
        if (i == 0) style |= WS_GROUP | WS_TABSTOP;
        HWND radio = CreateWindowExW(
            0, L"BUTTON", Wide(next.items[static_cast<size_t>(i)]).c_str(), style,
            (i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
            buttonWidth, buttonHeight, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)), OwnModule(), nullptr);
        if (radio == nullptr) continue;
        byWindow_[radio] = &item;
        SetPropW(radio, kControlNameProperty, reinterpret_cast<HANDLE>(&item.shown.name));
        // Stored as index + 1, so a window without the property reads 0 and Command's -1 rejects
        // it.
        SetPropW(radio, kRadioItemProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(i + 1)));
        SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(next)), FALSE);
        if (!next.enabled) EnableWindow(radio, FALSE);
        item.radios.push_back(radio);
      }
      // The new buttons are siblings of the frame inside the panel; the frame goes back below
      // them.
      if (item.frame != nullptr)
        SetWindowPos(item.frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      was.itemIndex = -2;
      if (!first) SetHint(item, next.hint);
    }
    if (next.itemIndex != was.itemIndex)
      for (size_t i = 0; i < item.radios.size(); ++i)
        SendMessageW(item.radios[i], BM_SETCHECK,
                     static_cast<int>(i) == next.itemIndex ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  if (kind == FormControlKind::CheckBox) {
    // Compared with the window rather than with the last model state, so a click the model kept or
    // undid is shown as the model has it.
    const bool shownChecked = SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (shownChecked != next.checked)
      SendMessageW(window, BM_SETCHECK, next.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  if (kind == FormControlKind::SpinEdit && item.updown != nullptr) {
    if (next.min != was.min || next.max != was.max)
      SendMessageW(item.updown, UDM_SETRANGE32, next.min, next.max);
    // refreshText forces the text back even with the value unchanged: "abc" typed over 5 becomes
    // "5" again after focus leaves.
    if (next.value != was.value || item.refreshText) {
      SendMessageW(item.updown, UDM_SETPOS32, 0, next.value);
      SetTextIfDifferent(window, std::to_string(next.value));
      item.refreshText = false;
    }
  }
  if (kind == FormControlKind::Button && next.defaultButton != was.defaultButton)
    SendMessageW(window, BM_SETSTYLE, next.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);

  if (!first && next.enabled != was.enabled) {
    EnableWindow(window, next.enabled ? TRUE : FALSE);
    if (item.updown != nullptr) EnableWindow(item.updown, next.enabled ? TRUE : FALSE);
    for (HWND radio : item.radios) EnableWindow(radio, next.enabled ? TRUE : FALSE);
  }
  if (!first && next.hint != was.hint) SetHint(item, next.hint);
  const bool repaint = next.textColor != was.textColor || next.background != was.background ||
                       next.picture != was.picture;
  const bool wasVisible = was.visible;
  // Old visibility and caption are kept before was takes next, since Place reads item.shown and
  // must see the new values.
  const std::string caption = was.caption;
  was = next;
  if (!first && (moved || (kind == FormControlKind::Label && next.caption != caption))) Place(item);
  // Pages are shown and hidden only by ApplyPage.
  if (kind != FormControlKind::Page && (first || next.visible != wasVisible)) {
    ShowWindow(window, next.visible ? SW_SHOWNA : SW_HIDE);
    if (item.updown != nullptr) ShowWindow(item.updown, next.visible ? SW_SHOWNA : SW_HIDE);
  }
  if (repaint && !first) {
    InvalidateRect(window, nullptr, TRUE);
    if (item.frame != nullptr) InvalidateRect(item.frame, nullptr, TRUE);
    for (HWND radio : item.radios) InvalidateRect(radio, nullptr, TRUE);
  }
}

void FormView::ApplyPage(const std::string& page) {
  if (pages_.empty()) return;
  // The page of that name is shown, the last one if names repeat; for an unknown name the tab
  // control's current tab stays, or the first page when it reports none.
  Item* active = nullptr;
  for (Item* candidate : pages_)
    if (candidate->shown.name == page) active = candidate;
  if (active == nullptr) {
    const auto index = SendMessageW(tabs_, TCM_GETCURSEL, 0, 0);
    active =
        pages_[index >= 0 && static_cast<size_t>(index) < pages_.size() ? static_cast<size_t>(index)
                                                                        : 0];
  }
  if (SendMessageW(tabs_, TCM_GETCURSEL, 0, 0) != active->pageIndex)
    SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(active->pageIndex), 0);
  // Nothing more when this page is already current and visible; otherwise every other page panel
  // is hidden.
  if (page_ == active->shown.name && IsWindowVisible(active->window)) return;
  page_ = active->shown.name;
  for (Item* candidate : pages_)
    if (candidate != active) ShowWindow(candidate->window, SW_HIDE);
  ShowWindow(active->window, SW_SHOWNA);
}

// ----- the user's acts

FormView::Item* FormView::ItemOf(HWND window) const {
  auto found = byWindow_.find(window);
  return found == byWindow_.end() ? nullptr : found->second;
}

void FormView::Event(const std::function<void()>& call) {
  // Every model call goes through here: a std::exception is reported in a box owned by the form,
  // and after either outcome Sync shows the model's state; other exceptions leave without the
  // Sync.
  try {
    call();
  } catch (const std::exception& error) {
    // As a toolkit's default handler does: the error in a box, the window stays.
    MessageBoxW(window_, Wide(error.what()).c_str(), L"ZELT32", MB_OK | MB_ICONERROR);
  }
  Sync();
}

void FormView::Command(HWND control, int code) {
  // Notifications raised while the view changes its own windows are not the user's.
  if (syncing_) return;
  Item* item = ItemOf(control);
  if (item == nullptr) return;
  // Copied, so the model call gets a name that outlives the Item a rebuild in Sync would destroy.
  const std::string name = item->shown.name;
  switch (item->shown.kind) {
    case FormControlKind::Edit:
    case FormControlKind::NumberEdit:
      if (code == EN_CHANGE) {
        const std::string text = Narrow(WindowText(control));
        Event([&] { model_.TextTyped(name, text); });
      }
      break;
    case FormControlKind::SpinEdit:
      // Only the edit reports, not its arrows: a whole number is sent while typing only when it
      // differs and lies within min..max, the bounds counting only when max exceeds min, so with
      // 0..10 "12" waits for KilledFocus and "-" is ignored.
      if (code == EN_CHANGE && control == item->window) {
        const auto value = WholeNumber(Narrow(WindowText(control)));
        const bool bounded = item->shown.max > item->shown.min;
        if (value && *value != item->shown.value &&
            (!bounded || (*value >= item->shown.min && *value <= item->shown.max)))
          Event([&] { model_.SpinSet(name, *value); });
      }
      break;
    case FormControlKind::ComboBox:
      if (code == CBN_SELCHANGE) {
        const int index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
        Event([&] { model_.ItemSelected(name, index); });
      } else if (code == CBN_EDITCHANGE) {
        const std::string text = Narrow(WindowText(control));
        Event([&] { model_.TextTyped(name, text); });
      }
      break;
    case FormControlKind::CheckBox:
      if (code == BN_CLICKED) {
        const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        Event([&] { model_.CheckSet(name, checked); });
      }
      break;
    case FormControlKind::RadioGroup:
      // The group box is a button of the same item and is skipped; only a button that became
      // checked reports, its index read back from the property.
      if (code == BN_CLICKED && control != item->frame) {
        const int index =
            static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(control, kRadioItemProperty))) - 1;
        if (index >= 0 && index != item->shown.itemIndex &&
            SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
          Event([&] { model_.ItemSelected(name, index); });
      }
      break;
    case FormControlKind::Button:
      if (code == BN_CLICKED) Event([&] { model_.ButtonClicked(name); });
      break;
    default:
      break;
  }
}

void FormView::Notify(const NMHDR& header, LRESULT& result) {
  if (syncing_) return;
  // The tab control is not in byWindow_ and is recognised by its handle.
  if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
    const auto index = SendMessageW(tabs_, TCM_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return;
    const std::string page = pages_[static_cast<size_t>(index)]->shown.name;
    Event([&] { model_.PageSelected(page); });
    return;
  }
  Item* item = ItemOf(header.hwndFrom);
  // Each arrow press moves the model's value by its step, at least 1, in the sign of iDelta: value
  // 5, step 2 and a positive delta give 7, and the text shows the model's value after Sync even if
  // the model keeps 5.
  if (item != nullptr && header.hwndFrom == item->updown && header.code == UDN_DELTAPOS) {
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    const int step = std::max(item->shown.step, 1);
    const int value = item->shown.value + (change.iDelta > 0 ? step : -step);
    const std::string name = item->shown.name;
    item->refreshText = true;
    Event([&] { model_.SpinSet(name, value); });
    result = 1;  // the model holds the value; the arrows do not move it themselves
  }
}

void FormView::KilledFocus(HWND control, HWND next) {
  if (syncing_) return;
  Item* item = ItemOf(control);
  if (item == nullptr) return;
  const std::string name = item->shown.name;
  if (item->shown.kind == FormControlKind::SpinEdit) {
    // Typing ends: a whole number the edit holds goes to the model, which holds it within its
    // bounds; anything else gives way to the model's value.
    const auto value = WholeNumber(Narrow(WindowText(control)));
    // Set even when nothing is sent, so the following Sync puts the model's value back in the
    // edit.
    item->refreshText = true;
    if (value && *value != item->shown.value)
      Event([&] { model_.SpinSet(name, *value); });
    else
      Sync();
    return;
  }
  // Leaving a field is moving to another control of the form, as a dialog's own focus moves;
  // a message box or another program taking the focus is not.
  if (next == nullptr || next == control || (next != window_ && !IsChild(window_, next))) return;
  if (item->shown.kind == FormControlKind::Edit || item->shown.kind == FormControlKind::NumberEdit)
    Event([&] { model_.FocusLeft(name); });
}

LRESULT CALLBACK FormView::EditSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) noexcept {
  if (message == WM_KILLFOCUS) {
    // Default handling runs first, so the edit has finished losing focus before the model hears of
    // it; wParam is the window gaining focus, possibly null.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    Guarded([&] {
      reinterpret_cast<FormView*>(data)->KilledFocus(window, reinterpret_cast<HWND>(wParam));
    });
    return result;
  }
  // WM_NCDESTROY is the last message, so the subclass is removed with the window.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &FormView::EditSubclass, 1);
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT FormView::ControlColor(HWND control, HDC dc, bool edit) {
  Item* item = ItemOf(control);
  const FormControl* c = item != nullptr ? &item->shown : nullptr;
  // Model colours other than kSystemColor win, with the background's brush returned; otherwise the
  // system window colour is used for edits and the button face colour for the rest.
  if (c != nullptr && c->textColor != kSystemColor) SetTextColor(dc, ColorRef(c->textColor));
  if (c != nullptr && c->background != kSystemColor) {
    SetBkColor(dc, ColorRef(c->background));
    return reinterpret_cast<LRESULT>(SolidBrush(c->background));
  }
  const int face = edit ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(face));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(face));
}

bool FormView::Forwarded(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // With lParam set the command is a control's notification; otherwise only IDOK and IDCANCEL
      // sent to the form itself count.
      if (lParam != 0) {
        Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      } else if (panel == window_ && !syncing_ &&
                 (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // Enter and Escape, from the dialog manager.
        const bool enter = LOWORD(wParam) == IDOK;
        // The first button in table order that is visible, enabled, shown on screen (so not on a
        // hidden page) and marked default for Enter or cancel for Escape is clicked.
        for (auto& item : items_) {
          const FormControl& c = item->shown;
          if (c.kind == FormControlKind::Button && c.visible && c.enabled &&
              (enter ? c.defaultButton : c.cancelButton) && IsWindowVisible(item->window)) {
            const std::string name = c.name;
            Event([&] { model_.ButtonClicked(name); });
            break;
          }
        }
      }
      result = 0;
      return true;
    case WM_NOTIFY:
      result = 0;
      Notify(*reinterpret_cast<const NMHDR*>(lParam), result);
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = ControlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), false);
      return true;
    case WM_CTLCOLOREDIT:
      result = ControlColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), true);
      return true;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      Item* item = ItemOf(draw->hwndItem);
      // Other owner-drawn windows get default handling.
      if (item == nullptr || item->shown.kind != FormControlKind::Image) return false;
      // Without a drawable picture the control shows a white box with a shadow-coloured border.
      if (!DrawPicture(draw->hDC, draw->rcItem, item->shown.picture)) {
        FillRect(draw->hDC, &draw->rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(draw->hDC, &draw->rcItem, GetSysColorBrush(COLOR_BTNSHADOW));
      }
      result = TRUE;
      return true;
    }
    case WM_ACTIVATE:
      // As a dialog does: the focused control is kept while another window (a message box)
      // is active and gets the focus back afterwards.
      if (panel != window_) return false;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window_, lastFocus_)) {
        SetFocus(lastFocus_);
      } else if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) {
        SetFocus(first);
      }
      result = 0;
      return true;
    case kFormUpdateMessage:
      if (panel != window_) return false;
      // kFormUpdateMessage asks the model for an update, and Event's Sync then shows it.
      Event([&] { model_.UpdateAsked(); });
      result = 0;
      return true;
    case WM_CLOSE:
      if (panel != window_) return false;
      if (onCloseBox) {
        const auto closeBox = onCloseBox;  // its owner may destroy this view meanwhile
        closeBox();
      }
      result = 0;
      return true;
    default:
      return false;
  }
}

bool FormView::PanelLook(HWND panel, Look& look) {
  // Gives the panel's colours and, for a Panel, a sunken edge, caption, font and text colour; a
  // page, group or radio group reports true only when look.background holds a colour.
  Item* item = ItemOf(panel);
  if (item == nullptr) return false;
  const FormControl& c = item->shown;
  if (c.background != kSystemColor) look.background = ColorRef(c.background);
  if (c.kind != FormControlKind::Panel) return look.background != CLR_INVALID;
  look.sunken = true;
  look.caption = Wide(c.caption);
  look.font = FontOf(c);
  if (c.textColor != kSystemColor) look.textColor = ColorRef(c.textColor);
  return true;
}

}  // namespace zelt::platform::views
