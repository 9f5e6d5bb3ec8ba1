// A whole host process against the simulator: zelt32-host connects through the library's
// exports, polls and closes; and a host that ends while still connected (the library's
// exit-time release must close the connection without a crash or a hang).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/sim_process.h"
#include "support/temp_folder.h"

namespace zelt {
namespace {

struct HostRun {
  int exitCode = -1;
  std::string output;
};

// Runs the harness with the simulator's pty as COM1 and throw-away settings and documents.
HostRun RunHost(const std::string& folder, const std::string& arguments) {
  const std::string command =
      "ZELT32_PORTS_DIR=" + folder + "/ports XDG_CONFIG_HOME=" + folder +
      "/config XDG_DOCUMENTS_DIR=" + folder + "/documents ZELT32_UI_SCRIPT=/dev/null timeout 120 " +
      ZELT_HOST_PROGRAM + " connect --check " + arguments + " </dev/null 2>&1";
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class HostWithSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"/ports", "/config", "/documents"})
      std::filesystem::create_directory(folder_.path() + sub);
    sim_.emplace(std::vector<std::string>{"--pty", folder_.path() + "/ports/com1"}, folder_.path());
    ASSERT_TRUE(sim_->WaitReady()) << sim_->ErrorOutput();
  }
  test::TempFolder folder_;
  std::optional<test::SimProcess> sim_;
};

TEST_F(HostWithSimulator, ConnectsBySearchPollsAndCloses) {
  const HostRun run = RunHost(folder_.path(), "--seconds 2");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("PASS connect"), std::string::npos) << run.output;
}

TEST_F(HostWithSimulator, AHostThatEndsWhileConnectedExitsCleanly) {
  for (const char* how : {"--exit connected", "--close no"}) {
    SCOPED_TRACE(how);
    const HostRun run = RunHost(folder_.path(), std::string("--seconds 1 --port 1 ") + how);
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
}

}  // namespace
}  // namespace zelt
