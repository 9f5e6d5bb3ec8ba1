/*
 * Converts the simulator state to and from its text form and builds the truth text of the mount.
 * StateText and TruthText write "key value" lines under a header line. ParseStateText checks the
 * header, collects the lines into a map, requires each of the five keys exactly once, and then
 * converts the values with CounterOf and MemoryOf. LoadState treats a missing file as no state and
 * adds the path to parse errors; SaveState replaces the whole file.
 */
#include "sim/state_file.h"

#include <map>
#include <sstream>

#include "common/error.h"
#include "common/format.h"
#include "platform/whole_file.h"
#include "sim/atomic_file.h"

namespace zelt::sim {
namespace {

constexpr const char* kHeader = "zelt32-sim state 1";

std::string HexOf(const Memory& memory) {
  std::string text;
  // Two uppercase digits per byte, address 0 first: 256 bytes give the 512 digits that MemoryOf
  // demands.
  for (uint8_t b : memory) text += Format("%02X", b);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

Memory MemoryOf(const std::string& key, const std::string& hex) {
  if (hex.size() != 2 * kMemorySize)
    Raise(Format("%s holds %d hex digits instead of %d", key, hex.size(), 2 * kMemorySize));
  Memory memory{};
  for (int i = 0; i < kMemorySize; ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) Raise(Format("%s holds a character that is not hex", key));
    // The high digit comes first, so "3F" gives 3 * 16 + 15 = 63.
    memory[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return memory;
}

int32_t CounterOf(const std::string& key, const std::string& text) {
  int64_t value = 0;
  // The value is parsed as 64 bits first, so a value just outside the 32-bit range, such as
  // 2147483648, is refused rather than wrapped.
  if (!ParseInt64(text, value) || value < INT32_MIN || value > INT32_MAX)
    Raise(Format("%s is not a 32-bit integer: '%s'", key, text));
  return static_cast<int32_t>(value);
}

}  // namespace

std::string StateText(const SavedState& state) {
  std::string text = std::string(kHeader) + "\n";
  text += Format("parked %d\n", state.parked ? 1 : 0);
  for (int axis = 0; axis < 2; ++axis) text += Format("counter%d %d\n", axis, state.counters[axis]);
  for (int axis = 0; axis < 2; ++axis)
    text += Format("memory%d %s\n", axis, HexOf(state.memory[axis]));
  return text;
}

std::string TruthText(ControllerModel& model, int64_t nowUs) {
  std::string text = "zelt32-sim truth 1\n";
  text += Format("time %d\n", nowUs);
  for (int axis = 0; axis < 2; ++axis)
    text += Format("counter%d %d\n", axis, model.Axis(axis).Counter(nowUs));
  for (int axis = 0; axis < 2; ++axis)
    text += Format("velocity%d %.3f\n", axis, model.Axis(axis).Velocity(nowUs));
  for (int axis = 0; axis < 2; ++axis)
    text += Format("busy%d %d\n", axis, model.Axis(axis).Busy(nowUs) ? 1 : 0);
  text += Format("parked %d\n", model.Axis(0).Parked() ? 1 : 0);
  return text;
}

SavedState ParseStateText(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) Raise("it does not start with the state header");
  std::map<std::string, std::string> values;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The key ends at the first space and the rest of the line is the value, spaces included;
    // "parked  1" gives the value " 1", which is then refused.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) Raise(Format("line without a value: '%s'", line));
    const std::string key = line.substr(0, blank);
    if (!values.emplace(key, line.substr(blank + 1)).second)
      Raise(Format("%s is given twice", key));
  }
  static const char* const kKeys[] = {"parked", "counter0", "counter1", "memory0", "memory1"};
  for (const char* key : kKeys)
    if (!values.count(key)) Raise(Format("%s is missing", key));
  // All five required keys are present by now, so any further entry in the map is a key outside
  // the list.
  if (values.size() != std::size(kKeys)) Raise("it holds an unknown key");

  SavedState state;
  const std::string& parked = values["parked"];
  if (parked != "0" && parked != "1") Raise(Format("parked is not 0 or 1: '%s'", parked));
  state.parked = parked == "1";
  for (int axis = 0; axis < 2; ++axis) {
    const std::string counterKey = Format("counter%d", axis);
    const std::string memoryKey = Format("memory%d", axis);
    state.counters[axis] = CounterOf(counterKey, values[counterKey]);
    state.memory[axis] = MemoryOf(memoryKey, values[memoryKey]);
  }
  return state;
}

std::optional<SavedState> LoadState(const std::string& path) {
  std::string text;
  switch (platform::ReadWholeFile(path, text)) {
    case platform::FileReadResult::Missing:
      return std::nullopt;
    case platform::FileReadResult::Failed:
      Raise(Format("Cannot read the state file %s", path));
    case platform::FileReadResult::Ok:
      break;
  }
  try {
    return ParseStateText(text);
  } catch (const DriverError& e) {
    Raise(Format("The state file %s is corrupt: %s", path, e.what()));
  }
}

void SaveState(const std::string& path, const SavedState& state) {
  ReplaceFile(path, StateText(state));
}

}  // namespace zelt::sim
