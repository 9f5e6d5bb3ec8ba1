/*
 * Parses the simulator's command line into SimOptions through two tables: options that take a
 * value map to setters that check and store it, and bare flags map to the bools they set. The
 * fault-control file reuses the same parser. Its words are first filtered down to fault options
 * and --restart. They are then prefixed with "--tcp 0" and parsed into a fresh SimOptions, whose
 * fault fields become the ArmedFaults. HelpText carries the user-facing description of every
 * option.
 */
#include "sim/options.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "common/format.h"

namespace zelt::sim {
namespace {

// The range is checked on the 64-bit value before narrowing, so an out-of-range number is rejected
// rather than truncated: "--tcp 70000" fails because 70000 > 65535. `out` is left untouched on any
// failure.
bool ReadNumber(const std::string& text, int64_t lo, int64_t hi, int& out) {
  int64_t value = 0;
  if (!ParseInt64(text, value) || value < lo || value > hi) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& arguments, SimOptions& options) {
  using Setter = std::function<bool(const std::string&)>;
  // The setters hold references to fields of `options`, so these tables must not outlive it; `lo`
  // and `hi` are copied.
  const auto number = [](int lo, int hi, int& out) {
    return Setter([lo, hi, &out](const std::string& v) { return ReadNumber(v, lo, hi, out); });
  };
  // An empty value is refused, so "--state=" is reported as a bad value rather than leaving the
  // option unset.
  const auto text = [](std::string& out) {
    return Setter([&out](const std::string& v) {
      out = v;
      return !v.empty();
    });
  };
  const std::map<std::string, Setter> withValue = {
      {"--pty", text(options.ptyLink)},
      {"--tcp", number(0, 65535, options.tcpPort)},
      {"--state", text(options.stateFile)},
      {"--truth", text(options.truthFile)},
      {"--version", text(options.versionText)},
      {"--silent-axis", number(0, 1, options.faults.silentAxis)},
      {"--answer-on-attempt", number(1, 1000, options.faults.answerOnAttempt)},
      {"--partial", number(0, 1000, options.faults.partialBytes)},
      {"--nak-order", text(options.faults.nakOrder)},
      {"--delay", number(0, 600000, options.delayMs)},
      {"--hangup-after", number(1, 1000000000, options.hangupAfter)},
      {"--order-log", text(options.orderLog)},
      {"--ready-file", text(options.readyFile)},
      {"--fault-control", text(options.faultControl)},
  };
  // A flag given twice simply sets its bool again; "-v" and "--verbose", "-h" and "--help" share
  // one field each.
  const std::map<std::string, bool*> flags = {
      {"--pace", &options.pace},
      {"--garble", &options.faults.garble},
      {"--stray-before-ack", &options.faults.strayBeforeAck},
      {"--nak", &options.faults.nak},
      {"-v", &options.verbose},
      {"--verbose", &options.verbose},
      {"-h", &options.help},
      {"--help", &options.help},
  };

  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only arguments beginning with "--" are split at '=': "--tcp=0" becomes name "--tcp" with
    // value "0", while "-v=1" stays whole and is then unknown.
    if (const size_t equal = name.find('=');
        name.rfind("--", 0) == 0 && equal != std::string::npos) {
      value = name.substr(equal + 1);
      name.resize(equal);
    }
    // A flag only counts when nothing follows '='. "--pace=1" therefore falls through to the value
    // table, is not found there, and is reported as an unknown option.
    if (const auto flag = flags.find(name); flag != flags.end() && !value) {
      *flag->second = true;
      continue;
    }
    const auto option = withValue.find(name);
    // The message quotes the argument as written, '=' part included.
    if (option == withValue.end()) return Format("unknown option '%s'", arguments[i]);
    if (!value) {
      // The next argument is taken as the value whatever it looks like, so "--pty --tcp" sets the
      // link name to "--tcp".
      if (i + 1 >= arguments.size()) return Format("%s needs a value", name);
      value = arguments[++i];
    }
    // For example "--silent-axis 2" fails here, since the setter only accepts 0 or 1.
    if (!option->second(*value)) return Format("bad value for %s: '%s'", name, *value);
  }
  // With --help the link check is skipped, so "--help" alone succeeds.
  if (options.help) return {};
  // Both sides are true when neither link is given and both false when both are given. Only a
  // mismatch means exactly one was given: "--pty x --tcp 5000" gives false == false and is
  // refused. A repeated --pty or --tcp keeps its last value.
  if (options.ptyLink.empty() == (options.tcpPort < 0))
    return "give exactly one of --pty LINK and --tcp PORT";
  return {};
}

ArmedFaults CommandLineFaults(const SimOptions& options) {
  // The command line has no --restart, so the restart ID starts empty.
  return {options.faults, options.delayMs, options.hangupAfter, {}};
}

std::string ParseFaultControl(std::string_view text, ArmedFaults& armed) {
  static const std::set<std::string> kFaultOptions = {
      "--silent-axis", "--answer-on-attempt", "--partial", "--garble",
      "--nak",         "--stray-before-ack",  "--delay",   "--hangup-after",
      "--nak-order"};
  std::vector<std::string> words;
  size_t at = 0;
  // Splits on blanks, tabs, carriage returns and line feeds; runs of them count as one separator,
  // and an all-blank text yields no words.
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" \t\r\n", at);
    if (start == std::string_view::npos) break;
    // When no separator follows, find_first_of returns npos and the minimum clips the word at the
    // end of the text.
    const size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  ArmedFaults result;
  // "--tcp 0" is there only so that ParseOptions's link check passes; nothing but the fault fields
  // is taken from the parse.
  std::vector<std::string> arguments = {"--tcp", "0"};
  for (size_t i = 0; i < words.size(); ++i) {
    // Without '=', find returns npos and the whole word is the name.
    const std::string name = words[i].substr(0, words[i].find('='));
    // ParseOptions does not know --restart, so it is taken here, either as "--restart=ID" or as
    // "--restart ID". A trailing bare "--restart" or "--restart=" leaves the ID empty and is
    // refused. A later --restart replaces an earlier one.
    if (name == "--restart") {
      if (name.size() < words[i].size())
        result.restart = words[i].substr(name.size() + 1);
      else if (i + 1 < words.size())
        result.restart = words[++i];
      if (result.restart.empty()) return "--restart needs a value";
      continue;
    }
    // This keeps link, state and other non-fault options in the file from reaching ParseOptions.
    if (!kFaultOptions.contains(name)) return Format("not a fault option: '%s'", words[i]);
    arguments.push_back(words[i]);
    // The value of an option that takes one goes with it.
    if (name == words[i] && name != "--garble" && name != "--nak" && name != "--stray-before-ack" &&
        i + 1 < words.size())
      arguments.push_back(words[++i]);
  }
  // A fresh SimOptions means options absent from the file fall back to their defaults: the file's
  // faults replace those in force rather than adding to them, and an empty text arms nothing.
  SimOptions options;
  // Returning here, before `armed` is assigned, leaves the faults in force unchanged on error.
  if (std::string error = ParseOptions(arguments, options); !error.empty()) return error;
  // Saved because CommandLineFaults always returns an empty restart ID.
  const std::string restart = result.restart;
  result = CommandLineFaults(options);
  result.restart = restart;
  armed = result;
  return {};
}

std::string HelpText() {
  return R"(Usage: zelt32-sim (--pty LINK | --tcp PORT) [options]

Simulates the two-axis mount controller (Alpha at address 0xE0, Delta at 0xE1) on a
pseudo-terminal or a TCP port, so that the driver can be tried without a mount.

Link (exactly one):
  --pty LINK             create a pseudo-terminal and make LINK a symbolic link to its
                         device (an existing symbolic link is replaced; removed at exit)
  --tcp PORT             listen on 127.0.0.1:PORT, one client at a time (0: any free port)

Options:
  --state FILE           keep the parameter memories, counters and parked flag in FILE:
                         loaded at start, rewritten atomically on change and at exit
  --truth FILE           the mount as it is, rewritten atomically after every order: the
                         order's time (us), both counters, both axes' velocities
                         (microsteps/s) and busy flags, and the parked flag, one "key value"
                         a line
  --version TEXT         version text, right-aligned in 14 bytes (default "ZELT32 V1.2.10")
  --pace                 run the line at 19200 baud 8N1 both ways, about 521 us per byte: an
                         order counts as received (and is logged and run) when its last byte
                         would have arrived, and each reply byte leaves one byte time after
                         the one before it
  --order-log FILE       one line per order: microseconds since start (when the order's last
                         byte arrived), axis, order name, argument bytes in hex, and
                         "unanswered" when a fault kept the order from the controller
  -v, --verbose          the same lines on standard error
  --ready-file FILE      write the link's description into FILE once it is ready (removed at
                         exit); "ready" is printed on standard output in any case
  --fault-control FILE   arm faults at run time: FILE is read before each order (and every
                         50 ms while the line is down) and, when its text changed, its fault
                         options replace those in force; a missing or empty file arms none.
                         It holds fault options as below, separated by blanks or line ends,
                         and "--restart ID" (the controller restarts each time ID changes).
                         A pty hung up by an armed --hangup-after comes back, as a new pty
                         under the same LINK, once the file no longer arms it. A file that
                         cannot be read as faults is reported on standard error and ignored
  -h, --help             this text

Faults:
  --silent-axis N        axis N (0 or 1) never answers
  --answer-on-attempt N  answer (and run) an order only on its N-th consecutive identical
                         transmission
  --partial N            send only the first N bytes of each reply
  --garble               flip the lowest bit of every reply byte
  --stray-before-ack     send one stray byte (0x00) in front of the acknowledge of every
                         accepted MoveSteps, so that the reply is 00 06
  --nak                  refuse every framed order with the refusal byte 21 (NAK) without
                         running it, as for a frame spoiled on the way in; raw orders (status,
                         stop, counter bytes) are answered
  --nak-order NAME       refuse the framed orders named NAME in the order log (for example
                         StartTracking) with 21 without running them, as a controller that
                         does not take that order; the others are answered
  --delay MS             answer MS milliseconds after the order
  --hangup-after N       hang up once the N-th order (answered or not) has had its reply
                         sent and read (bytes that come meanwhile are lost): a pty is closed
                         and its link removed (the simulator then waits for a signal, or for
                         the fault-control file to stop arming it); a TCP client is
                         disconnected and the next one accepted

Motion: the counter counts against the motor's sense unless the axis's direction byte (memory
21) is 1. Tracking, positive rates and MoveSteps counts, X, G and D turn the motor the + way
(on Alpha the sky's way, so tracking keeps a star still); W, F and Q the other way. X/W and G/F
are moves on top of the held rate; D and Q add and subtract the correction rates to the held
rate (guiding: the axis stays idle) until NominalRate.

Restart (--restart ID in the fault-control file): the controller loses power and comes back:
parameter memories and the parked flag are kept, both step counters start again from 0, moves
end, and Alpha tracks at its guide rate unless parked.

Stops cleanly on SIGINT, SIGTERM or SIGHUP (state saved, link removed).

Exit codes:
  0  stopped by a signal, or --help
  1  the link could not be created or failed
  2  bad command line
  3  the state file cannot be read, is corrupt, or cannot be written
)";
}

}  // namespace zelt::sim
