/*
 * Tests the settings stores through their openers. A suite run on both the in-memory store and the
 * REGEDIT4 file store checks that each value keeps the kind it was written with and is found
 * whatever its capitals. The file store is then tested alone: what it writes on disk, and that
 * each write reads the file again so writes through several stores all survive. Further tests
 * check that a corrupt or unwritable file raises an error naming it and is left unchanged, and
 * that the file is replaced by renaming, also through a symbolic link. The last tests check that
 * two processes writing at once lose nothing, and where the user's file lives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "common/error.h"
#include "config/memory_settings.h"
#include "platform/regedit_store.h"
#include "platform/settings_store.h"
#include "support/checks.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

namespace fs = std::filesystem;
using platform::RegeditFileOpener;
using platform::RegeditFileStore;

// Reads the whole file as bytes so it can be compared with the exact text expected.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream writes the text unchanged and closes at the end of the statement, so the
// file is complete before the next line runs.
void WriteText(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

using test::ErrorOf;

// The kind rules hold for every backend.
struct Backend {
  // name becomes the suffix of each test's name; make builds an opener for the test's temporary
  // folder.
  const char* name;
  std::function<std::unique_ptr<platform::SettingsStoreOpener>(const std::string& folder)> make;
};

class StoreKinds : public ::testing::TestWithParam<Backend> {
 protected:
  // Members are built in declaration order: the folder exists before the opener takes its path,
  // and the opener exists before the store it opens.
  StoreKinds() : opener(GetParam().make(folder.path())), store(opener->Open()) {}
  test::TempFolder folder;
  std::unique_ptr<platform::SettingsStoreOpener> opener;
  std::unique_ptr<platform::SettingsStore> store;
};

TEST_P(StoreKinds, ValuesKeepTheirKindAndMatchWithoutCase) {
  store->WriteInteger("Port", 7);
  store->WriteFloat("LastAlpha", -1.25e-3);
  store->WriteText("Note", "é \"x\" \\ y");
  store->WriteBool("LogEnabled", true);
  store->WriteInteger("Handle_Caller", -5);

  auto again = opener->Open();  // a later opening sees every value
  // Exists matches whole names only, whatever their capitals: PORT is found, Por is not.
  EXPECT_TRUE(again->Exists("PORT"));
  EXPECT_FALSE(again->Exists("Por"));
  EXPECT_EQ(again->ReadInteger("port"), 7);
  EXPECT_EQ(again->ReadFloat("lastalpha"), -1.25e-3);
  EXPECT_EQ(again->ReadText("NOTE"), "é \"x\" \\ y");
  EXPECT_TRUE(again->ReadBool("logenabled"));
  EXPECT_EQ(again->ReadInteger("Handle_Caller"), -5);

  again->WriteInteger("PORT", 9);  // the same value under other capitals
  // The value was replaced rather than added, so a fresh store reads 9.
  EXPECT_EQ(opener->Open()->ReadInteger("Port"), 9);
}

TEST_P(StoreKinds, WrongKindOrMissingValueRaisesNamingIt) {
  // A read of another kind or of an absent name raises, naming the value as it was asked for; that
  // is why resol_ad stays in lower case in its message.
  store->WriteInteger("Resol_AD", 4608000);
  store->WriteFloat("Backlash", 20);
  store->WriteText("Texte", "20");
  const struct {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {[&] { store->ReadFloat("Resol_AD"); }, "Invalid data type for 'Resol_AD'"},
      {[&] { store->ReadText("resol_ad"); }, "Invalid data type for 'resol_ad'"},
      {[&] { store->ReadInteger("Backlash"); }, "Invalid data type for 'Backlash'"},
      {[&] { store->ReadBool("Backlash"); }, "Invalid data type for 'Backlash'"},
      {[&] { store->ReadText("Backlash"); }, "Invalid data type for 'Backlash'"},
      {[&] { store->ReadInteger("Texte"); }, "Invalid data type for 'Texte'"},
      {[&] { store->ReadFloat("Texte"); }, "Invalid data type for 'Texte'"},
      {[&] { store->ReadInteger("Absent"); }, "Failed to get data for 'Absent'"},
      {[&] { store->ReadFloat("Absent"); }, "Failed to get data for 'Absent'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message);
}

// Test names end in each backend's name; the memory opener ignores the folder.
INSTANTIATE_TEST_SUITE_P(Backends, StoreKinds,
                         ::testing::Values(Backend{"Memory",
                                                   [](const std::string&) {
                                                     return std::make_unique<MemorySettings>();
                                                   }},
                                           Backend{"RegeditFile",
                                                   [](const std::string& folder) {
                                                     return std::make_unique<RegeditFileOpener>(
                                                         folder + "/ZELT32/zelt32.reg");
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

class RegeditStoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.path() + "/ZELT32/zelt32.reg"; }
  test::TempFolder folder;
};

TEST_F(RegeditStoreTest, OpeningCreatesFolderAndFileAndWritesKeepStoredSpelling) {
  RegeditFileOpener opener(Path());
  auto store = opener.Open();
  // Opening alone writes a file holding the header, the ZELT32 key and a closing blank line.
  EXPECT_EQ(FileText(Path()), "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\n\n");

  store->WriteInteger("Angle_Horaire_Critique_Est", 1);
  store->WriteFloat("angle_horaire_critique_est", 0.5);  // same value, other capitals
  store->WriteFloat("Backlash", 20.0);
  // The float written under other capitals replaces the integer in place and keeps the first
  // spelling; the value changes from dword to eight hex bytes.
  EXPECT_EQ(FileText(Path()),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\n"
            "\"Angle_Horaire_Critique_Est\"=hex:00,00,00,00,00,00,e0,3f\n"
            "\"Backlash\"=hex:00,00,00,00,00,00,34,40\n\n");
}

TEST_F(RegeditStoreTest, WritesThroughSeveralStoresAreAllKept) {
  RegeditFileOpener opener(Path());
  // Both stores are opened before either writes, so each write has to pick up what the other
  // wrote.
  auto first = opener.Open();
  auto second = opener.Open();
  first->WriteInteger("A", 1);
  second->WriteInteger("B", 2);  // reads the file again: A stays
  first->WriteInteger("C", 3);   // and B stays
  auto third = opener.Open();
  EXPECT_EQ(third->ReadInteger("A"), 1);
  EXPECT_EQ(third->ReadInteger("B"), 2);
  EXPECT_EQ(third->ReadInteger("C"), 3);
}

TEST_F(RegeditStoreTest, OtherKeysAndHandEditsSurviveAWrite) {
  fs::create_directories(folder.path() + "/ZELT32");
  WriteText(Path(),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Other]\r\n\"X\"=\"y\"\r\n\r\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\zelt32]\r\n\"Port\"=dword:00000003\r\n");
  // The key spelled zelt32 is matched and keeps that spelling; the Other key is written back too,
  // with LF line ends.
  RegeditFileOpener(Path()).Open()->WriteInteger("Port", 4);
  const std::string text = FileText(Path());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n\"X\"=\"y\"\n"), std::string::npos);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\zelt32]\n\"Port\"=dword:00000004\n"),
            std::string::npos);
}

TEST_F(RegeditStoreTest, CorruptOrTruncatedFileRaisesNamingItAndStaysUntouched) {
  const std::string good =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\n\"Port\"=dword:00000003\n"
      "\"Resol_AD\"=dword:00465000\n";
  // Three kinds of damage are tried: a cut inside a line, a dword with one digit, and zero bytes
  // filling the same length.
  const std::string damaged[] = {
      good.substr(0, good.size() - 6),                               // cut inside a line
      good.substr(0, good.find("\"Port\"")) + "\"Port\"=dword:3\n",  // damaged value
      std::string(good.size(), '\0'),                                // zeroed by a crash
  };
  fs::create_directories(folder.path() + "/ZELT32");
  for (const std::string& text : damaged) {
    WriteText(Path(), text);
    const std::string atOpen = ErrorOf([&] { RegeditFileOpener(Path()).Open(); });
    EXPECT_EQ(atOpen.rfind("Fichier de réglages corrompu : '" + Path() + "', ligne ", 0), 0u)
        << atOpen;
    // Opening reports the corrupt file with its path and line and does not rewrite it.
    EXPECT_EQ(FileText(Path()), text);

    // Damaged after the store was opened: the next write refuses to replace it.
    WriteText(Path(), good);
    auto store = RegeditFileOpener(Path()).Open();
    WriteText(Path(), text);
    // The store was opened on the good file. The write reads the file again, finds it damaged, and
    // raises without replacing it.
    const std::string atWrite = ErrorOf([&] { store->WriteInteger("Port", 1); });
    EXPECT_NE(atWrite.find(Path()), std::string::npos) << atWrite;
    EXPECT_EQ(FileText(Path()), text);
  }
}

TEST_F(RegeditStoreTest, UnreadableOrUnwritableFileRaisesNamingIt) {
  // A folder at the file's path cannot be read as the file.
  fs::create_directories(Path());  // a folder where the file should be
  EXPECT_EQ(ErrorOf([&] { RegeditFileOpener(Path()).Open(); }),
            "Impossible de lire le fichier de réglages '" + Path() + "'");
  fs::remove(Path());

  auto store = RegeditFileOpener(Path()).Open();
  // Removing the folder under an open store makes the next write fail with the write error.
  fs::remove_all(folder.path() + "/ZELT32");
  EXPECT_EQ(ErrorOf([&] { store->WriteInteger("Port", 1); }),
            "Impossible d'écrire le fichier de réglages '" + Path() + "'");
}

TEST_F(RegeditStoreTest, ReplacementIsAtomicAndKeepsFileMode) {
  auto store = RegeditFileOpener(Path()).Open();
  ::chmod(Path().c_str(), 0600);
  struct stat before {};
  ASSERT_EQ(::stat(Path().c_str(), &before), 0);

  store->WriteInteger("Port", 2);
  struct stat after {};
  ASSERT_EQ(::stat(Path().c_str(), &after), 0);
  // A new inode shows the file was replaced, not rewritten in place; the 0600 mode set before is
  // kept.
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  for (const auto& entry : fs::directory_iterator(folder.path() + "/ZELT32")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "zelt32.reg" || name == "zelt32.reg.lock") << name;  // no temporary file
  }

  store->WriteInteger("port", 2);  // nothing changes: the file is not rewritten
  struct stat same {};
  ASSERT_EQ(::stat(Path().c_str(), &same), 0);
  // The same inode shows that a write which changes nothing leaves the file alone.
  EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST_F(RegeditStoreTest, SymbolicLinkKeepsPointingAtTheRewrittenFile) {
  fs::create_directories(folder.path() + "/ZELT32");
  fs::create_directories(folder.path() + "/dotfiles");
  const std::string target = folder.path() + "/dotfiles/zelt32.reg";
  // The target holds only the header, which reads as a document with no keys.
  WriteText(target, "REGEDIT4\n");
  fs::create_symlink(target, Path());
  RegeditFileOpener(Path()).Open()->WriteInteger("Port", 5);
  // The write goes through the link into the target, and the link itself is kept.
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_NE(FileText(target).find("\"Port\"=dword:00000005"), std::string::npos);
}

TEST_F(RegeditStoreTest, NamesAndTextsThatWouldBreakALineAreRefused) {
  auto store = RegeditFileOpener(Path()).Open();
  const std::string before = FileText(Path());
  // A newline in a text, an empty name and a carriage return in a name are each refused, and the
  // file stays as it was.
  EXPECT_EQ(ErrorOf([&] { store->WriteText("Note", "two\nlines"); }),
            "Failed to set data for 'Note'");
  EXPECT_EQ(ErrorOf([&] { store->WriteInteger("", 1); }), "Failed to set data for ''");
  EXPECT_EQ(ErrorOf([&] { store->WriteInteger("A\rB", 1); }), "Failed to set data for 'A\rB'");
  EXPECT_EQ(FileText(Path()), before);
}

TEST_F(RegeditStoreTest, BinaryOfAnotherLengthIsNoFloat) {
  fs::create_directories(folder.path() + "/ZELT32");
  // Four hex bytes are binary but not the eight bytes a float needs.
  WriteText(Path(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\ZELT32]\n\"Lat\"=hex:00,00,00,00\n");
  EXPECT_EQ(ErrorOf([&] { RegeditFileOpener(Path()).Open()->ReadFloat("Lat"); }),
            "Invalid data type for 'Lat'");
}

TEST_F(RegeditStoreTest, TwoProcessesWritingAtOnceLoseNoValue) {
  // Each writer process opens its own store (the file does not exist yet) and writes its own
  // names; the read-modify-write of one must never undo a value of the other.
  constexpr int kWrites = 150;
  const RegeditFileOpener opener(Path());
  // The pipe is a start gate: each child blocks reading it until every write end is closed.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> writers;
  for (const std::string prefix : {"A", "B"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      char go = 0;
      [[maybe_unused]] const ssize_t n = ::read(start[0], &go, 1);  // returns when the pipe closes
      // The child reports through its exit status: 0 when all 150 writes succeed, 1 on any
      // exception. It leaves by _exit, which runs no atexit handlers or static destructors
      // inherited from the parent.
      int status = 0;
      try {
        auto store = opener.Open();
        for (int i = 0; i < kWrites; ++i) store->WriteInteger(prefix + std::to_string(i), i);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    // The parent keeps both pipe ends open until both children exist, then closes them to release
    // both at once.
    writers.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);  // both writers start now
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto store = opener.Open();
  std::vector<std::string> lost;
  for (const std::string prefix : {"A", "B"})
    for (int i = 0; i < kWrites; ++i)
      if (!store->Exists(prefix + std::to_string(i))) lost.push_back(prefix + std::to_string(i));
  // The text after << is built only when the check fails, that is, when lost holds at least one
  // name.
  EXPECT_TRUE(lost.empty()) << lost.size() << " lost, first " << lost.front();
}

// Sets an environment variable for the test's duration.
class ScopedEnv {
 public:
  // Saves any previous value, then sets the new one, or removes the variable when no value is
  // given.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  // Puts back the saved value, or removes the variable if it was unset before.
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as the string literals passed
  // here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(RegeditStoreTest, UserStoreLivesInTheConfigFolder) {
  ScopedEnv home("HOME", folder.path() + "/home");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.path() + "/xdg");
    // An absolute XDG_CONFIG_HOME holds the ZELT32 folder.
    platform::UserSettingsStore().Open()->WriteInteger("Port", 6);
    EXPECT_NE(FileText(folder.path() + "/xdg/ZELT32/zelt32.reg").find("\"Port\"=dword:00000006"),
              std::string::npos);
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME/.config.
    platform::UserSettingsStore().Open()->WriteInteger("Port", 8);
    EXPECT_NE(
        FileText(folder.path() + "/home/.config/ZELT32/zelt32.reg").find("\"Port\"=dword:00000008"),
        std::string::npos);
  }
}

}  // namespace
}  // namespace zelt::config
