#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "link/orders.h"
#include "link/port_search.h"
#include "link/search_window.h"
#include "link/wait_box.h"
#include "platform/posix/port_map.h"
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
};

// Ports by COM number over the scripted port: opening a name selects the device that answers
// through the scripted port's responder, so each test describes a machine in one map. The
// search opens one port at a time.
class PortBank final : public platform::SerialPorts {
 public:
  PortBank(test::ScriptedSerialPorts& inner, std::map<int, Device> devices)
      : inner_(inner), devices_(std::move(devices)) {
    inner_.SetResponder([this](std::span<const uint8_t> written) -> Bytes {
      ++statusWrites_[current_.load()];
      if (onWrite) onWrite(current_.load());
      const bool status = written.size() == 2 && written[1] == StatusQuery;
      switch (Current()) {
        case Device::Controller:
          return {status ? uint8_t{1} : kAcknowledge};
        case Device::Garbage:
          return {0x55};
        default:
          return {};
      }
    });
  }

  // Runs (on the search's thread) at each write, with the COM number written to.
  std::function<void(int port)> onWrite;

  // Status orders written to each port.
  int Writes(int port) const {
    const auto it = statusWrites_.find(port);
    return it == statusWrites_.end() ? 0 : it->second;
  }
  std::vector<int> Opened() const {
    std::lock_guard<std::mutex> guard(lock_);
    return opened_;
  }

  void ListPorts(std::vector<std::string>& names) override { inner_.ListPorts(names); }
  SerialHandle Open(const std::string& deviceName) override {
    const int port = platform::posix::ComNumber(deviceName);
    {
      std::lock_guard<std::mutex> guard(lock_);
      opened_.push_back(port);
    }
    current_ = port;
    if (Current() == Device::Missing) return 0;
    return inner_.Open(deviceName);
  }
  void Close(SerialHandle handle) override { inner_.Close(handle); }
  bool GetLineConfig(SerialHandle h, platform::LineConfig& c) override {
    return inner_.GetLineConfig(h, c);
  }
  bool SetLineConfig(SerialHandle h, const platform::LineConfig& c) override {
    return inner_.SetLineConfig(h, c);
  }
  bool WatchReceivedCharacters(SerialHandle h) override {
    return inner_.WatchReceivedCharacters(h);
  }
  bool SetTimeouts(SerialHandle h, const platform::PortTimeouts& t) override {
    return inner_.SetTimeouts(h, t);
  }
  bool Purge(SerialHandle h) override { return Gone() ? false : inner_.Purge(h); }
  bool FlushOutput(SerialHandle h) override { return Gone() ? false : inner_.FlushOutput(h); }
  bool Write(SerialHandle h, const uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    if (Current() == Device::Raises) throw std::runtime_error("device error");
    if (Gone()) {
      ++statusWrites_[current_.load()];
      return false;
    }
    return inner_.Write(h, bytes, count, done);
  }
  bool Read(SerialHandle h, uint8_t* bytes, uint32_t count, uint32_t& done) override {
    done = 0;
    return Gone() ? false : inner_.Read(h, bytes, count, done);
  }
  uint32_t InputWaiting(SerialHandle h) override { return Gone() ? 0 : inner_.InputWaiting(h); }

 private:
  Device Current() const {
    const auto it = devices_.find(current_.load());
    return it == devices_.end() ? Device::Missing : it->second;
  }
  bool Gone() const { return Current() == Device::Vanishes; }

  test::ScriptedSerialPorts& inner_;
  const std::map<int, Device> devices_;
  std::atomic<int> current_{-1};
  mutable std::mutex lock_;
  std::vector<int> opened_;
  std::map<int, int> statusWrites_;  // the search's thread only, read after it
};

class PortSearchTest : public ::testing::Test {
 protected:
  void Machine(std::map<int, Device> devices) {
    bank.emplace(parts.port, std::move(devices));
    exchange.emplace(*bank, parts.clock, parts.log, parts.settings);
  }

  PortSearchResult Search(const std::vector<std::string>& ports, uint8_t firstPort) {
    return SearchPorts(*exchange, ports, firstPort, 500, cancel, [&](uint8_t port) {
      searched.push_back(port);
      sleptAt.push_back(parts.clock.SleptMilliseconds());
    });
  }

  test::LinkParts parts;
  std::optional<PortBank> bank;
  std::optional<PortExchange> exchange;
  std::atomic<bool> cancel{false};
  std::vector<int> searched;
  std::vector<int64_t> sleptAt;  // the fake clock's sleeps when each port's turn came
};

TEST_F(PortSearchTest, FindsTheControllerOnTheSecondListedPort) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  const PortSearchResult result = Search({"3", "5"}, 0);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 5);
  EXPECT_EQ(searched, (std::vector<int>{0, 3, 5}));
  // The silent port had its whole bounded probe; the controller answered the first order.
  EXPECT_EQ(bank->Writes(3), kProbeExchanges * 3);
  EXPECT_EQ(bank->Writes(5), 1);
  EXPECT_EQ(parts.port.timeouts().readTotalConstant, kProbeReadTimeoutMs);
  EXPECT_EQ(parts.port.timeouts().writeTotalConstant, 500u);
  EXPECT_EQ(parts.port.OpenCount(), 0u);
  // The probe asks the Alpha axis its status, nothing else.
  for (const Bytes& w : parts.port.Writes()) EXPECT_EQ(w, (Bytes{0xE0, StatusQuery}));
}

TEST_F(PortSearchTest, TheConfiguredPortIsTriedFirstAndNotAgainFromTheList) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  const PortSearchResult result = Search({"3", "5"}, 5);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 5);
  EXPECT_EQ(bank->Opened(), (std::vector<int>{5}));

  // Not found on the configured port: the list goes on without it.
  Machine({{3, Device::Controller}, {5, Device::Silent}});
  searched.clear();
  EXPECT_EQ(Search({"5", "3"}, 5).port, 3);
  EXPECT_EQ(searched, (std::vector<int>{5, 3}));
}

TEST_F(PortSearchTest, BadPortsCostTheirBoundedTimeAndTheSearchGoesOn) {
  Machine(
      {{3, Device::Garbage}, {4, Device::Vanishes}, {6, Device::Raises}, {8, Device::Controller}});
  const PortSearchResult result = Search({"2", "3", "4", "COM7", "6", "8"}, 0);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.port, 8);
  // "COM7" is not a number: skipped without a turn.
  EXPECT_EQ(searched, (std::vector<int>{0, 2, 3, 4, 6, 8}));
  // A missing port costs one second and the pause; an opened one its 100 ms settling and the
  // pause.
  EXPECT_EQ(sleptAt[2] - sleptAt[1], kPortMissingPauseMs + kNextPortPauseMs);
  EXPECT_EQ(sleptAt[3] - sleptAt[2], 100 + kNextPortPauseMs);
  // Garbage is an answer: the port is left after it.
  EXPECT_EQ(bank->Writes(3), 1);
  // A vanished device is silence, within the probe's bound.
  EXPECT_EQ(bank->Writes(4), kProbeExchanges * 3);
  EXPECT_EQ(parts.port.OpenCount(), 0u);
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

TEST_F(PortSearchTest, ACancelCutsTheCurrentProbeShortAndSkipsTheRest) {
  Machine({{1, Device::Silent}, {2, Device::Controller}, {3, Device::Silent}});
  bank->onWrite = [&](int) { cancel = true; };
  const PortSearchResult result = Search({"1", "2", "3"}, 0);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(bank->Opened(), (std::vector<int>{0, 1}));
  // The exchange under way ends (its three attempts); no further exchange starts.
  EXPECT_LE(bank->Writes(1), 3);
}

// The window with its thread, shown through the scripted Ui.
class SearchWindowTest : public PortSearchTest {
 protected:
  test::ScriptedUi ui;
  bool searchCancelled = true;  // the window clears it
};

TEST_F(SearchWindowTest, ShowsEachPortAndClosesByItselfWithTheResult) {
  Machine({{3, Device::Silent}, {5, Device::Controller}});
  TForm_scan_zelt window(*exchange, {"3", "5"}, 0, 500, searchCancelled);
  EXPECT_FALSE(searchCancelled);
  EXPECT_EQ(window.Panel_Info(), "Recherche ZELT32 sur COM ");
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_TRUE(window.Found_ZELT());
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
  TForm_scan_zelt window(*exchange, {}, 0, 500, searchCancelled);
  EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
  EXPECT_FALSE(window.Found_ZELT());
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
    TForm_scan_zelt window(*exchange, {"1", "2", "3"}, 0, 500, searchCancelled);
    ui.whileModal = [&](platform::ModalDialog& dialog) {
      if (!probing.IsSet() || pressed.IsSet()) return;
      byCloseBox ? dialog.CloseBox() : dialog.Choose(0);
      EXPECT_EQ(window.Button_Cancel_Caption(), "Patientez....");
      EXPECT_FALSE(window.Button_Cancel_Enabled());
      pressed.Set();
    };
    EXPECT_EQ(window.Show(ui), platform::ModalResult::Ok);
    EXPECT_FALSE(window.Found_ZELT());
    EXPECT_TRUE(searchCancelled);
    EXPECT_EQ(bank->Opened(), (std::vector<int>{0, 1}));
    EXPECT_LE(bank->Writes(1), 3);
    EXPECT_EQ(parts.port.OpenCount(), 0u);
  }
}

TEST(WaitBoxTest, ShownRepaintedAndClosedWithItsOwner) {
  test::ScriptedUi ui;
  {
    TProcessingBox box(ui, "Lecture version firmware et init ZELT32....");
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
