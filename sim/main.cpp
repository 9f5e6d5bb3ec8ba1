// zelt32-sim: the mount controller simulator program. See `zelt32-sim --help`.
#include <sys/signalfd.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "sim/atomic_file.h"
#include "sim/controller_model.h"
#include "sim/link.h"
#include "sim/options.h"
#include "sim/server.h"
#include "sim/state_file.h"
#include "sim/unique_fd.h"

namespace {

using namespace zelt::sim;

// Deleter for the order log's unique_ptr, so the file is closed with fclose on every return path
// of Simulate.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// SIGINT, SIGTERM and SIGHUP arrive as readable data on a descriptor, so the server loop
// handles them between two orders and nothing runs inside a signal handler.
UniqueFd StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // The signals must be blocked so that they queue on the signalfd descriptor instead of taking
  // their default action, which would end the process without saving state or removing the link.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  // Ignored so that writing to a pty or TCP peer that has gone away returns an error to the server
  // loop instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Non-blocking so the loop can poll it together with the link; a failed signalfd yields -1,
  // which Simulate checks.
  return UniqueFd(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

int Simulate(const SimOptions& options) {
  ControllerModel model(options.versionText);
  if (!options.stateFile.empty()) {
    try {
      // When LoadState yields no saved state, the model keeps the defaults it was built with; a
      // saved one is restored at simulator time 0.
      if (const auto saved = LoadState(options.stateFile)) model.Restore(*saved, 0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
      return kExitStateFile;
    }
  }

  std::unique_ptr<std::FILE, FileCloser> orderLog;
  if (!options.orderLog.empty()) {
    // Opened with "w", so each run starts a fresh log.
    orderLog.reset(std::fopen(options.orderLog.c_str(), "w"));
    if (!orderLog) {
      std::fprintf(stderr, "zelt32-sim: cannot write the order log %s\n", options.orderLog.c_str());
      return kExitFailure;
    }
  }

  const UniqueFd stop = StopSignals();
  if (stop.get() < 0) {
    std::perror("zelt32-sim: signalfd");
    return kExitFailure;
  }

  std::unique_ptr<Link> link;
  try {
    // ParseOptions has ensured exactly one of the two was given; a non-empty pty link name selects
    // the pty.
    link = options.ptyLink.empty() ? OpenTcpLink(options.tcpPort) : OpenPtyLink(options.ptyLink);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
    return kExitFailure;
  }

  Server server(options, model, *link, orderLog.get());
  std::fprintf(stderr, "zelt32-sim: serving on %s\n", link->Description().c_str());
  std::printf("ready\n");
  // Flushed at once because standard output is fully buffered when it is a pipe, and a waiting
  // process would otherwise not see "ready".
  std::fflush(stdout);
  // Last, so that whoever waits for this file finds everything else in place.
  if (!options.readyFile.empty()) {
    try {
      ReplaceFile(options.readyFile, link->Description() + "\n");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
      return kExitFailure;
    }
  }
  const int code = server.Run(stop.get());
  // Removed after Run returns, so the file exists only while the link is being served.
  if (!options.readyFile.empty()) ::unlink(options.readyFile.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  // argv + 1 skips the program name.
  const std::string error = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options);
  if (!error.empty()) {
    std::fprintf(stderr, "zelt32-sim: %s (see --help)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitOk;
  }
  return Simulate(options);
}
