// The simulator's command line and its exit codes.
#pragma once

#include <string>
#include <string_view>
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
  std::string truthFile;
  std::string versionText = std::string(kDefaultVersionText);
  bool pace = false;  // 19200 baud 8N1 pacing of the line, both ways
  FaultOptions faults;
  int delayMs = 0;
  int hangupAfter = 0;  // 0: never
  std::string orderLog;
  bool verbose = false;  // order log lines on standard error
  std::string readyFile;
  std::string faultControl;  // --fault-control: file of faults armed at run time
  bool help = false;
};

// The faults in force at one time: those of the command line, or those the fault-control file
// arms while the simulator runs.
struct ArmedFaults {
  FaultOptions faults;
  int delayMs = 0;
  int hangupAfter = 0;  // 0: never; counted from when it was armed
  std::string restart;  // "--restart ID": the controller restarts each time ID changes

  bool operator==(const ArmedFaults&) const = default;
};

ArmedFaults CommandLineFaults(const SimOptions& options);

// Reads the fault-control file's text: the fault options of the command line (--silent-axis,
// --answer-on-attempt, --partial, --garble, --nak, --stray-before-ack, --delay, --hangup-after)
// and --restart ID, separated by blanks or line ends; an empty text arms nothing. Returns an
// empty text on success, else what is wrong (`armed` is then unchanged).
std::string ParseFaultControl(std::string_view text, ArmedFaults& armed);

// Parses the arguments after the program name. Returns an empty text on success, else the
// message that tells what is wrong.
std::string ParseOptions(const std::vector<std::string>& arguments, SimOptions& options);

std::string HelpText();

}  // namespace zelt::sim
