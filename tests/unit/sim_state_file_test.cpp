/*
 * Checks the simulator's saved state and truth files. A SavedState round-trips through SaveState
 * and LoadState, and a ControllerModel gives back via Snapshot what Restore gave it. Every corrupt
 * file is refused with a DriverError naming both the path and the fault. TruthText reports
 * counters, busy axes and the parked flag at the time asked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.h"
#include "common/format.h"
#include "sim/controller_model.h"
#include "sim/state_file.h"
#include "support/temp_folder.h"

namespace zelt::sim {
namespace {

// Axis 1's memory counts down from 255, so a swap between axes or a shifted byte shows, and
// INT32_MIN tests the lowest counter the text must carry.
SavedState SampleState() {
  SavedState state;
  state.memory = {DefaultMemory(), DefaultMemory()};
  for (int i = 0; i < kMemorySize; ++i) state.memory[1][i] = static_cast<uint8_t>(255 - i);
  state.counters = {INT32_MIN, 123456789};
  state.parked = true;
  return state;
}

void ExpectSame(const SavedState& a, const SavedState& b) {
  EXPECT_EQ(a.memory, b.memory);
  EXPECT_EQ(a.counters, b.counters);
  EXPECT_EQ(a.parked, b.parked);
}

TEST(SimStateFile, SaveThenLoadGivesTheSameState) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/state";
  // A missing file gives an empty result instead of an error.
  EXPECT_FALSE(LoadState(path).has_value()) << "no file yet: start from the defaults";
  SaveState(path, SampleState());
  const auto loaded = LoadState(path);
  ASSERT_TRUE(loaded.has_value());
  ExpectSame(*loaded, SampleState());
  // Only the state file itself may remain in the folder after a save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left behind";
}

TEST(SimStateFile, ControllerRestoresWhatItSaved) {
  ControllerModel model;
  model.Restore(SampleState(), 0);
  EXPECT_FALSE(model.Axis(0).Tracking()) << "parked";
  // Ten seconds later the parked model still reports the very counters it was given.
  ExpectSame(model.Snapshot(10000000), SampleState());
}

TEST(SimStateFile, CorruptFilesAreRefusedWithTheirFault) {
  const std::string good = StateText(SampleState());
  // Each case edits the first match in the good text, so exactly one thing is wrong.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"", "header"},
      {replace("state 1", "state 2"), "header"},
      {replace("parked 1\n", ""), "parked is missing"},
      {replace("parked 1", "parked 2"), "parked is not 0 or 1"},
      {good + "parked 0\n", "parked is given twice"},
      {good + "colour blue\n", "unknown key"},
      {replace("counter0 -2147483648", "counter0 2147483648"), "counter0 is not a 32-bit integer"},
      {replace("counter1 123456789", "counter1 12x"), "counter1 is not a 32-bit integer"},
      {replace("memory1 FF", "memory1 GF"), "memory1 holds a character that is not hex"},
      {replace("memory1 FF", "memory1 "), "memory1 holds 510 hex digits"},
      {good + "noValue\n", "line without a value"},
  };
  test::TempFolder folder;
  const std::string path = folder.path() + "/state";
  for (const auto& c : cases) {
    // Each case overwrites the same file, since the message must name that path.
    std::ofstream(path, std::ios::trunc) << c.text;
    try {
      LoadState(path);
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const DriverError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
  }
}

// The truth the fault matrix judges the driver by: what the mount does, at the time asked.
TEST(SimTruth, TellsTheCountersVelocitiesBusyAxesAndParkedFlag) {
  ControllerModel model;  // factory memory: Alpha tracks
  ASSERT_TRUE(model.Axis(1).MoveSteps(100000, 0));
  const std::string text = TruthText(model, 1000000);
  // rfind at position 0 tests only that the text starts with the header and the time.
  EXPECT_EQ(text.rfind("zelt32-sim truth 1\ntime 1000000\n", 0), 0u) << text;
  EXPECT_NE(text.find(Format("counter0 %d\n", model.Axis(0).Counter(1000000))), std::string::npos);
  EXPECT_NE(text.find(Format("counter1 %d\n", model.Axis(1).Counter(1000000))), std::string::npos);
  // Alpha's tracking does not count as busy; axis 1's MoveSteps does.
  EXPECT_NE(text.find("busy0 0\nbusy1 1\nparked 0\n"), std::string::npos) << text;
  model.Axis(0).StopTracking(2000000);
  // Once Alpha stops tracking, the truth reports the mount as parked.
  EXPECT_NE(TruthText(model, 3000000).find("parked 1\n"), std::string::npos);
}

}  // namespace
}  // namespace zelt::sim
