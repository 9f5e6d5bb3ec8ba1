/*
 * Renders a form model as plain text. FormText reads the caption, the active page and the control
 * table once, then hands the table to Writer, which groups controls by parent name and writes each
 * parent's visible children row by row. LeafText turns one control into its text, and a row's line
 * joins the non-empty texts with single spaces. Groups recurse with two more spaces of indent;
 * pages never appear as rows and serve only as the root passed for the shown page.
 */
#include "platform/form_text.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace zelt::platform {
namespace {

// Controls whose vertical middles are this close stand on one row.
constexpr int kRowSlack = 6;

std::string LeafText(const FormControl& c) {
  // An itemIndex outside [0, items.size()) gives empty text: -1 with no selection, or 3 with three
  // items.
  const auto chosen = [&c]() -> std::string {
    if (c.itemIndex >= 0 && c.itemIndex < static_cast<int>(c.items.size()))
      return c.items[static_cast<size_t>(c.itemIndex)];
    return {};
  };
  switch (c.kind) {
    case FormControlKind::Label:
    case FormControlKind::Panel:
      return c.caption;
    case FormControlKind::Edit:
    case FormControlKind::NumberEdit:
      return c.text;
    case FormControlKind::ComboBox:
      // A combo box with an edit (maxLength > 0) shows its typed text; a pure drop-down shows its
      // chosen item.
      return c.maxLength > 0 ? c.text : chosen();
    case FormControlKind::CheckBox:
      return (c.checked ? "[x] " : "[ ] ") + c.caption;
    case FormControlKind::RadioGroup:
      return c.caption.empty() ? chosen() : c.caption + " " + chosen();
    case FormControlKind::SpinEdit:
      return std::to_string(c.value);
    case FormControlKind::Button: {
      std::string caption;
      // Ampersands are dropped, so a caption "&OK" prints as "[OK]".
      for (char ch : c.caption)
        if (ch != '&') caption += ch;
      return "[" + caption + "]" + (c.enabled ? "" : " (disabled)");
    }
    case FormControlKind::Page:
    case FormControlKind::Group:
    case FormControlKind::Image:
      break;
  }
  // Empty text adds nothing to a row; pages, groups and images always end here.
  return {};
}

class Writer {
 public:
  // Keeps pointers into `controls`, so that vector must outlive the Writer; each parent's list
  // keeps the table's order, which the stable sorts preserve for equal y or x.
  explicit Writer(const std::vector<FormControl>& controls) {
    for (const FormControl& c : controls) children_[c.parent].push_back(&c);
  }

  // The visible children of `parent`, row by row.
  void Write(const std::string& parent, const std::string& indent, std::string& out) const {
    const auto found = children_.find(parent);
    if (found == children_.end()) return;
    std::vector<const FormControl*> items;
    // Hidden groups are never recursed into, so their whole contents stay unwritten.
    for (const FormControl* c : found->second)
      if (c->visible && c->kind != FormControlKind::Page) items.push_back(c);
    // Top to bottom; a row's controls have their middles within the slack of its first one.
    std::stable_sort(items.begin(), items.end(),
                     [](const FormControl* a, const FormControl* b) { return a->y < b->y; });
    std::vector<const FormControl*> row;
    const auto flush = [&] {
      std::stable_sort(row.begin(), row.end(),
                       [](const FormControl* a, const FormControl* b) { return a->x < b->x; });
      std::string line;
      for (const FormControl* c : row) {
        const std::string text = LeafText(*c);
        if (text.empty()) continue;
        line += (line.empty() ? "" : " ") + text;
      }
      if (!line.empty()) out += indent + line + "\n";
      row.clear();
    };
    for (const FormControl* c : items) {
      if (c->kind == FormControlKind::Group) {
        // A group closes the current row and writes its own block, so controls beside a group
        // print before or after it, never on its line.
        flush();
        if (!c->caption.empty()) out += indent + c->caption + "\n";
        Write(c->name, indent + "  ", out);
        continue;
      }
      // Middles are compared doubled to avoid halving, and always against the row's first control:
      // y 10 height 20 (doubled middle 40) and y 14 height 20 (48) differ by 8, within 12, so they
      // share a row; y 20 (60) starts a new one.
      if (!row.empty() && std::abs((c->y * 2 + c->height) -
                                   (row.front()->y * 2 + row.front()->height)) > kRowSlack * 2)
        flush();
      row.push_back(c);
    }
    flush();
  }

 private:
  std::map<std::string, std::vector<const FormControl*>> children_;
};

}  // namespace

std::string FormText(const FormModel& form) {
  const std::vector<FormControl> controls = form.Controls();
  const std::string page = form.ActivePage();
  std::string out = form.Look().caption;
  for (const FormControl& c : controls)
    if (c.kind == FormControlKind::Page && c.name == page) out += " - " + c.caption;
  out += "\n";
  const Writer writer(controls);
  // The shown page's children come first, then the controls on the form's client area; other
  // pages' children are never written.
  if (!page.empty()) writer.Write(page, "", out);
  writer.Write("", "", out);
  return out;
}

}  // namespace zelt::platform
