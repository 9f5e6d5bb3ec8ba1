// The simulator program run as a child process, for the tests that need the real thing (a pty,
// a TCP port, signals, the state file). Starts it with a ready file in the given folder, waits
// until it serves, stops it with a signal. Linux only; waits use the real clock with generous
// bounds.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace zelt::test {

class SimProcess {
 public:
  // Starts `zelt32-sim <arguments> --ready-file <folder>/sim-ready`; its standard output and
  // error go to files in `folder`.
  SimProcess(const std::vector<std::string>& arguments, const std::string& folder);
  // Kills and reaps a simulator still running.
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // True once the simulator reported ready within `timeoutMs`; false when it exited first or
  // the time ran out.
  bool WaitReady(int timeoutMs = 10000);
  // The ready file's text without its line end: "pty <device>" or "tcp 127.0.0.1:<port>".
  const std::string& ReadyText() const { return readyText_; }

  // The exit code, 128 + the signal number when a signal ended it, -1 when it still runs
  // after `timeoutMs`.
  int WaitExit(int timeoutMs = 10000);
  // Sends `signal`, then WaitExit.
  int Stop(int signal = SIGINT, int timeoutMs = 10000);

  std::string ErrorOutput() const;
  std::string StandardOutput() const;

  // The simulator program built with the tests.
  static std::string Program();

 private:
  std::string folder_;
  std::string readyPath_;
  std::string readyText_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

}  // namespace zelt::test
