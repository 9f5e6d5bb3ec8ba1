// The two flip questions a slew to the current position asks on a German mount: red when the
// flipped position lies in a critical zone, green otherwise. Models only (texts, layout,
// buttons and the answer); a view renders them. Host thread.
#pragma once

#include <optional>
#include <string>

namespace zelt::pointing {

enum class FlipColour { Red, Green };

enum class FlipAnswer {
  GoAhead,  // continue the slew with the flipped position
  GiveUp,   // abandon the slew: nothing is sent
};

enum class FlipButton { Left, Right };

struct FlipButtonText {
  std::string caption;
  std::string hint;
  FlipAnswer answer;
};

// Every text of one question, top to bottom. Both forms are 267 x 163 client pixels, centred on
// the screen, with an image at the left and the default font MS Sans Serif 8.
struct FlipQuestion {
  static constexpr int kClientWidth = 267;
  static constexpr int kClientHeight = 163;
  static constexpr int kHeadlinePixels = 24;  // bold

  FlipColour colour;
  std::string caption;   // window title
  std::string headline;  // bold, in the question's colour
  std::string lines[3];  // lines 2 to 4, plain
  std::string emphasis;  // line 5, bold, in the question's colour
  FlipButtonText left;   // the default button
  FlipButtonText right;
  FlipButton safeButton;  // the answer of a window closed by its frame
};

const FlipQuestion& FlipQuestionFor(FlipColour colour);

// One question on screen. The buttons and the frame's close box only record the answer; the
// planner waits (pumping messages) until Answer() has a value, then closes the form.
class FlipQuestionModel {
 public:
  explicit FlipQuestionModel(FlipColour colour) : question_(FlipQuestionFor(colour)) {}

  const FlipQuestion& Question() const { return question_; }

  void Press(FlipButton button);
  // The window closed by its frame (or the system menu): answered as the safe button, so that
  // the wait always ends and ends without moving the tube. A recorded answer stays.
  void Close();

  std::optional<FlipAnswer> Answer() const { return answer_; }

 private:
  const FlipQuestion& question_;
  std::optional<FlipAnswer> answer_;
};

}  // namespace zelt::pointing
