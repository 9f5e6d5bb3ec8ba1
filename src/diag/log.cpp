/*
 * Implements the log's set-up and its single writer, WriteLog. The constructor seeds a random file
 * name from the performance counter and the clock, measures the counter's scale over a 200 ms
 * sleep and creates the folder. WriteLog, under the recursive lock, first passes the text to the
 * mirror, then, if file logging is on, stamps it with thread, date-time and elapsed time and
 * appends it. The other writers build their text and call WriteLog, checking Enabled first so
 * nothing is formatted while logging is off.
 */
#include "diag/log.h"

#include <cmath>
#include <random>

#include "common/error.h"
#include "common/format.h"
#include "common/numbers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zelt {
namespace {

// The same seed always yields the same digits; each digit is drawn uniformly from 0 to 9.
std::string RandomDigits(uint64_t seed, int count) {
  std::mt19937_64 generator(seed);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + digit(generator));
  return digits;
}

// Days since 1899-12-30 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  // Subtracting 25569 gives days since 1970-01-01. For example, 25569 makes z 719468, era 4, doe
  // 135080, yoe 369, doy 306 and mp 10, which gives 01/01/1970.
  int64_t z = days - 25569 + 719468;  // shift to 0000-03-01 based count
  // Floors the division for negative z, so each era spans exactly 146097 days.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

Log::Log(platform::Clock& clock, const std::string& documentsFolder) : clock_(clock) {
  // Mixing the counter with the time in milliseconds makes two loads unlikely to share a seed.
  const uint64_t seed = static_cast<uint64_t>(clock_.PerformanceCounter()) ^
                        static_cast<uint64_t>(clock_.Now() * 86400000.0);
  const std::string fileName = "ZELT32_DLL_" + RandomDigits(seed, 10) + ".log";
  // Taken before the 200 ms sleep, so the first line's elapsed time includes the calibration.
  lastCounter_ = clock_.PerformanceCounter();
  const int64_t start = clock_.PerformanceCounter();
  clock_.Sleep(200);
  const int64_t counts = clock_.PerformanceCounter() - start;
  // Gives microseconds per count: 2,000,000 counts in 200 ms gives 0.1. A counter that does not
  // advance leaves the scale at 1.0.
  counterScale_ = counts > 0 ? 200.0 / static_cast<double>(counts) * 1000.0 : 1.0;
  const std::string folder =
      platform::JoinPath(platform::JoinPath(documentsFolder, "ZELT32"), "ZELT32_logs");
  // An empty path leaves filePath_ empty, so SetEnabled keeps file logging off.
  if (folder.empty()) {
    problem_ = kNoLogFolderText;
  } else {
    platform::CreateFolders(folder);
    filePath_ = platform::JoinPath(folder, fileName);
  }
  lastThread_ = clock_.CurrentThreadId();
}

void Log::SetEnabled(bool enabled) {
  enabled_.store(enabled && !filePath_.empty(), std::memory_order_relaxed);
}

bool Log::Enabled() const {
  return enabled_.load(std::memory_order_relaxed) || mirrored_.load(std::memory_order_relaxed);
}

void Log::SetMirror(std::function<void(const std::string& text)> mirror) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  mirrored_.store(static_cast<bool>(mirror), std::memory_order_relaxed);
  mirror_ = std::move(mirror);
}

std::string Log::ElapsedText(int64_t micros) {
  // 999 µs prints as an integer; 1500 µs prints as " {1.5 ms}".
  if (micros < 1000) return Format(" {%d µs}", micros);
  if (micros < 1000000) return Format(" {%1.1f ms}", static_cast<double>(micros) / 1000.0);
  return Format(" {%1.1f s}", static_cast<double>(micros) / 1000000.0);
}

std::string Log::DateTimeText(double dateTime) {
  // Rounding to the millisecond before splitting can carry 23:59:59.9996 into the next day.
  const int64_t totalMs = static_cast<int64_t>(std::floor(dateTime * 86400000.0 + 0.5));
  int64_t days = totalMs / 86400000;
  int64_t msOfDay = totalMs % 86400000;
  // The % operator truncates toward zero, so a negative remainder borrows a day.
  if (msOfDay < 0) {
    msOfDay += 86400000;
    --days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const int64_t seconds = msOfDay / 1000;
  return Format("%02d/%02d/%04d %02d:%02d:%02d.%03d", day, month, year, seconds / 3600,
                (seconds / 60) % 60, seconds % 60, msOfDay % 1000);
}

void Log::WriteLog(std::string_view text) {
  if (!Enabled()) return;
  try {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The mirror gets the unstamped text even when file logging is off.
    if (mirror_) mirror_(std::string(text));
    if (!enabled_.load(std::memory_order_relaxed)) return;
    const int64_t counter = clock_.PerformanceCounter();
    const double now = clock_.Now();
    const uint32_t thread = clock_.CurrentThreadId();
    const int64_t micros = Round(static_cast<double>(counter - lastCounter_) * counterScale_);
    // "@" marks a line written by a different thread from the previous written line.
    std::string line = thread == lastThread_ ? " " : "@";
    line += Format("[0x%.4X]: ", thread);
    line += DateTimeText(now);
    line += ElapsedText(micros);
    line += " : ";
    line += text;
    // A line that cannot be written is lost; the next line is stamped against the one before
    // it in the file.
    if (platform::AppendLine(filePath_, line)) {
      lastCounter_ = counter;
      lastThread_ = thread;
    }
  } catch (...) {
    // Logging never raises to its caller.
  }
}

void Log::LogLine(std::string_view where, std::string_view text) {
  if (!Enabled()) return;
  std::string line = "(";
  line += where;
  line += ") ";
  line += text;
  WriteLog(line);
}

void Log::TraceEnter(std::string_view where) {
  if (!Enabled()) return;
  WriteLog("->>>  " + std::string(where) + " enter");
}

void Log::TraceExit(std::string_view where) {
  if (!Enabled()) return;
  WriteLog(std::string(where) + " exit  ->>>");
}

void Log::TraceBegin(std::string_view where) {
  if (!Enabled()) return;
  WriteLog("^");
  WriteLog(std::string(where) + " enter");
}

void Log::TraceEnd(std::string_view where) {
  if (!Enabled()) return;
  WriteLog(std::string(where) + " exit");
  WriteLog("¤");
}

void Log::LogException(std::string_view place) {
  if (!Enabled()) return;
  const std::string message = MessageOf(std::current_exception());
  LogLine(place, "Exception dans " + std::string(place) + " : " + message);
}

}  // namespace zelt
