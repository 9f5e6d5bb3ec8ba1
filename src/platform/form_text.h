// A form written as text, for systems without windows (the Linux Ui prints non-modal forms so)
// and for logs and tests: the caption (and the shown page's), then one line per row of the
// form. Rows are the visible controls of the shown page (or of a form without pages) and of the
// controls outside the pages, taken by their parent and their vertical middle, left to right;
// a group box's caption is a line of its own, its contents indented under it. Labels and panels
// give their caption, edits their text, drop-downs and radio groups the chosen item, check boxes
// "[x] " or "[ ] " and their caption, spin edits their value, buttons "[caption]" (and
// " (disabled)"); pictures nothing.
//
// Threads: any; it only reads the model.
#pragma once

#include <string>

#include "platform/form.h"

namespace zelt::platform {

// Lines end with '\n'.
std::string FormText(const FormModel& form);

}  // namespace zelt::platform
