/*
 * Checks the fixed texts of the red and green flip questions, and how a FlipQuestionModel turns a
 * button press into an answer. A model starts with no answer and takes one from Press. It keeps
 * that answer across Close, and gives up when closed with no press. The last loop looks up the
 * question's safeButton to confirm that this button carries the give-up caption.
 */
#include "pointing/flip_questions.h"

#include <gtest/gtest.h>

namespace zelt::pointing {
namespace {

TEST(FlipQuestions, Texts) {
  const FlipQuestion& red = FlipQuestionFor(FlipColour::Red);
  EXPECT_EQ(red.caption, "Retournement demandé");
  EXPECT_EQ(red.headline, "Attention !");
  EXPECT_EQ(red.lines[0], "Le retournement du télescope");
  EXPECT_EQ(red.lines[1], "à partir de cette position");
  EXPECT_EQ(red.lines[2], "est une opération très risquée.");
  EXPECT_EQ(red.emphasis, "Il est conseillé de renoncer");
  EXPECT_EQ(red.left.caption, "Renoncer");
  EXPECT_EQ(red.left.hint, "Errare humanum est");
  EXPECT_EQ(red.right.caption, "Persévérer");
  EXPECT_EQ(red.right.hint, "Perseverare diabolicum");

  const FlipQuestion& green = FlipQuestionFor(FlipColour::Green);
  EXPECT_EQ(green.caption, "Retournement demandé");
  EXPECT_EQ(green.headline, "Prudence !");
  EXPECT_EQ(green.lines[0], "Le retournement du télescope");
  EXPECT_EQ(green.lines[1], "à partir de cette position");
  EXPECT_EQ(green.lines[2], "est a priori possible, toutefois");
  EXPECT_EQ(green.emphasis, "Surveillez les opérations !");
  EXPECT_EQ(green.left.caption, "Confirmer");
  EXPECT_EQ(green.left.hint, "Assurez-vous que les déclinaisons critiques ont été bien définies");
  EXPECT_EQ(green.right.caption, "Annuler");
  EXPECT_EQ(green.right.hint, "Dans le doute, abstiens-toi");
}

// Each colour and button is paired with its answer. The two colours put the going-ahead button on
// opposite sides, so Left gives up on red but goes ahead on green.
TEST(FlipQuestions, AnswersAndTheSafeButton) {
  const struct {
    FlipColour colour;
    FlipButton button;
    FlipAnswer answer;
  } presses[] = {
      {FlipColour::Red, FlipButton::Left, FlipAnswer::GiveUp},     // Renoncer
      {FlipColour::Red, FlipButton::Right, FlipAnswer::GoAhead},   // Persévérer
      {FlipColour::Green, FlipButton::Left, FlipAnswer::GoAhead},  // Confirmer
      {FlipColour::Green, FlipButton::Right, FlipAnswer::GiveUp},  // Annuler
  };
  for (const auto& p : presses) {
    FlipQuestionModel model(p.colour);
    // Before any press, Answer() tests false, so a fresh model holds no answer.
    EXPECT_FALSE(model.Answer());
    model.Press(p.button);
    EXPECT_EQ(model.Answer(), p.answer);
    model.Close();  // the form closed after the answer keeps it
    EXPECT_EQ(model.Answer(), p.answer);
  }

  // Closed by the frame: the safe button, "Renoncer" and "Annuler".
  for (FlipColour colour : {FlipColour::Red, FlipColour::Green}) {
    FlipQuestionModel model(colour);
    // Closing with no press must count as giving up, for both colours.
    model.Close();
    EXPECT_EQ(model.Answer(), FlipAnswer::GiveUp);
    const FlipQuestion& q = model.Question();
    // safeButton names a side, so the caption is read from left or right to match it. By the
    // captions tested above, this is the left button on red and the right on green.
    const FlipButtonText& safe = q.safeButton == FlipButton::Left ? q.left : q.right;
    EXPECT_EQ(safe.caption, colour == FlipColour::Red ? "Renoncer" : "Annuler");
  }
}

}  // namespace
}  // namespace zelt::pointing
