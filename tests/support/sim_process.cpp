/*
 * Spawns the simulator program with its standard output and error written to files in the given
 * folder, and with a ready file whose appearance marks it as serving. WaitReady polls for that
 * file and, in the same loop, calls WaitExit(0) to notice a child that exited first. WaitExit
 * reaps the child once, keeps its exit code and sets pid_ to -1. Stop and the destructor both rely
 * on that, so they signal nothing that is already reaped.
 */
#include "support/sim_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// The child is given the test process's environment as it stands at the moment of the spawn.
extern char** environ;

namespace zelt::test {
namespace {

// A missing file yields an empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string SimProcess::Program() {
  return ZELT_SIM_PROGRAM;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments, const std::string& folder)
    : folder_(folder), readyPath_(folder + "/sim-ready") {
  std::vector<std::string> all{Program()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  all.insert(all.end(), {"--ready-file", readyPath_});
  // The argv pointers point into the strings of `all`, which must stay alive through posix_spawn.
  // The list ends with the required null entry.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = folder + "/sim-stdout", err = folder + "/sim-stderr";
  // In the child, descriptors 1 and 2 are opened on these files, and any earlier contents are
  // truncated.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn returns an error number rather than setting errno. argv[0] is used as the path
  // itself, with no PATH search.
  const int result = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + Program());
  }
}

// The blocking waitpid after SIGKILL reaps the child, so no zombie is left behind.
SimProcess::~SimProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool SimProcess::WaitReady(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::access(readyPath_.c_str(), F_OK) == 0) {
      readyText_ = ReadWhole(readyPath_);
      while (!readyText_.empty() && readyText_.back() == '\n') readyText_.pop_back();
      return true;
    }
    // WaitExit(0) returns -1 only while the child runs, so any other value means it exited without
    // writing the ready file.
    if (WaitExit(0) != -1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int SimProcess::WaitExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A signal gives 128 plus its number, so SIGINT (2) gives 130 and SIGKILL (9) gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // The deadline is checked after one waitpid, so a zero timeout still polls once.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exitCode_;
}

// Once the child is reaped, no signal is sent and the stored exit code is returned.
int SimProcess::Stop(int signal, int timeoutMs) {
  if (pid_ > 0) ::kill(pid_, signal);
  return WaitExit(timeoutMs);
}

std::string SimProcess::ErrorOutput() const {
  return ReadWhole(folder_ + "/sim-stderr");
}
std::string SimProcess::StandardOutput() const {
  return ReadWhole(folder_ + "/sim-stdout");
}

}  // namespace zelt::test
