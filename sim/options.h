// The simulator's command line and its exit codes.
#pragma once

#include <string>
#include <vector>

#include "sim/protocol.h"

namespace zelt::sim {

inline constexpr int kExitOk = 0;         // stopped by SIGINT/SIGTERM/SIGHUP, or --help
inline constexpr int kExitFailure = 1;    // the link could not be made or failed
inline constexpr int kExitUsage = 2;      // bad command line
inline constexpr int kExitStateFile = 3;  // state file unreadable, corrupt or unwritable

struct SimOptions {
  std::string ptyLink;  // --pty: symbolic link to create for the pty's device
  int tcpPort = -1;     // --tcp: port on 127.0.0.1 (0: any free port), -1 when not asked
  std::string stateFile;
  std::string versionText = std::string(kDefaultVersionText);
  bool pace = false;  // 19200 baud 8N1 pacing of the line, both ways
  FaultOptions faults;
  int delayMs = 0;
  int hangupAfter = 0;  // 0: never
  std::string orderLog;
  bool verbose = false;  // order log lines on standard error
  std::string readyFile;
  bool help = false;
};

// Parses the arguments after the program name. Returns an empty text on success, else the
// message that tells what is wrong.
std::string ParseOptions(const std::vector<std::string>& arguments, SimOptions& options);

std::string HelpText();

}  // namespace zelt::sim
