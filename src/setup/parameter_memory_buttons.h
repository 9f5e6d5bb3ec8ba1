// The setup dialog's "Eprom ZELT" buttons over the controller's parameter memory
// (link/memory_map.h): "&Lire" fills the "Paramètres" page from both axes' memory, "&Ecrire"
// writes the page into it. Each opens the dialog's selected port itself (exclusively: while a
// connection holds that port the read does nothing and the write reports its error) and closes
// it in every case. The paddle type is read from the Alpha axis only and written to both.
//
// Threads: the user-interface thread, which both sequences block (the ready waits pump its
// messages).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "link/memory_map.h"
#include "platform/ui.h"
#include "setup/setup_dialog.h"
#include "timing/wait.h"

namespace zelt::link {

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
// A resolution the memory holds exactly: a whole number of units of 25600, from 1 to 65535
// units; nothing for any other text.
std::optional<int64_t> WritableResolution(const std::string& text);

// The acceleration items of the drop-downs: indexes 0..kLastAccelIndex.
inline constexpr uint8_t kLastAccelIndex = 3;
// "&Lire" found an acceleration byte no item shows; the drop-down is left as it was.
std::string UnknownAccelText(int axis, int value);

// Fills the controls of axis `axis` from its block (the paddle type from the Alpha axis only).
// Returns what could not be shown (UnknownAccelText), or nothing.
std::optional<std::string> FillAxisControls(config::SetupDialog& dialog, int axis,
                                            const ParameterBlock& block);

// ReadMemoryClicked: reads both axes into the dialog. An axis not ready shows
// DeviceNotReadyText and the other axis is still read; an unacknowledged block leaves that
// axis's controls as they were; an acceleration byte above kLastAccelIndex is reported. The
// port that does not open: nothing.
void ReadMemoryClicked(PortExchange& link, platform::Ui& ui, config::SetupDialog& dialog);

// WriteMemoryClicked: checks every field first (a rate that is not a number, or a resolution
// that WritableResolution refuses, shows the refusal naming the field, and nothing is written),
// then writes the ten orders of the Alpha axis and of the Delta axis, each followed by the bounded
// wait for the axis to be ready. The buttons are disabled meanwhile and enabled again in every
// case.
void WriteMemoryClicked(PortExchange& link, platform::Ui& ui, timing::Waiter& waiter,
                        config::SetupDialog& dialog);

}  // namespace zelt::link
