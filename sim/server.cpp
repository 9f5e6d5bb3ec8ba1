/*
 * Runs the simulator's loop over the link. Each turn sends the reply bytes that are due, finishes
 * a pending hang-up once the reader has drained or the limit has passed, reads the fault-control
 * file while a hung-up line waits, and saves the state when the model changed and no reply is
 * queued. It then waits in ppoll on the stop, data and accept descriptors. Receive feeds bytes
 * through the engine into Handle, which logs each order, queues its reply through Schedule and
 * counts orders toward an armed hang-up. SendDue later writes the queue, and ResetConnection
 * clears every per-connection field.
 */
#include "sim/server.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>

#include "common/error.h"
#include "platform/whole_file.h"
#include "sim/atomic_file.h"
#include "sim/state_file.h"

namespace zelt::sim {
namespace {

// How long a hang-up waits for the reader to take the last reply, and how often it looks. The
// kernel hands written bytes to the reader's side a little later, so the first look waits.
constexpr int64_t kDrainFirstLookUs = 50000;
constexpr int64_t kDrainLimitUs = 1000000;
constexpr int64_t kDrainPollUs = 5000;
// How often the fault-control file is read while a hung-up line waits to come back.
constexpr int64_t kControlPollUs = 50000;

int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Server::Server(const SimOptions& options, ControllerModel& model, Link& link, std::FILE* orderLog)
    : options_(options),
      model_(model),
      link_(link),
      orderLog_(orderLog),
      engine_(model, options.faults),
      startNs_(MonotonicNs()),
      armed_(CommandLineFaults(options)) {}

int64_t Server::NowUs() const {
  return (MonotonicNs() - startNs_) / 1000;
}

int Server::Run(int stopFd) {
  int code = kExitOk;
  try {
    for (;;) {
      int64_t now = NowUs();
      SendDue(now);
      bool draining = false;
      if (hangUpPending_ && output_.empty()) {
        if (drainStartUs_ < 0) drainStartUs_ = now;
        const int64_t waited = now - drainStartUs_;
        // The hang-up starts only once every reply has been written. It waits at least
        // kDrainFirstLookUs and at most kDrainLimitUs, and in between it ends as soon as the link
        // reports drained.
        draining = waited < kDrainLimitUs && (waited < kDrainFirstLookUs || !link_.Drained());
        if (!draining) {
          link_.HangUp();
          ResetConnection();
          // A pty closed by the hang-up has no descriptor left and stays down until fault control
          // replugs it. A TCP link keeps its listener, so it does not count as hung up.
          hungUp_ = link_.DataFd() < 0 && link_.AcceptFd() < 0;
        }
      }
      if (hungUp_ && !options_.faultControl.empty()) ReadFaultControl(now);
      // TakeChanged is only consulted while the queue is empty, so a change made while replies
      // wait is saved on a later turn.
      if (output_.empty() && model_.TakeChanged()) Save(now);

      pollfd fds[3] = {
          {stopFd, POLLIN, 0}, {link_.DataFd(), POLLIN, 0}, {link_.AcceptFd(), POLLIN, 0}};
      if (writeBlocked_) fds[1].events |= POLLOUT;
      timespec timeout{};
      const timespec* wait = nullptr;
      const bool watchControl = hungUp_ && !options_.faultControl.empty();
      // The wait has a timeout only when something is due: the drain poll, the control poll, or
      // the first queued reply byte. While writes are blocked, POLLOUT wakes the loop instead.
      if ((!output_.empty() && !writeBlocked_) || draining || watchControl) {
        const int64_t delayUs = draining       ? kDrainPollUs
                                : watchControl ? kControlPollUs
                                               : std::max<int64_t>(0, output_.front().dueUs - now);
        timeout.tv_sec = delayUs / 1000000;
        timeout.tv_nsec = delayUs % 1000000 * 1000;
        wait = &timeout;
      }
      if (::ppoll(fds, 3, wait, nullptr) < 0) {
        if (errno == EINTR) continue;
        Raise("poll failed");
      }
      if (fds[0].revents) break;
      if (fds[2].revents) {
        link_.Accept();
        ResetConnection();
      }
      if (fds[1].revents & POLLOUT) writeBlocked_ = false;
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) Receive(NowUs());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
    code = kExitFailure;
  }
  // The state is saved on every way out of the loop, after a link failure too.
  Save(NowUs());
  if (saveFailed_ && code == kExitOk) code = kExitStateFile;
  return code;
}

void Server::ReadFaultControl(int64_t nowUs) {
  std::string text;
  if (platform::ReadWholeFile(options_.faultControl, text) == platform::FileReadResult::Failed)
    return;
  if (text == controlText_) return;
  controlText_ = text;
  ArmedFaults armed = armed_;
  // The text is parsed into a copy, so a faulty file leaves the armed faults as they were.
  // controlText_ is already updated, so the same faulty text is reported only once.
  if (const std::string error = ParseFaultControl(text, armed); !error.empty()) {
    std::fprintf(stderr, "zelt32-sim: %s: %s\n", options_.faultControl.c_str(), error.c_str());
    return;
  }
  // A new non-empty restart value power-cycles the model once; reading the same value again does
  // nothing.
  if (!armed.restart.empty() && armed.restart != armed_.restart) model_.PowerCycle(nowUs);
  if (armed.hangupAfter != armed_.hangupAfter) {
    ordersOnLine_ = 0;
    hangUpPending_ = false;
    drainStartUs_ = -1;
  }
  armed_ = armed;
  engine_.SetFaults(armed_.faults);
  if (hungUp_ && armed_.hangupAfter == 0) {
    link_.Replug();
    ResetConnection();
    hungUp_ = false;
  }
}

void Server::Receive(int64_t nowUs) {
  if (!options_.faultControl.empty()) ReadFaultControl(nowUs);
  uint8_t buffer[512];
  for (;;) {
    const int fd = link_.DataFd();
    if (fd < 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      link_.PeerGone();
      ResetConnection();
      return;
    }
    // The line is going down: what comes now never reaches the controller.
    if (hangUpPending_) continue;
    for (ssize_t i = 0; i < n; ++i) {
      // With pacing, the inbound pacer sets each byte's arrival time, so an order's time can lie
      // after nowUs.
      const int64_t arrivedUs = options_.pace ? inbound_.Pass(nowUs) : nowUs;
      if (auto exchange = engine_.Feed(buffer[i], arrivedUs)) Handle(*exchange);
    }
    nowUs = NowUs();
  }
}

void Server::Handle(const Exchange& exchange) {
  const std::string line = OrderLogLine(exchange) + "\n";
  if (orderLog_) {
    std::fputs(line.c_str(), orderLog_);
    std::fflush(orderLog_);
  }
  if (options_.verbose) std::fputs(line.c_str(), stderr);
  Schedule(exchange.reply, exchange.timeUs);
  WriteTruth(exchange.timeUs);
  if (armed_.hangupAfter > 0 && ++ordersOnLine_ >= armed_.hangupAfter) hangUpPending_ = true;
}

void Server::Schedule(const std::vector<uint8_t>& reply, int64_t orderUs) {
  // For example, an order at 1000000 µs with a delay of 20 ms gives 1020000 µs.
  const int64_t readyUs = orderUs + int64_t{armed_.delayMs} * 1000;
  for (uint8_t byte : reply) {
    int64_t due = options_.pace ? outbound_.Pass(readyUs) : readyUs;
    // Due times never decrease, so SendDue can stop at the first byte that is not yet due.
    if (!output_.empty()) due = std::max(due, output_.back().dueUs);
    output_.push_back({due, byte});
  }
}

void Server::SendDue(int64_t nowUs) {
  const int fd = link_.DataFd();
  if (fd < 0) {
    output_.clear();
    return;
  }
  while (!writeBlocked_ && !output_.empty() && output_.front().dueUs <= nowUs) {
    uint8_t chunk[512];
    size_t count = 0;
    while (count < output_.size() && count < sizeof chunk && output_[count].dueUs <= nowUs)
      chunk[count] = output_[count].byte, ++count;
    const ssize_t n = ::write(fd, chunk, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writeBlocked_ = true;
      return;
    }
    if (n < 0) {
      // The reader side is gone; its end of file or error shows on the next read.
      output_.clear();
      return;
    }
    // A partial write removes only the bytes that were written; the rest stay queued for a later
    // turn.
    output_.erase(output_.begin(), output_.begin() + n);
  }
}

void Server::ResetConnection() {
  engine_.Reset();
  output_.clear();
  writeBlocked_ = false;
  ordersOnLine_ = 0;
  hangUpPending_ = false;
  drainStartUs_ = -1;
}

void Server::WriteTruth(int64_t nowUs) {
  if (options_.truthFile.empty()) return;
  try {
    ReplaceFileForReaders(options_.truthFile, TruthText(model_, nowUs));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
  }
}

void Server::Save(int64_t nowUs) {
  if (options_.stateFile.empty()) return;
  try {
    SaveState(options_.stateFile, model_.Snapshot(nowUs));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelt32-sim: %s\n", e.what());
    saveFailed_ = true;
  }
}

}  // namespace zelt::sim
