// A pseudo-terminal with a scripted controller on its master side: each order written to the
// slave (two bytes for a raw order, nine for a framed one) is answered by the handler's bytes.
// Linux only. The handler runs on the responder's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace zelt::test {

class PtyResponder {
 public:
  using Bytes = std::vector<uint8_t>;
  using Handler = std::function<Bytes(std::span<const uint8_t> order)>;

  // Without a handler the master side stays silent (and reads nothing).
  explicit PtyResponder(Handler handler = nullptr);
  ~PtyResponder();
  PtyResponder(const PtyResponder&) = delete;
  PtyResponder& operator=(const PtyResponder&) = delete;

  // The slave device, e.g. /dev/pts/4.
  const std::string& slavePath() const { return slavePath_; }
  // A descriptor of the slave kept by the test, to inspect the line the driver set.
  int slaveFd() const { return slave_; }
  int masterFd() const { return master_; }

  // The device vanishes: the responder stops and the master side closes.
  void CloseMaster();

 private:
  void Run();

  Handler handler_;
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace zelt::test
