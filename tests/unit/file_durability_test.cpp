// A process killed at any instant of a write leaves the old or the new file, never a torn one:
// a forked writer rewrites the file in a loop with two alternating contents and is killed at
// random instants (fixed seed, so a failure reproduces); after each kill the driver's own
// reader must find exactly one of the two contents. Covers the three files the driver
// rewrites: the Linux settings store, the settings file and a PEC file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "config/ini_file.h"
#include "config/pec_file.h"
#include "platform/regedit_store.h"
#include "support/temp_folder.h"

namespace zelt {
namespace {

constexpr int kKills = 200;
constexpr unsigned kSeed = 20160306;

// Long enough that a write takes several system calls.
std::string Filler(char c) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += std::string(1, c) + std::to_string(i) + ",";
  return text;
}

struct KillCounts {
  int first = 0;   // the reader found the first content
  int second = 0;  // the second one
};

// Starts `write(k)` for k = 1, 2, 3... in a child until it is killed, kKills times; after each
// kill `read()` gives 0 or 1 for the content found (its own assertions catch anything else).
// `write(0)` has run before the first child.
KillCounts KillWriters(const std::function<void(int)>& write, const std::function<int()>& read) {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  KillCounts counts;
  write(0);
  int start = 1;
  for (int kill = 0; kill < kKills && !::testing::Test::HasFailure(); ++kill) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The child never returns into the test framework.
      try {
        for (int k = start;; ++k) write(k);
      } catch (...) {
      }
      ::_exit(3);
    }
    EXPECT_GT(child, 0);
    if (child <= 0) break;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    const int found = read();
    (found == 0 ? counts.first : counts.second)++;
    // The next writer starts with the other content, so that every kill can tear a change.
    start = found == 0 ? 1 : 0;
  }
  return counts;
}

TEST(FileDurability, SettingsStoreIsOldOrNewAfterAKillAnywhere) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/zelt32.reg";
  const std::string texts[2] = {Filler('a'), Filler('b')};
  {
    platform::RegeditFileStore store(path);
    store.WriteInteger("Port", 7);
    store.WriteFloat("LastAlpha", 1.25);
  }
  const KillCounts counts = KillWriters(
      [&](int k) {
        platform::RegeditFileStore store(path);
        store.WriteText("Blob", texts[k % 2]);
      },
      [&] {
        const platform::RegeditFileStore store(path);  // raises on a corrupt file
        EXPECT_EQ(store.ReadInteger("Port"), 7);
        EXPECT_EQ(store.ReadFloat("LastAlpha"), 1.25);
        const std::string blob = store.ReadText("Blob");
        EXPECT_TRUE(blob == texts[0] || blob == texts[1]) << blob.substr(0, 40);
        return blob == texts[0] ? 0 : 1;
      });
  EXPECT_GT(counts.first, 0);
  EXPECT_GT(counts.second, 0);
}

TEST(FileDurability, SettingsFileIsOldOrNewAfterAKillAnywhere) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/zelt32.ini";
  const std::string texts[2] = {Filler('c'), Filler('d')};
  {
    config::IniFile file(path);
    file.WriteString("Configuration", "LastAlpha", "1.25");
  }
  const KillCounts counts = KillWriters(
      [&](int k) { config::IniFile(path).WriteString("Configuration", "Blob", texts[k % 2]); },
      [&] {
        const config::IniFile file(path);
        EXPECT_EQ(file.ReadString("Configuration", "LastAlpha", ""), "1.25");
        const std::string blob = file.ReadString("Configuration", "Blob", "");
        EXPECT_TRUE(blob == texts[0] || blob == texts[1]) << blob.substr(0, 40);
        return blob == texts[0] ? 0 : 1;
      });
  EXPECT_GT(counts.first, 0);
  EXPECT_GT(counts.second, 0);
}

TEST(FileDurability, PecFileIsOldOrNewAfterAKillAnywhere) {
  test::TempFolder folder;
  const std::string path = folder.path() + "/table.ini";
  config::PecMemory tables[2]{};
  for (size_t i = 0; i < tables[0].size(); ++i) {
    tables[0][i] = static_cast<uint8_t>(i * 7 + 1);
    tables[1][i] = static_cast<uint8_t>(255 - i * 3);
  }
  const KillCounts counts = KillWriters([&](int k) { config::WritePecFile(path, tables[k % 2]); },
                                        [&] {
                                          const config::PecMemory read =
                                              config::ReadPecFile(config::IniFile(path));
                                          EXPECT_TRUE(read == tables[0] || read == tables[1]);
                                          return read == tables[0] ? 0 : 1;
                                        });
  EXPECT_GT(counts.first, 0);
  EXPECT_GT(counts.second, 0);
}

}  // namespace
}  // namespace zelt
