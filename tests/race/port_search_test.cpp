#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "link/orders.h"
#include "link/port_search.h"
#include "link/stoppable_port.h"
#include "platform/posix/port_map.h"
#include "setup/search_window.h"
#include "setup/wait_box.h"
#include "support/link_fixture.h"
#include "support/scripted_ui.h"
#include "support/thread_signal.h"

namespace zelt::link {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::SerialHandle;

// What the device behind one COM number does.
enum class Device {
  Missing,     // does not open
  Silent,      // opens, never answers
  Controller,  // answers the status order with 1 (ready)
  Garbage,     // answers every order with a byte that means nothing here
  Vanishes,    // opens, then every transfer fails
  Raises,      // opens, then the first write raises
  Held,        // its first read waits until Release, then finds `heldReply`
};

// A machine's COM ports, each with its own handle and input, so that probes may run at the
// same time. Reads of a silent line return at once unless `silentTakesTime`, where they last
// their time-out as on a real line.
class PortBank final : public platform::SerialPorts {
 public:
  explicit PortBank(std::map<int, Device> devices) : devices_(std::move(devices)) {}

  // Runs at each write, with the COM number written to, outside the bank's lock.
  std::function<void(int port)> onWrite;
  bool silentTakesTime = false;
  uint8_t heldReply = 1;
  void Release() { released_.Set(); }
  // Set when the test cancels: transfers begun after it are counted apart.
  std::atomic<bool>* cancel = nullptr;

  int Writes(int port) const { return Count(writes_, port); }
  int Reads(int port) const { return Count(reads_, port); }
  int Opens(int port) const { return Count(opens_, port); }
  int AfterCancel(int port) const { return Count(afterCancel_, port); }
  size_t OpenCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_.size();
  }
  uint32_t WriteTimeout() const { return writeTimeout_.load(); }
  std::vector<Bytes> Written() const {
    std::lock_guard<std::mutex> guard(lock_);
    return written_;
  }
  bool Answered(int port) const { return Count(answered_, port) > 0; }

  void ListPorts(std::vector<std::string>&) override {}
  platform::OpenError LastOpenError() const override { return {}; }  // cannot tell
  SerialHandle Open(const std::string& deviceName) override {
    const int port = platform::posix::ComNumber(deviceName);
    std::lock_guard<std::mutex> guard(lock_);
    ++opens_[port];
    if (DeviceOf(port) == Device::Missing) return 0;
    open_[++lastHandle_] = Line{port};
    return lastHandle_;
  }
  void Close(SerialHandle handle) override {
    std::lock_guard<std::mutex> guard(lock_);
    open_.erase(handle);
  }
  bool GetLineConfig(SerialHandle, platform::LineConfig&) override { return true; }
  bool SetLineConfig(SerialHandle, const platform::LineConfig&) override { return true; }
  bool WatchReceivedCharacters(SerialHandle) override { return true; }
  bool SetTimeouts(SerialHandle handle, const platform::PortTimeouts& t) override {
    std::lock_guard<std::mutex> guard(lock_);
    open_.at(handle).readMs = t.readTotalConstant;
    writeTimeout_ = t.writeTotalConstant;
    return true;
  }
  bool Purge(SerialHandle handle) override { return !Gone(handle); }
  bool FlushOutput(SerialHandle handle) override { return !Gone(handle); }
  bool Write(SerialHandle handle, const uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    int port = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      port = open_.at(handle).port;
      ++writes_[port];
      if (cancel != nullptr && cancel->load()) ++afterCancel_[port];
      written_.emplace_back(bytes, bytes + count);
    }
    if (onWrite) onWrite(port);
    std::lock_guard<std::mutex> guard(lock_);
    Line& line = open_.at(handle);
    switch (DeviceOf(port)) {
      case Device::Raises:
        throw std::runtime_error("device error");
      case Device::Vanishes:
        return false;
      case Device::Controller:
        line.input.push_back(count == 2 && bytes[1] == StatusQuery ? 1 : kAcknowledge);
        break;
      case Device::Garbage:
        line.input.push_back(0x55);
        break;
      default:
        break;
    }
    done = count;
    return true;
  }
  bool Read(SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    int port = 0;
    uint32_t readMs = 0;
    bool first = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      Line& line = open_.at(handle);
      port = line.port;
      readMs = line.readMs;
      first = !line.readBefore;
      line.readBefore = true;
      ++reads_[port];
      if (cancel != nullptr && cancel->load()) ++afterCancel_[port];
    }
    const Device device = DeviceOf(port);
    if (device == Device::Vanishes) return false;
    if (device == Device::Held && first) {
      EXPECT_TRUE(released_.Wait());
      std::lock_guard<std::mutex> guard(lock_);
      open_.at(handle).input.push_back(heldReply);
    }
    std::lock_guard<std::mutex> guard(lock_);
    Line& line = open_.at(handle);
    while (done < count && !line.input.empty()) {
      bytes[done++] = line.input.front();
      line.input.pop_front();
    }
    if (done > 0) ++answered_[port];
    if (done == 0 && silentTakesTime) {
      lock_.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(readMs));
      lock_.lock();
    }
    return true;
  }
  uint32_t InputWaiting(SerialHandle handle) override {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = open_.find(handle);
    return it == open_.end() ? 0 : static_cast<uint32_t>(it->second.input.size());
  }

 private:
  struct Line {
    int port = 0;
    uint32_t readMs = 0;
    bool readBefore = false;
    std::deque<uint8_t> input;
  };

  Device DeviceOf(int port) const {
    const auto it = devices_.find(port);
    return it == devices_.end() ? Device::Missing : it->second;
  }
  bool Gone(SerialHandle handle) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = open_.find(handle);
    return it == open_.end() || DeviceOf(it->second.port) == Device::Vanishes;
  }
  int Count(const std::map<int, int>& counts, int port) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = counts.find(port);
    return it == counts.end() ? 0 : it->second;
  }

  const std::map<int, Device> devices_;
  test::ThreadSignal released_;
  mutable std::mutex lock_;  // guards everything below
  std::map<SerialHandle, Line> open_;
  SerialHandle lastHandle_ = 0x100;
  std::map<int, int> writes_, reads_, opens_, afterCancel_, answered_;
  std::vector<Bytes> written_;
  std::atomic<uint32_t> writeTimeout_{0};
};

class PortSearchTest : public ::testing::Test {
 protected:
  void Machine(std::map<int, Device> devices) {
    exchange.reset();
    bank.emplace(std::move(devices));
    bank->cancel = &cancel;
    exchange.emplace(*bank, parts.clock, parts.log, parts.settings);
    cancel = false;
    searched.clear();
  }

  PortSearchResult Search(const std::vector<std::string>& ports, uint8_t firstPort) {
    return SearchPorts(*exchange, ports, firstPort, 500, cancel,
                       [&](uint8_t port) { searched.push_back(port); });
  }

  test::LinkParts parts;
  std::optional<PortBank> bank;
  std::optional<PortExchange> exchange;
  std::atomic<bool> cancel{false};
  std::vector<int> searched;  // the ports whose verdict the search waited for, in turn
};

TEST_F(PortSearchTest, FindsTheControllerOnTheSecondListedPort) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  const PortSearchResult result = Search({"3", "5"}, 0);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 5);
  EXPECT_EQ(searched, (std::vector<int>{0, 3, 5}));
  // The silent port had its whole bounded probe, nine status orders listened to for the whole
  // probe time in all; the controller answered the first order.
  EXPECT_EQ(bank->Writes(3), kProbeAttempts);
  EXPECT_GE(static_cast<uint32_t>(bank->Reads(3)) * StoppablePorts::kReadSliceMs, kProbeListenMs);
  EXPECT_EQ(bank->Writes(5), 1);
  EXPECT_EQ(bank->WriteTimeout(), 500u);
  EXPECT_EQ(bank->OpenCount(), 0u);
  // The probe asks the Alpha axis its status, nothing else.
  for (const Bytes& w : bank->Written()) EXPECT_EQ(w, (Bytes{0xE0, StatusQuery}));
}

TEST_F(PortSearchTest, TheConfiguredPortIsTriedFirstAndOnlyOnce) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  PortSearchResult result = Search({"3", "5"}, 5);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 5);
  EXPECT_EQ(searched, (std::vector<int>{5}));
  EXPECT_EQ(bank->Opens(5), 1);

  // Not found on the configured port: the list goes on without it.
  Machine({{3, Device::Controller}, {5, Device::Silent}});
  result = Search({"5", "3"}, 5);
  EXPECT_EQ(result.port, 3);
  EXPECT_EQ(searched, (std::vector<int>{5, 3}));
  EXPECT_EQ(bank->Opens(5), 1);
}

// The probes run at once, but a port answers for the search only when every port before it
// in search order has been decided: what a search of one port after another would find.
TEST_F(PortSearchTest, AnEarlierPortIsWaitedForWhenALaterOneAnswersFirst) {
  for (const uint8_t reply : {uint8_t{1}, uint8_t{0x55}}) {
    SCOPED_TRACE(reply);
    Machine({{1, Device::Held}, {2, Device::Controller}});
    bank->heldReply = reply;
    std::future<PortSearchResult> search = std::async(std::launch::async, [&] {
      return Search({"1", "2"}, 0);
    });
    for (int i = 0; i < 1000 && !bank->Answered(2); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(bank->Answered(2));
    EXPECT_EQ(search.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    bank->Release();
    const PortSearchResult result = search.get();
    EXPECT_TRUE(result.found);
    // Port 1 is the controller when it answers ready; anything else leaves it for port 2.
    EXPECT_EQ(result.port, reply == 1 ? 1 : 2);
    EXPECT_EQ(bank->OpenCount(), 0u);
  }
}

TEST_F(PortSearchTest, BadPortsArePassedOver) {
  Machine(
      {{3, Device::Garbage}, {4, Device::Vanishes}, {6, Device::Raises}, {8, Device::Controller}});
  const PortSearchResult result = Search({"2", "3", "4", "COM7", "6", "8"}, 0);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 8);
  // "COM7" is not a number: skipped without a turn.
  EXPECT_EQ(searched, (std::vector<int>{0, 2, 3, 4, 6, 8}));
  // Garbage is an answer: the port is left after it.
  EXPECT_EQ(bank->Writes(3), 1);
  // A vanished device is silence, within the probe's bound.
  EXPECT_EQ(bank->Writes(4), kProbeAttempts);
  EXPECT_EQ(bank->OpenCount(), 0u);
  const auto log = parts.LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "(TFinderComThread) Exception dans TFinderComThread : device error"),
            log.end());
}

TEST_F(PortSearchTest, NothingFoundEndsAfterTheList) {
  Machine({{1, Device::Silent}});
  const PortSearchResult result = Search({"1", "2"}, 0);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.port, 0);
  EXPECT_EQ(searched, (std::vector<int>{0, 1, 2}));
}

// More ports than probes at a time: the later ones wait for a free probe, and the order holds.
TEST_F(PortSearchTest, ManyPortsAreAllProbedInTurn) {
  std::map<int, Device> devices;
  std::vector<std::string> ports;
  for (int n = 1; n <= kMaxConcurrentProbes + 4; ++n) {
    devices[n] = Device::Silent;
    ports.push_back(std::to_string(n));
  }
  devices[kMaxConcurrentProbes + 3] = Device::Controller;
  devices[kMaxConcurrentProbes + 4] = Device::Controller;
  Machine(devices);
  const PortSearchResult result = Search(ports, 0);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, kMaxConcurrentProbes + 3);
  for (int n = 1; n < kMaxConcurrentProbes + 3; ++n) EXPECT_EQ(bank->Writes(n), kProbeAttempts);
  EXPECT_EQ(bank->OpenCount(), 0u);
}

// A cancel cuts every probe under way, in the middle of an exchange: nothing is written after
// it but what was already on its way, and no read slice starts but the one racing with it.
TEST_F(PortSearchTest, ACancelCutsEveryProbeAtOnce) {
  Machine({{1, Device::Silent}, {2, Device::Controller}, {3, Device::Silent}});
  bank->silentTakesTime = true;
  bank->onWrite = [&](int port) {
    if (port == 1) cancel = true;
  };
  const PortSearchResult result = Search({"2", "3"}, 1);
  // Port 1 was undecided: port 2's answer is not taken.
  EXPECT_FALSE(result.found);
  EXPECT_EQ(searched, (std::vector<int>{1}));
  for (int port : {1, 2, 3}) {
    EXPECT_LE(bank->AfterCancel(port), 2) << port;
    EXPECT_LE(bank->Writes(port), 2) << port;
  }
  EXPECT_EQ(bank->OpenCount(), 0u);
}

// The window with its thread, shown through the scripted Ui.
class SearchWindowTest : public PortSearchTest {
 protected:
  test::ScriptedUi ui;
  bool searchCancelled = true;  // the window clears it
};

TEST_F(SearchWindowTest, ShowsEachPortAndClosesByItselfWithTheResult) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  SearchWindow window(*exchange, {"3", "5"}, 0, 500, searchCancelled);
  EXPECT_FALSE(searchCancelled);
  EXPECT_EQ(window.InfoText(), "Recherche ZELT32 sur COM ");
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_TRUE(window.ControllerFound());
  EXPECT_EQ(window.NumCom(), 5);
  EXPECT_FALSE(searchCancelled);
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].id, "port_search");
  EXPECT_EQ(ui.dialogs[0].prompts,
            (std::vector<std::string>{"Recherche ZELT32 sur COM ", "Recherche ZELT32 sur COM 0",
                                      "Recherche ZELT32 sur COM 3", "Recherche ZELT32 sur COM 5"}));
}

TEST_F(SearchWindowTest, AnEmptyListClosesAtOnceWithNothingFound) {
  Machine({});
  SearchWindow window(*exchange, {}, 0, 500, searchCancelled);
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_FALSE(window.ControllerFound());
  EXPECT_EQ(window.NumCom(), 0);
}

// Cancel pressed (by the button or the close box) while the first listed port is probed.
TEST_F(SearchWindowTest, CancelDuringTheFirstProbeClosesAfterItWithNothingFound) {
  for (const bool byCloseBox : {false, true}) {
    SCOPED_TRACE(byCloseBox ? "close box" : "cancel button");
    Machine({{1, Device::Silent}, {2, Device::Controller}, {3, Device::Silent}});
    test::ThreadSignal probing, pressed;
    bank->onWrite = [&](int port) {
      if (port != 1 || probing.IsSet()) return;
      probing.Set();
      EXPECT_TRUE(pressed.Wait());
    };
    SearchWindow window(*exchange, {"1", "2", "3"}, 0, 500, searchCancelled);
    ui.whileModal = [&](platform::ModalDialog& dialog) {
      if (!probing.IsSet() || pressed.IsSet()) return;
      byCloseBox ? dialog.CloseBox() : dialog.Choose(0);
      EXPECT_EQ(window.CancelCaption(), "Patientez....");
      EXPECT_FALSE(window.CancelEnabled());
      pressed.Set();
    };
    EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
    EXPECT_FALSE(window.ControllerFound());
    EXPECT_TRUE(searchCancelled);
    // The write under way when the cancel came is the last one on port 1.
    EXPECT_EQ(bank->Writes(1), 1);
    EXPECT_EQ(bank->OpenCount(), 0u);
  }
}

TEST(WaitBoxTest, ShownRepaintedAndClosedWithItsOwner) {
  test::ScriptedUi ui;
  {
    WaitBox box(ui, "Lecture version firmware et init ZELT32....");
    EXPECT_TRUE(ui.waitBoxes.empty());  // created, not shown yet
    box.Show();
    box.SetWidth(520);
    box.SetLabelStatus("COM 3");
    box.Refresh();
    ASSERT_EQ(ui.waitBoxes.size(), 1u);
    EXPECT_FALSE(ui.waitBoxes[0]->closed);
  }
  const auto& looks = ui.waitBoxes[0]->looks;
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].message, "Lecture version firmware et init ZELT32....");
  EXPECT_EQ(looks[0].status, "");
  EXPECT_EQ(looks[0].width, 297);
  EXPECT_EQ(looks[0].height, 65);
  EXPECT_EQ(looks[0].fontHeight, 13);
  EXPECT_EQ(looks[1].width, 520);
  EXPECT_EQ(looks[1].status, "COM 3");
  EXPECT_TRUE(ui.waitBoxes[0]->closed);
}

}  // namespace
}  // namespace zelt::link
