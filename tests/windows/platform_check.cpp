// zelt32-platform-check.exe: the Windows platform layer exercised for real under Wine64:
// clock, documents folder, folder creation, the log's ANSI line append with sharing, the
// version resource of the DLL beside it, the log writing through all of them, the registry
// settings store and the atomic file replacement.
// Prints one verdict per check; exit code 0 when all pass.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "diag/log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/main_thread.h"
#include "platform/settings_store.h"
#include "platform/version.h"
#include "platform/whole_file.h"

namespace {

using namespace zelt;

// Counts failed checks across every Check function; a failure does not stop the later checks, and
// main turns the count into the exit code.
int failures = 0;

std::filesystem::path Path(const std::string& utf8) {
  // Builds the path from a u8string so the narrow bytes are read as UTF-8, matching the strings
  // the platform functions take; the "é" folder depends on this.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void Verdict(bool ok, const std::string& what) {
  if (!ok) ++failures;
  std::cout << (ok ? "  ok    " : "  FAIL  ") << what << '\n';
}

std::string FileBytes(const std::string& path) {
  // Reads in binary so CR LF pairs stay as written; a file that cannot be opened gives an empty
  // string, which fails any comparison.
  std::ifstream in(Path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckClock() {
  platform::Clock& clock = platform::SystemClock();
  const double local = clock.Now();
  const double utc = clock.UtcNow();
  const platform::TimeZoneInfo zone = clock.TimeZone();
  Verdict(zone.result != platform::TimeZoneInfo::Result::Failed, "time-zone information read");
  // The effective bias in minutes adds the daylight or standard part, whichever the zone reports
  // as current; bias -60 with standardBias 0 gives -60.
  const int32_t bias =
      zone.bias + (zone.result == platform::TimeZoneInfo::Result::Daylight ? zone.daylightBias
                                                                           : zone.standardBias);
  Verdict(local > 45000.0 && local < 80000.0, "Now is a plausible date: " + std::to_string(local));
  // Now and UtcNow are day counts, so the bias is divided by 1440. With bias -60, utc - local must
  // lie within five seconds (5/86400 day) of -0.041667.
  Verdict(std::fabs(utc - local - bias / 1440.0) < 5.0 / 86400.0,
          "UtcNow = Now + bias (" + std::to_string(bias) + " min)");
  const int64_t before = clock.PerformanceCounter();
  clock.Sleep(50);
  const int64_t after = clock.PerformanceCounter();
  // Only checks that the counter increases across the 50 ms sleep, not how fast it runs.
  Verdict(after > before, "performance counter advances over a sleep");
  Verdict(clock.CurrentThreadId() != 0, "thread identifier");
}

void CheckFiles(const std::string& scratch) {
  const std::string documents = platform::DocumentsFolder();
  Verdict(!documents.empty() && std::filesystem::is_directory(Path(documents)),
          "documents folder: " + documents);
  const char sep = platform::PathSeparator();
  // Three levels below scratch, one with a non-ASCII name, so CreateFolders must create the
  // intermediate folders and handle UTF-8.
  const std::string nested = scratch + sep + "a" + sep + "é" + sep + "c";
  Verdict(platform::CreateFolders(nested) && std::filesystem::is_directory(Path(nested)),
          "nested folders created");
  // Calling again on an existing folder, given with a trailing separator, must still report
  // success.
  Verdict(platform::CreateFolders(nested + sep), "existing folder with a trailing separator");

  const std::string file = nested + sep + "lines.log";
  Verdict(platform::AppendLine(file, "{350 µs} ¤ é"), "first line appended");
  {
    // The reader stays open for this scope, so the second AppendLine runs while another handle
    // shares the file.
    std::ifstream reader(Path(file), std::ios::binary);  // a reader meanwhile
    Verdict(reader.good() && platform::AppendLine(file, "second"),
            "line appended while a reader has the file open");
  }
  // Each line ends in CR LF, and each non-ASCII character of the UTF-8 input becomes a single
  // byte.
  Verdict(FileBytes(file) == "{350 \xB5s} \xA4 \xE9\r\nsecond\r\n",
          "lines written in the ANSI code page with CR LF");

  const std::wstring wide = Path(file).wstring();
  int locked = -1;
  // _SH_DENYRW denies others both reading and writing, so AppendLine must return false. If the
  // open fails, locked stays -1 and the check fails too.
  _wsopen_s(&locked, wide.c_str(), _O_RDWR, _SH_DENYRW, _S_IREAD | _S_IWRITE);
  Verdict(locked >= 0 && !platform::AppendLine(file, "lost"),
          "a file another program holds locked refuses the line");
  if (locked >= 0) _close(locked);
}

void CheckVersion() {
  // The read value must equal ZELT32_FILE_VERSION; an empty optional prints as "(none)".
  const auto version = platform::ReadVersionString("FileVersion");
  Verdict(version && *version == ZELT32_FILE_VERSION,
          "FileVersion of Zelt32_Telescope.dll: " + version.value_or("(none)"));
  Verdict(!platform::ReadVersionString("NoSuchField"), "an absent field reads as none");
}

void CheckLog(const std::string& scratch) {
  // The file is read back right after the calls, so the lines must already be on disk when LogLine
  // and TraceBegin return.
  Log log(platform::SystemClock(), scratch);
  // The scale is in microseconds per counter count; the range (0, 10) only rejects a zero or
  // absurd scale.
  Verdict(log.CounterScale() > 0.0 && log.CounterScale() < 10.0,
          "counter scale " + std::to_string(log.CounterScale()) + " us per count");
  log.SetEnabled(true);
  log.LogLine("Place", "µ");
  log.TraceBegin("STOPTelescope");
  const std::string text = FileBytes(log.FilePath());
  // Checks the first line's shape: a leading space, "[0x" from offset 1, and a slash five
  // characters after the start of "]: ".
  const bool shape = text.size() > 40 && text[0] == ' ' && text.compare(1, 3, "[0x") == 0 &&
                     text.find("]: ") != std::string::npos && text[text.find("]: ") + 5] == '/';
  Verdict(shape, "log line shape: " + text.substr(0, text.find('\r')));
  // The µ passed in UTF-8 must appear as its one ANSI byte after " : (Place) ".
  Verdict(text.find(" : (Place) \xB5\r\n") != std::string::npos, "log text in ANSI");
  // TraceBegin must have written both a "^" line and an "enter" line for the name.
  Verdict(text.find(" : ^\r\n") != std::string::npos &&
              text.find(" : STOPTelescope enter\r\n") != std::string::npos,
          "trace lines");
}

template <typename Body>
bool Raises(const std::string& text, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return text == e.what();
  }
  return false;
}

// The registry key of the throw-away prefix: typed values, names in other capitals, the kind
// and missing-value errors.
void CheckSettingsStore() {
  // Values are written through one opened store and read through a second Open, so they must reach
  // the registry rather than stay in the first object.
  auto store = platform::UserSettingsStore().Open();
  store->WriteInteger("Check_Port", 7);
  store->WriteFloat("Check_Backlash", 20.25);
  store->WriteText("Check_Text", "Équipe");
  store->WriteBool("Check_Flag", true);
  auto again = platform::UserSettingsStore().Open();
  Verdict(again->ReadInteger("check_port") == 7, "integer read back under other capitals");
  // Exact equality holds because 20.25 is exactly representable as a double.
  Verdict(again->ReadFloat("CHECK_BACKLASH") == 20.25, "8-byte float read back");
  Verdict(again->ReadText("Check_Text") == "Équipe", "text read back in UTF-8");
  Verdict(again->ReadBool("Check_Flag"), "boolean read back");
  Verdict(!again->Exists("Check_Absent"), "absent value does not exist");
  Verdict(Raises("Invalid data type for 'Check_Port'", [&] { again->ReadFloat("Check_Port"); }),
          "reading an integer as a float is refused");
  Verdict(Raises("Invalid data type for 'Check_Backlash'",
                 [&] { again->ReadInteger("Check_Backlash"); }),
          "reading a float as an integer is refused");
  Verdict(
      Raises("Failed to get data for 'Check_Absent'", [&] { again->ReadInteger("Check_Absent"); }),
      "reading an absent value is refused");
}

void CheckWholeFile(const std::string& scratch) {
  // Joins with a backslash directly instead of PathSeparator.
  const std::string path = scratch + "\\replace.ini";
  Verdict(platform::ReplaceFileContent(path, "[A]\r\nk=1\r\n"), "first replacement");
  // The first call creates the file; the second must replace content that already exists.
  Verdict(platform::ReplaceFileContent(path, "[A]\r\nk=2\r\n"), "second replacement");
  std::string content;
  Verdict(platform::ReadWholeFile(path, content) == platform::FileReadResult::Ok &&
              content == "[A]\r\nk=2\r\n",
          "replaced content read back byte for byte");
  Verdict(platform::ReadWholeFile(scratch + "\\absent.ini", content) ==
              platform::FileReadResult::Missing,
          "a missing file reads as missing");
  size_t leftovers = 0;
  // Counts regular files other than replace.ini and the .log files of earlier checks, so any
  // temporary file left by ReplaceFileContent is counted; the "a" folder tree is skipped as not
  // regular.
  for (const auto& entry : std::filesystem::directory_iterator(Path(scratch)))
    if (entry.path().filename() != "replace.ini" && entry.is_regular_file() &&
        entry.path().extension() != ".log")
      ++leftovers;
  Verdict(leftovers == 0, "no temporary file left behind");
}

}  // namespace

int main() {
  const std::u8string path =
      (std::filesystem::temp_directory_path() / "zelt32-platform-check").u8string();
  // The u8string is copied byte for byte, so scratch holds the temp path in UTF-8.
  const std::string scratch(path.begin(), path.end());
  std::error_code ignored;
  // Removes any earlier scratch tree so every check starts without it; removal errors are ignored.
  std::filesystem::remove_all(Path(scratch), ignored);
  std::cout << "== platform check (" << scratch << ")\n";
  CheckClock();
  // CheckFiles creates scratch through its nested path, and CheckWholeFile later iterates that
  // folder, so this order is required.
  CheckFiles(scratch);
  CheckVersion();
  CheckLog(scratch);
  CheckSettingsStore();
  CheckWholeFile(scratch);
  std::filesystem::remove_all(Path(scratch), ignored);
  std::cout << (failures == 0 ? "PASS" : "FAIL") << " platform check\n";
  return failures == 0 ? 0 : 1;
}
