// The steps of a night, read from a small text file: one step per line, '#' starts a comment,
// blank lines are skipped. docs/night.md describes every step; in short:
//
//   site LATITUDE LONGITUDE          degrees, north and west positive
//   set NAME VALUE                   a value of the settings store (as the setup dialog writes it)
//   answer QUESTION ANSWER           an answer for the question script (Linux)
//   connect search|PORT [parked]     parked: the mount must be found parked at its park position
//   poll SECONDS
//   calibrate HA DEC                 a sync on the sky position at that hour angle now
//   goto HA DEC [east|west]          east|west: the side of the pier the tube must end on
//   goto here [east|west]            a slew to the current position: a flip request
//   guide PULSES MILLISECONDS
//   king on|off
//   solar SECONDS | moon SECONDS | sidereal
//   park HA DEC
//   unpark
//   close
//
// Hour angles are hours ("-2", "+0.25h", "-1h30m", "+1h30m15s"), negative east of the meridian;
// declinations are degrees ("20", "+65.5°", "-10d30m"). A set value is a number, "yes"/"no",
// or a number with a unit the store's radians are made from: "h" (hours), "min" (minutes of
// time) or "deg"/"°" (degrees). Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelt::harness {

enum class StepKind {
  Site,
  Set,
  Answer,
  Connect,
  Poll,
  Calibrate,
  Goto,
  GotoHere,
  Guide,
  King,
  Solar,
  Moon,
  Sidereal,
  Park,
  Unpark,
  Close,
};

enum class PierSide { East, West };

struct NightStep {
  int line = 0;  // in the file, from 1
  StepKind kind = StepKind::Close;
  std::string text;  // the line as written, without its comment
  std::string note;  // the line's comment, without its '#': the transcript shows it
  // Site: latitude and longitude; Calibrate, Goto, Park: hour angle and declination. Radians.
  double first = 0;
  double second = 0;
  // Set: the store name and the value (numbers in the store's unit: radians for angles);
  // Answer: the question id and the answer word.
  std::string name;
  std::string word;
  double value = 0;
  bool isFlag = false;  // Set: the value was yes/no (value 1 or 0)
  // Connect: the fixed port, 0 for the automatic search. Poll, Solar, Moon: seconds.
  // Guide: pulses.
  int count = 0;
  int milliseconds = 0;          // Guide: the length of each pulse
  bool on = false;               // King: on; Connect: the mount must be found parked
  std::optional<PierSide> side;  // Goto, GotoHere: the expected side after the slew
};

struct NightPlan {
  std::vector<NightStep> steps;
  std::vector<std::string> errors;  // "line N: ..." for each line that is not a step
};

NightPlan ParseNight(const std::string& text);

// "-2h30m" and the like, to radians; false when the text is not an hour angle.
bool ParseHourAngle(const std::string& text, double& radians);
// "+20.5", "20°", "-10d30m", to radians; false when the text is not a declination.
bool ParseDeclination(const std::string& text, double& radians);

// The text of the night that `zelt32-host night` runs without --steps
// (tools/host/nights/default.night, built into the harness).
const char* DefaultNightText();

}  // namespace zelt::harness
