/*
 * Holds the two fixed questions, red and green, and a small model that records one answer for a
 * chosen question. The model keeps a reference to the static question and an optional answer.
 * Press overwrites the answer; Close fills it with the safe button's answer only when it is still
 * empty.
 */
#include "pointing/flip_questions.h"

namespace zelt::pointing {
namespace {

// The safe button is Left, "Renoncer", which gives up.
const FlipQuestion kRed{
    FlipColour::Red,
    "Retournement demandé",
    "Attention !",
    {"Le retournement du télescope", "à partir de cette position",
     "est une opération très risquée."},
    "Il est conseillé de renoncer",
    {"Renoncer", "Errare humanum est", FlipAnswer::GiveUp},
    {"Persévérer", "Perseverare diabolicum", FlipAnswer::GoAhead},
    FlipButton::Left,
};

// The safe button is Right, "Annuler", which also gives up, so closing never continues the slew.
const FlipQuestion kGreen{
    FlipColour::Green,
    "Retournement demandé",
    "Prudence !",
    {"Le retournement du télescope", "à partir de cette position",
     "est a priori possible, toutefois"},
    "Surveillez les opérations !",
    {"Confirmer", "Assurez-vous que les déclinaisons critiques ont été bien définies",
     FlipAnswer::GoAhead},
    {"Annuler", "Dans le doute, abstiens-toi", FlipAnswer::GiveUp},
    FlipButton::Right,
};

}  // namespace

const FlipQuestion& FlipQuestionFor(FlipColour colour) {
  // Any colour other than Red gets the green question.
  return colour == FlipColour::Red ? kRed : kGreen;
}

void FlipQuestionModel::Press(FlipButton button) {
  // A later press replaces an earlier answer.
  answer_ = (button == FlipButton::Left ? question_.left : question_.right).answer;
}

void FlipQuestionModel::Close() {
  if (!answer_) Press(question_.safeButton);
}

}  // namespace zelt::pointing
