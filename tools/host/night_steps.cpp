/*
 * Turns the text of a night file into a NightPlan. ParseNight splits the text into lines, strips a
 * carriage return and the '#' note, and hands the words of each non-blank line to ParseStep.
 * ParseStep picks the step kind from the first word and fills the NightStep fields that kind uses.
 * Angles go through ParseSexagesimal, which ParseHourAngle and ParseDeclination share, and are
 * stored in radians. A line that fails adds a "line N: ..." error instead of a step, and the lines
 * after it are still read.
 */
#include "night_steps.h"

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "common/format.h"
#include "common/numbers.h"

namespace zelt::harness {
namespace {

// One hour of angle in radians: 24 hours make 2π, so 1.5 h gives 1.5·π/12 ≈ 0.3927.
constexpr double kHour = kPi / 12;
constexpr double kDegree = kPi / 180;

// Splits on runs of whitespace; a blank line gives no words, which ParseNight takes as a line to
// skip.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127, such as those of "°", out of the negative
  // range that tolower does not accept.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "[+-]A[<big>B[<mid>C[<small>]]]" with A, B, C numbers: A + B/60 + C/3600 in the big unit,
// signed. Only the last number may have a fraction; B and C must be below 60.
bool ParseSexagesimal(std::string text, const char* big, const char* mid, const char* small,
                      double& value) {
  double sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (text[0] == '-') sign = -1;
    text.erase(0, 1);
  }
  // Only one leading sign is taken, so "--2", "-+2" and a lone "+" fail.
  if (text.empty() || text[0] == '+' || text[0] == '-') return false;
  const char* units[3] = {big, mid, small};
  double parts[3] = {0, 0, 0};
  int count = 0;
  size_t at = 0;
  // Each pass reads a run of digits and dots as one number, then expects that position's unit
  // unless the text ends there; for "1h30m" it reads 1, matches "h", reads 30, matches "m", and
  // stops with count 2.
  while (at < text.size() && count < 3) {
    size_t end = at;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
      ++end;
    if (end == at) return false;
    if (!ParseDouble(text.substr(at, end - at), parts[count])) return false;
    const std::string unit = units[count];
    ++count;
    // A number at the very end needs no unit, so "-2" and "1h30" are accepted, with the unit given
    // by the number's position.
    if (end == text.size()) break;
    if (text.compare(end, unit.size(), unit) != 0) return false;
    at = end + unit.size();
  }
  // For example "1h2m3s5": three numbers are read and "5" is left over.
  if (at < text.size() && count == 3) return false;  // something after the seconds
  for (int i = 0; i + 1 < count; ++i)
    if (parts[i] != std::floor(parts[i])) return false;  // only the last part has a fraction
  // Only minutes and seconds are bounded here; the leading part's range is checked by the callers.
  if (parts[1] >= 60 || parts[2] >= 60) return false;
  // With "1h30m15s": 1 + 30/60 + 15/3600 = 1.504167 hours.
  value = sign * (parts[0] + parts[1] / 60 + parts[2] / 3600);
  return true;
}

bool ParseWholeNumber(const std::string& text, int lo, int hi, int& value) {
  int64_t number = 0;
  // Parsing into int64_t first means the range check runs before narrowing to int, so large text
  // cannot wrap into the range.
  if (!ParseInt64(text, number) || number < lo || number > hi) return false;
  value = static_cast<int>(number);
  return true;
}

// A set value: yes/no, a plain number, or a number with a unit made into radians.
bool ParseSetValue(const std::string& text, NightStep& step) {
  const std::string lower = Lower(text);
  // Matched against the lowercased text, so "YES" and "Off" count too.
  static const std::map<std::string, bool> kFlags = {
      {"yes", true}, {"no", false}, {"true", true}, {"false", false}, {"on", true}, {"off", false}};
  if (const auto flag = kFlags.find(lower); flag != kFlags.end()) {
    step.value = flag->second ? 1 : 0;
    step.isFlag = true;
    return true;
  }
  struct Unit {
    const char* suffix;
    double radians;
  };
  // The first suffix that matches wins: "15deg" gives 15·π/180 ≈ 0.2618 and "30min" gives 30·π/720
  // ≈ 0.1309.
  static const Unit kUnits[] = {
      {"min", kHour / 60}, {"deg", kDegree}, {"°", kDegree}, {"h", kHour}};
  for (const Unit& unit : kUnits) {
    if (EndsWith(lower, unit.suffix)) {
      double number = 0;
      if (!ParseDouble(lower.substr(0, lower.size() - std::string(unit.suffix).size()), number))
        return false;
      step.value = number * unit.radians;
      return true;
    }
  }
  // With no unit, the text is stored as a plain number, unchanged.
  return ParseDouble(text, step.value);
}

// On a fresh step, any word other than east or west, in any case, leaves `side` empty and gives
// false.
bool ParseSide(const std::string& word, std::optional<PierSide>& side) {
  const std::string lower = Lower(word);
  if (lower == "east") side = PierSide::East;
  if (lower == "west") side = PierSide::West;
  return side.has_value();
}

// Fills `step` from the words of one line; returns "" or what is wrong with it.
std::string ParseStep(const std::vector<std::string>& w, NightStep& step) {
  // w is never empty: ParseNight skips lines without words before calling.
  const std::string verb = Lower(w[0]);
  const size_t n = w.size();
  // Reads the hour angle at `at` and the declination after it into first and second; each caller
  // checks the word count first.
  const auto position = [&](size_t at) -> std::string {
    if (!ParseHourAngle(w[at], step.first)) return "not an hour angle: '" + w[at] + "'";
    if (!ParseDeclination(w[at + 1], step.second)) return "not a declination: '" + w[at + 1] + "'";
    return "";
  };
  if (verb == "site") {
    step.kind = StepKind::Site;
    if (n != 3) return "site needs a latitude and a longitude";
    double latitude = 0, longitude = 0;
    if (!ParseDouble(w[1], latitude) || std::fabs(latitude) > 90)
      return "not a latitude: '" + w[1] + "'";
    if (!ParseDouble(w[2], longitude) || std::fabs(longitude) > 180)
      return "not a longitude: '" + w[2] + "'";
    // Degrees become radians: a latitude of 48.5 gives 0.8465.
    step.first = latitude * kDegree;
    step.second = longitude * kDegree;
    return "";
  }
  if (verb == "set") {
    step.kind = StepKind::Set;
    if (n != 3) return "set needs a name and a value";
    step.name = w[1];
    if (!ParseSetValue(w[2], step)) return "not a value: '" + w[2] + "'";
    return "";
  }
  if (verb == "answer") {
    step.kind = StepKind::Answer;
    if (n != 3) return "answer needs a question and an answer";
    step.name = w[1];
    step.word = w[2];
    return "";
  }
  if (verb == "connect") {
    step.kind = StepKind::Connect;
    if (n < 2 || n > 3) return "connect needs 'search' or a port number";
    // "search" leaves count at 0, which means the automatic search; any other word must be a port
    // from 1 to 255.
    if (Lower(w[1]) != "search" && !ParseWholeNumber(w[1], 1, 255, step.count))
      return "not a port: '" + w[1] + "'";
    if (n == 3) {
      if (Lower(w[2]) != "parked") return "connect ends with 'parked' or nothing";
      // `on` also carries the parked requirement for connect.
      step.on = true;
    }
    return "";
  }
  if (verb == "poll" || verb == "solar" || verb == "moon") {
    step.kind = verb == "poll"    ? StepKind::Poll
                : verb == "solar" ? StepKind::Solar
                                  : StepKind::Moon;
    if (n != 2 || !ParseWholeNumber(w[1], 1, 3600, step.count))
      return verb + " needs a number of seconds (1 to 3600)";
    return "";
  }
  if (verb == "calibrate" || verb == "park") {
    step.kind = verb == "park" ? StepKind::Park : StepKind::Calibrate;
    if (n != 3) return verb + " needs an hour angle and a declination";
    return position(1);
  }
  if (verb == "goto") {
    // "here" is tested before the plain goto, so it is never read as an hour angle.
    if (n >= 2 && Lower(w[1]) == "here") {
      step.kind = StepKind::GotoHere;
      if (n > 3) return "goto here takes at most the side";
      if (n == 3 && !ParseSide(w[2], step.side)) return "not a side: '" + w[2] + "'";
      return "";
    }
    step.kind = StepKind::Goto;
    if (n < 3 || n > 4) return "goto needs an hour angle and a declination, or 'here'";
    // The optional side of a plain goto is the fourth word, after the hour angle and declination.
    if (n == 4 && !ParseSide(w[3], step.side)) return "not a side: '" + w[3] + "'";
    return position(1);
  }
  if (verb == "guide") {
    step.kind = StepKind::Guide;
    if (n != 3 || !ParseWholeNumber(w[1], 1, 1000, step.count) ||
        !ParseWholeNumber(w[2], 1, 10000, step.milliseconds))
      return "guide needs a number of pulses (1 to 1000) and their length in ms (1 to 10000)";
    return "";
  }
  if (verb == "king") {
    step.kind = StepKind::King;
    // Any count other than two words gives an empty state, which then fails the on/off test.
    const std::string state = n == 2 ? Lower(w[1]) : "";
    if (state != "on" && state != "off") return "king needs 'on' or 'off'";
    step.on = state == "on";
    return "";
  }
  // Steps that take no arguments map straight to their kind.
  static const std::map<std::string, StepKind> kBare = {
      {"sidereal", StepKind::Sidereal}, {"unpark", StepKind::Unpark}, {"close", StepKind::Close}};
  if (const auto bare = kBare.find(verb); bare != kBare.end()) {
    step.kind = bare->second;
    if (n != 1) return verb + " takes nothing more";
    return "";
  }
  return "unknown step '" + w[0] + "'";
}

}  // namespace

bool ParseHourAngle(const std::string& text, double& radians) {
  double hours = 0;
  if (!ParseSexagesimal(text, "h", "m", "s", hours)) return false;
  // The whole value, sign included, is limited to 24 hours either way: "-25" fails and "+24h"
  // passes.
  if (std::fabs(hours) > 24) return false;
  radians = hours * kHour;
  return true;
}

bool ParseDeclination(const std::string& text, double& radians) {
  // "20°" and "20d" are the same unit.
  const std::string degreeSign = "°";
  std::string t;
  // Each "°" becomes 'd' before parsing, so "-10°30m" is read as "-10d30m".
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, degreeSign.size(), degreeSign) == 0) {
      t += 'd';
      at += degreeSign.size();
    } else {
      t += text[at++];
    }
  }
  double degrees = 0;
  if (!ParseSexagesimal(t, "d", "m", "s", degrees)) return false;
  // A declination beyond ±90 degrees is rejected even when it parses.
  if (std::fabs(degrees) > 90) return false;
  radians = degrees * kDegree;
  return true;
}

NightPlan ParseNight(const std::string& text) {
  NightPlan plan;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Every line is counted, blank and comment-only ones too, so error numbers match the file.
    ++number;
    // Drops the '\r' of a CRLF line end so that it does not stick to the last word or the note.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string note;
    // Everything after the first '#' is the note, even a '#' in the middle of a word.
    if (const size_t hash = line.find('#'); hash != std::string::npos) {
      note = line.substr(hash + 1);
      line.resize(hash);
    }
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    NightStep step;
    step.line = number;
    // words is not empty, so the line has a non-blank character and first and last are valid.
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t");
    step.text = line.substr(first, last - first + 1);
    // The note is trimmed the same way; a note of only blanks stays empty.
    if (const size_t from = note.find_first_not_of(" \t"); from != std::string::npos)
      step.note = note.substr(from, note.find_last_not_of(" \t") - from + 1);
    const std::string error = ParseStep(words, step);
    // A line either adds one error or one step, never both.
    if (!error.empty())
      plan.errors.push_back(Format("line %d: %s", number, error));
    else
      plan.steps.push_back(step);
  }
  return plan;
}

}  // namespace zelt::harness
