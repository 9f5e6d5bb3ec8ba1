// The diagnostic log: one file per load of the library, one line per event, each line stamped
// with the writing thread, the local date and time to the millisecond and the time elapsed
// since the previous line (performance counter). Logging is off until the settings turn it on;
// lines asked for meanwhile are not kept. Every member may be called from any thread; LogLock
// makes each line one atomic step. Logging never raises: a line that cannot be written is lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace zelt::platform {
class Clock;
}

namespace zelt {

inline constexpr const char* kNoLogFolderText = "Dossier Documents introuvable : journal désactivé";

class Log {
 public:
  // Set-up at load: prepares the file name (ten random digits), measures the counter scale over
  // 200 ms and creates "<documents>/ZELT32/ZELT32_logs/". The file itself is created by the
  // first line written. The constructing thread counts as the last writer. With no documents
  // folder (empty text) there is no log file: logging stays off and Problem() says why.
  Log(platform::Clock& clock, const std::string& documentsFolder);

  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Logging stays off when there is no log file.
  void SetEnabled(bool enabled);
  // Lines are logged, whether or not the file takes them, while logging is on or a mirror is
  // set.
  bool Enabled() const;
  // Each line's text (without its stamp) also goes to `mirror`, on the writing thread, with
  // LogLock held; an empty function removes it. Logs without a file too (a host's own log).
  void SetMirror(std::function<void(const std::string& text)> mirror);

  // Full path of this load's log file; empty when there is none.
  const std::string& FilePath() const { return filePath_; }
  // Why there is no log file (kNoLogFolderText), for the caller to show; empty otherwise.
  const std::string& Problem() const { return problem_; }
  // Microseconds per performance-counter count, measured at load.
  double CounterScale() const { return counterScale_; }

  // The one writer: one line when logging is on.
  void WriteLog(std::string_view text);

  void LogLine(std::string_view where, std::string_view text);  // "(where) text"
  void TraceEnter(std::string_view where);                      // "->>>  where enter"
  void TraceExit(std::string_view where);                       // "where exit  ->>>"
  void TraceBegin(std::string_view where);                      // "^", "where enter"
  void TraceEnd(std::string_view where);                        // "where exit", "¤"
  // Logs the exception in flight as "Exception dans <place> : <message>" at place `place`.
  // Call from a catch block, then rethrow.
  void LogException(std::string_view place);

  // Runs `body`; an exception leaving it is logged by LogException(place) and raised again.
  template <typename Body>
  decltype(auto) Guard(std::string_view place, Body&& body) {
    try {
      return std::forward<Body>(body)();
    } catch (...) {
      LogException(place);
      throw;
    }
  }

  // The elapsed-time part of a line for `micros` microseconds: " {350 µs}", " {1.5 ms}",
  // " {2.2 s}".
  static std::string ElapsedText(int64_t micros);
  // "dd/mm/yyyy hh:nn:ss.zzz" for a local date-time in days since 1899-12-30.
  static std::string DateTimeText(double dateTime);

 private:
  platform::Clock& clock_;
  std::recursive_mutex lock_;  // LogLock; other layers may hold their own locks around a line
  std::atomic<bool> enabled_{false};
  std::atomic<bool> mirrored_{false};
  std::function<void(const std::string&)> mirror_;  // LogLock
  std::string filePath_;
  std::string problem_;
  double counterScale_ = 1.0;
  int64_t lastCounter_ = 0;
  uint32_t lastThread_ = 0;
};

}  // namespace zelt
