// How long one small write() takes on the links the simulator can sit behind, with nothing of
// the driver involved: a child process answers each 2-byte order with one byte 3 ms later (as a
// paced controller does), and the parent times its write calls. A pulse's end is one such write,
// so a stall here shows in pulse_timing's "write" and "line" columns whatever the driver does.
//   bench_link_write_stalls          2000 writes on a pty, a socket pair and loopback TCP
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kWrites = 2000;

struct Ends {
  int ours = -1;
  int controller = -1;
};

// The controller's side: one reply byte 3 ms after each order, until the link closes.
[[noreturn]] void Answer(int fd) {
  unsigned char buffer[64];
  const unsigned char ack = 0x06;
  for (;;) {
    if (read(fd, buffer, sizeof buffer) <= 0) _exit(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    if (write(fd, &ack, 1) != 1) _exit(0);
  }
}

void Measure(const char* name, Ends ends) {
  if (ends.ours < 0 || ends.controller < 0) {
    std::printf("%-12s not available here\n", name);
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends.ours);
    Answer(ends.controller);
  }
  close(ends.controller);
  std::vector<double> ms;
  const unsigned char order[2] = {0xE0, 0x53};
  unsigned char reply[16];
  for (int i = 0; i < kWrites; ++i) {
    const auto begin = Steady::now();
    if (write(ends.ours, order, sizeof order) != 2) break;
    ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - begin).count());
    pollfd p{ends.ours, POLLIN, 0};
    if (poll(&p, 1, 100) == 1 && read(ends.ours, reply, sizeof reply) <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(ends.ours);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (ms.empty()) {
    std::printf("%-12s no write went through\n", name);
    return;
  }
  std::sort(ms.begin(), ms.end());
  const auto over1 = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 1.0; });
  std::printf("%-12s n=%4zu  write median %.3f ms  p99 %.3f ms  max %.3f ms  over 1 ms: %.1f %%\n",
              name, ms.size(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)],
              ms.back(), 100.0 * static_cast<double>(over1) / static_cast<double>(ms.size()));
  std::fflush(stdout);
}

Ends Pty() {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return {};
  const char* name = ptsname(controller);
  const int ours = name ? open(name, O_RDWR | O_NOCTTY) : -1;
  if (ours < 0) return {};
  termios raw{};
  tcgetattr(ours, &raw);
  cfmakeraw(&raw);
  tcsetattr(ours, TCSANOW, &raw);
  return {ours, controller};
}

Ends SocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return {};
  return {fds[0], fds[1]};
}

Ends LoopbackTcp() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return {};
  const int ours = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(ours, reinterpret_cast<sockaddr*>(&address), length) != 0) return {};
  const int controller = accept(listener, nullptr, nullptr);
  close(listener);
  const int on = 1;
  setsockopt(ours, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(controller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {ours, controller};
}

}  // namespace

int main() {
  std::printf(
      "one 2-byte write() per order, answered 3 ms later by another process, %d orders per "
      "link\n",
      kWrites);
  Measure("pty", Pty());
  Measure("socket pair", SocketPair());
  Measure("loopback TCP", LoopbackTcp());
  return 0;
}
