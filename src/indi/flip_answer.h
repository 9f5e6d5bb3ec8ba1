// How the INDI driver answers the flip questions a slew to the current position asks on a
// German mount: there is no window, so two driver switches stand for the user. A green flip
// (possible) goes ahead when flips on request are allowed; a red flip (dangerous) needs the
// "force" switch as well. Pure functions, any thread.
#pragma once

#include "pointing/flip_questions.h"

namespace zelt::indi {

struct FlipPolicy {
  bool allow = false;     // flips on request answered yes
  bool forceRed = false;  // a dangerous flip is carried out too
};

pointing::FlipAnswer AnswerFlip(pointing::FlipColour colour, const FlipPolicy& policy);

// The index of the dialog choice (0 left, 1 right) that gives `answer` in that question.
int FlipChoiceIndex(const pointing::FlipQuestion& question, pointing::FlipAnswer answer);

}  // namespace zelt::indi
