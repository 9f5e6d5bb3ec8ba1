// The controller's parameter memory behind the setup dialog's "Eprom ZELT" buttons: "&Lire"
// fills the "Paramètres" page from both axes' memory, "&Ecrire" writes the page into it. Each
// opens the dialog's selected port itself (exclusively: while a connection holds that port the
// read does nothing and the write reports its error) and closes it in every case.
//
// Memory map of one axis (timer values least significant byte first in the block):
//   0..3 guide rate, 4..7 correction plus, 8..11 correction minus, 12..15 slow pointing,
//   16..19 fast pointing (timer values T, rate = 80000000 / T microsteps/s, T = 0 shown "0");
//   20 acceleration index; 21 direction (1 = inverse); 37, 38 resolution in units of 25600
//   microsteps per turn, high and low byte; 42 paddle type (1 = "« Canadienne »", read from
//   the Alpha axis only, written to both).
//
// Threads: the user-interface thread, which both sequences block (the ready waits pump its
// messages).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "config/setup_dialog.h"
#include "link/port_exchange.h"
#include "link/replies.h"
#include "platform/ui.h"
#include "timing/wait.h"

namespace zelt::link {

inline constexpr uint8_t kGuideRateAddress = 0;
inline constexpr uint8_t kCorrPlusAddress = 4;
inline constexpr uint8_t kCorrMinusAddress = 8;
inline constexpr uint8_t kSlowRateAddress = 12;
inline constexpr uint8_t kFastRateAddress = 16;
inline constexpr uint8_t kAccelAddress = 20;
inline constexpr uint8_t kDirectionAddress = 21;
inline constexpr uint8_t kResolHighAddress = 37;
inline constexpr uint8_t kResolLowAddress = 38;
inline constexpr uint8_t kPaddleAddress = 42;

// The bound of each wait for the axis to report ready again after a write, ms. A controller
// that stops answering mid-write ends the write with kWriteStoppedText.
inline constexpr uint32_t kMemoryReadyWaitMs = 10000;

// "Erreur deviceready du device <axis> <port>!"
std::string DeviceNotReadyText(int axis, const std::string& port);
// "Erreur deviceready de ZELT32  <port>!"
std::string WriteNotReadyText(const std::string& port);
// The write stopped because the axis stayed busy past kMemoryReadyWaitMs after order `order`
// (1..10) at `address`; order 0: before the axis's first order.
std::string WriteStoppedText(int axis, int order, int address);

// Rate shown from a timer value: "0" for 0, else 80000000 / T with `decimals` decimals.
std::string RateText(uint32_t timer, int decimals);
// Timer value written from a rate text: nothing when the text is not a number; 0 for a rate of
// 0 or less and for a timer value outside the signed 32-bit range; else
// RateTimerValue(rate) (Round(80000000 / rate), half to even).
std::optional<uint32_t> TimerFromRateText(const std::string& text);
// Resolution bytes {37, 38} from a text (a text that is not a whole number of at least 0 gives
// 0): (r div 6553600) mod 256 and (r div 25600) mod 256.
std::array<uint8_t, 2> ResolutionBytes(const std::string& text);
// (high x 256 + low) x 25600.
int64_t ResolutionFromBytes(uint8_t high, uint8_t low);
// A resolution the memory holds exactly: a whole number of units of 25600, from 1 to 65535
// units; nothing for any other text.
std::optional<int64_t> WritableResolution(const std::string& text);

// The acceleration items of the drop-downs: indexes 0..kLastAccelIndex.
inline constexpr uint8_t kLastAccelIndex = 3;
// "&Lire" found an acceleration byte no item shows; the drop-down is left as it was.
std::string UnknownAccelText(int axis, int value);

// Fills the controls of axis `axis` from its block (the paddle type from the Alpha axis only).
// Returns what could not be shown (UnknownAccelText), or nothing.
std::optional<std::string> FillAxisControls(config::TSetupTelescope& dialog, int axis,
                                            const ParameterBlock& block);

// Button_LireClick: reads both axes into the dialog. An axis not ready shows
// DeviceNotReadyText and the other axis is still read; an unacknowledged block leaves that
// axis's controls as they were; an acceleration byte above kLastAccelIndex is reported. The
// port that does not open: nothing.
void Button_LireClick(PortExchange& link, platform::Ui& ui, config::TSetupTelescope& dialog);

// Button_EcrireClick: checks every field first (a rate that is not a number, or a resolution
// that WritableResolution refuses, shows the refusal naming the field, and nothing is written),
// then writes the ten orders of the Alpha axis and of the Delta axis, each followed by the bounded
// wait for the axis to be ready. The buttons are disabled meanwhile and enabled again in every
// case.
void Button_EcrireClick(PortExchange& link, platform::Ui& ui, timing::Waiter& waiter,
                        config::TSetupTelescope& dialog);

}  // namespace zelt::link
