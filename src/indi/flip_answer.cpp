/*
 * Answers a flip question from the policy and picks the matching choice index.
 */
#include "indi/flip_answer.h"

namespace zelt::indi {

using pointing::FlipAnswer;
using pointing::FlipColour;

FlipAnswer AnswerFlip(FlipColour colour, const FlipPolicy& policy) {
  if (!policy.allow) return FlipAnswer::GiveUp;
  // Red needs forceRed as well as allow; other colours need only allow.
  if (colour == FlipColour::Red && !policy.forceRed) return FlipAnswer::GiveUp;
  return FlipAnswer::GoAhead;
}

int FlipChoiceIndex(const pointing::FlipQuestion& question, FlipAnswer answer) {
  return question.left.answer == answer ? 0 : 1;
}

}  // namespace zelt::indi
