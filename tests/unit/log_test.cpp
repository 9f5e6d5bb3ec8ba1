/*
 * Tests Log driven by a fake clock inside a temporary documents folder. The tests cover how the
 * file is named and where, and how each line is laid out: a writer-thread mark, a timestamp, the
 * elapsed time since the previous line, and the text. They also check that a line which cannot be
 * written is dropped without an exception and without disturbing the marks of later lines. Lines
 * reads the file back in binary mode, so each line's CR stays in place to be checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "diag/log.h"
#include "platform/main_thread.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/temp_folder.h"
#include "timing/wait.h"

namespace zelt {
namespace {

// Fails any line that is empty or lacks a trailing CR, then strips the CR so the tests compare
// plain text.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  // The thread id is printed as four hex digits, so 0x1A2 appears as "0x01A2".
  LogTest() { clock.SetThreadId(0x1A2); }
  test::TempFolder folder;
  test::FakeClock clock;
  test::FakeMainThread mainThread;
};

TEST_F(LogTest, LoadMeasuresCounterAndNamesFile) {
  Log log(clock, folder.path());
  // Loading waits 200 ms on the clock to measure the counter, which gives 0.1 µs per count for the
  // fake.
  EXPECT_EQ(clock.SleptMilliseconds(), 200);
  EXPECT_DOUBLE_EQ(log.CounterScale(), 0.1);  // µs per count of the fake counter
  const std::filesystem::path file(log.FilePath());
  EXPECT_EQ(file.parent_path(), std::filesystem::path(folder.path()) / "ZELT32" / "ZELT32_logs");
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
  const std::string name = file.filename().string();
  // The name is "ZELT32_DLL_", ten digits and ".log". The first non-digit after position 11 must
  // sit at 21.
  ASSERT_EQ(name.size(), std::string("ZELT32_DLL_0123456789.log").size());
  EXPECT_EQ(name.substr(0, 11), "ZELT32_DLL_");
  EXPECT_EQ(name.find_first_not_of("0123456789", 11), 21u);
  EXPECT_FALSE(std::filesystem::exists(file));  // created by the first line
}

TEST_F(LogTest, LineFormatWithElapsedForms) {
  Log log(clock, folder.path());
  log.SetEnabled(true);
  // The date is a day count plus a fraction of a day. Here the fraction is 13:05:09 plus 7 ms,
  // which shows up as ".007".
  clock.SetNow(46371.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0 + 0.007 / 86400.0);
  log.LogLine("Place", "first");
  clock.AdvanceMicroseconds(350);
  log.WriteLog("second");
  clock.AdvanceMicroseconds(1500);
  log.TraceEnter("ReadEncoder");
  clock.AdvanceMicroseconds(2240000);
  log.TraceExit("ReadEncoder");
  const auto lines = Lines(log.FilePath());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 35), " [0x01A2]: 15/12/2026 13:05:09.007 ");
  EXPECT_EQ(lines[0].substr(lines[0].find(" : ")), " : (Place) first");
  // Elapsed times below 1000 µs print in µs, 1500 µs prints as 1.5 ms and 2240000 µs as 2.2 s.
  EXPECT_NE(lines[1].find(" {350 µs} : second"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" {1.5 ms} : ->>>  ReadEncoder enter"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(" {2.2 s} : ReadEncoder exit  ->>>"), std::string::npos) << lines[3];
}

// The line starts with '@' instead of a space when its writer thread differs from the previous
// line's writer.
TEST_F(LogTest, ThreadMarkShowsChangeOfWriter) {
  Log log(clock, folder.path());
  log.SetEnabled(true);
  clock.SetThreadId(0xBEEF);
  log.WriteLog("other thread");
  log.WriteLog("same thread");
  const auto lines = Lines(log.FilePath());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 10), "@[0xBEEF]:");
  EXPECT_EQ(lines[1].substr(0, 10), " [0xBEEF]:");
}

// TraceBegin writes "^" and then an enter line, TraceEnd writes an exit line and then "¤", and the
// waiter adds one Waiting line.
TEST_F(LogTest, BeginEndAndWaitTexts) {
  Log log(clock, folder.path());
  timing::Waiter waiter(mainThread, clock, log);
  log.SetEnabled(true);
  log.TraceBegin("STOPTelescope");
  log.TraceEnd("STOPTelescope");
  waiter.Step("MoveTelescope");
  const auto lines = Lines(log.FilePath());
  ASSERT_EQ(lines.size(), 5u);
  const char* texts[] = {"^", "STOPTelescope enter", "STOPTelescope exit", "¤",
                         "Waiting >>> [MoveTelescope]"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].substr(lines[i].find(" : ") + 3), texts[i]);
}

TEST_F(LogTest, UnwritableFileLosesLinesSilently) {
  Log log(clock, folder.path());
  log.SetEnabled(true);
  std::filesystem::create_directory(log.FilePath());  // a folder where the file should be
  EXPECT_NO_THROW(log.LogLine("Place", "lost"));
}

// The lost line updates neither the last writer nor the last time. "next" is therefore measured
// from "first" (300 + 200 = 500 µs) and compared with that line's thread, so no '@' appears.
TEST_F(LogTest, LostLineLeavesMarkAndElapsedToTheLineBefore) {
  Log log(clock, folder.path());
  log.SetEnabled(true);
  log.WriteLog("first");
  // For one line a folder stands where the file should be: that line is lost.
  const std::string aside = folder.path() + "/aside.log";
  std::filesystem::rename(log.FilePath(), aside);
  std::filesystem::create_directory(log.FilePath());
  clock.AdvanceMicroseconds(300);
  clock.SetThreadId(0xBEEF);
  log.WriteLog("lost");
  std::filesystem::remove(log.FilePath());
  std::filesystem::rename(aside, log.FilePath());

  clock.AdvanceMicroseconds(200);
  clock.SetThreadId(0x1A2);
  log.WriteLog("next");
  const auto lines = Lines(log.FilePath());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 10), " [0x01A2]:") << lines[1];  // same writer as "first"
  EXPECT_NE(lines[1].find(" {500 µs} : next"), std::string::npos) << lines[1];
}

// A trailing slash on the folder must not double the separator. An empty folder leaves no path,
// makes SetEnabled(true) have no effect, and sets the Problem text.
TEST_F(LogTest, FolderPathHasOneSeparatorAndNoFolderMeansNoLog) {
  {
    Log log(clock, folder.path() + "/");
    EXPECT_EQ(std::filesystem::path(log.FilePath()).parent_path().string(),
              folder.path() + "/ZELT32/ZELT32_logs");
    EXPECT_EQ(log.Problem(), "");
  }
  // Without a documents folder nothing goes to the root: no file, logging stays off.
  Log log(clock, "");
  log.SetEnabled(true);
  EXPECT_FALSE(log.Enabled());
  EXPECT_EQ(log.FilePath(), "");
  EXPECT_EQ(log.Problem(), "Dossier Documents introuvable : journal désactivé");
  EXPECT_NO_THROW(log.LogLine("Place", "lost"));
}

TEST(LogText, ElapsedForms) {
  EXPECT_EQ(Log::ElapsedText(350), " {350 µs}");
  EXPECT_EQ(Log::ElapsedText(999), " {999 µs}");
  EXPECT_EQ(Log::ElapsedText(1500), " {1.5 ms}");
  EXPECT_EQ(Log::ElapsedText(2240000), " {2.2 s}");
  // Day 2.5 prints as noon on the first day.
  EXPECT_EQ(Log::DateTimeText(2.0 + 0.5), "01/01/1900 12:00:00.000");
}

}  // namespace
}  // namespace zelt
