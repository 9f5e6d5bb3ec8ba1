/*
 * Checks how the ini settings path is built from a documents folder. The path gets exactly one
 * separator whatever the folder ends with, and the ZELT32 folder is created on the way. An empty
 * folder is refused by SettingsFilePath, used for writing, but is only logged by
 * SettingsFilePathToRead, whose empty path then reads as no file.
 */
#include "config/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "config/ini_file.h"
#include "platform/paths.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/log_texts.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

TEST(SettingsFile, JoinPathPutsOneSeparatorAndNothingForNoFolder) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/home/u/Documents", "ZELT32", "/home/u/Documents/ZELT32"},
      {"/home/u/Documents/", "ZELT32", "/home/u/Documents/ZELT32"},
      {"/", "x.ini", "/x.ini"},
      {"", "ZELT32", ""},
  };
  // An empty folder gives an empty path, not the bare name.
  for (const auto& c : cases) EXPECT_EQ(platform::JoinPath(c.folder, c.name), c.path) << c.folder;
}

TEST(SettingsFile, PathHasOneSeparatorWhateverTheFolderEndsWith) {
  test::TempFolder folder;
  const std::string expected = folder.path() + "/ZELT32/zelt32.ini";
  EXPECT_EQ(SettingsFilePath(folder.path()), expected);
  EXPECT_EQ(SettingsFilePath(folder.path() + "/"), expected);
  // Building the path also creates the ZELT32 folder.
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/ZELT32"));
}

TEST(SettingsFile, NoDocumentsFolderRefusesTheWriterAndLogsForTheReader) {
  const std::string text = "Dossier Documents introuvable : fichier zelt32.ini ni lu ni écrit";
  try {
    SettingsFilePath("");
    ADD_FAILURE() << "no error";
  } catch (const DriverError& e) {
    EXPECT_EQ(std::string(e.what()), text);
  }

  test::TempFolder folder;
  test::FakeClock clock;
  test::FakeMainThread mainThread;
  Log log(clock, folder.path());
  // Logging is switched on so the reader's message can be seen.
  log.SetEnabled(true);
  const std::string path = SettingsFilePathToRead("", log, "InitCodeurs");
  EXPECT_EQ(path, "");
  EXPECT_EQ(IniFile(path).ReadInteger("Configuration", "Port", 1), 1);  // reads as no file
  // The reader logs the same text the writer raises, prefixed with the caller's name in brackets.
  EXPECT_EQ(test::LogTexts(log), std::vector<std::string>{"(InitCodeurs) " + text});
  EXPECT_EQ(SettingsFilePathToRead(folder.path(), log, "InitCodeurs"),
            folder.path() + "/ZELT32/zelt32.ini");
}

}  // namespace
}  // namespace zelt::config
