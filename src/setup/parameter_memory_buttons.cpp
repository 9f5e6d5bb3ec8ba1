/*
 * Reads and writes the controller's parameter memory for both axes from the setup dialog, and
 * converts between the stored timer and resolution values and the texts of the "Paramètres" page.
 * ReadMemoryClicked opens the selected port and purges it before each axis. It reads an axis's
 * block only after that axis answers ready, and FillAxisControls copies the block into the
 * controls. WriteMemoryClicked first requires both axes to be ready, and ConvertAxis then turns
 * both pages into order arrays before anything is sent. It then sends each axis's ten orders and
 * waits, bounded, for ready after each one. ButtonsBusy keeps the listed buttons disabled for the
 * span of a fill or a write.
 */
#include "setup/parameter_memory_buttons.h"

#include <cmath>
#include <limits>
#include <vector>

#include "common/error.h"
#include "common/format.h"
#include "link/commands.h"
#include "link/open_refusal.h"
#include "link/orders.h"

namespace zelt::link {
namespace {

// Place name given to the waiter for every ready wait of a write.
constexpr const char* kPlace = "ParameterMemory";
// Indexed by the axis number, like kAxisCaptions and the writes array, so these tables follow the
// order of kAlphaAxis and kDeltaAxis.
constexpr const char* kSuffixes[] = {"_AD", "_DEC"};
constexpr const char* kAxisCaptions[] = {"Ascension Droite", "Déclinaison"};
// With units of 25600, the largest writable resolution is 65535 * 25600 = 1677696000, the figure
// in kExpectWritableResolution.
constexpr int64_t kMostResolutionUnits = 65535;
constexpr const char* kExpectWritableResolution =
    "un multiple de 25600, de 25600 à 1677696000, est attendu.";

// Picks the port text from the same field that ChosenPort reads, for use in messages only; it is
// not parsed here.
std::string PortText(const config::SetupDialog& dialog) {
  return dialog.Checked("CheckBoxAutoCOM") ? dialog.Text("ComboBoxNumCOM")
                                           : dialog.Text("NbreEditPortSerieForced");
}

// Gives a port only when the text parses and lies in 0..255; for example "256", "-1" or "COM3"
// give nothing.
std::optional<int> SelectedPort(const config::SetupDialog& dialog) {
  const std::optional<int64_t> port = dialog.ChosenPort();
  if (!port || *port < 0 || *port > 255) return std::nullopt;
  return static_cast<int>(*port);
}

// Disables the buttons and enables them again when the scope ends, errors included.
class ButtonsBusy {
 public:
  // The destructor enables every listed button, whatever its state was before the scope, so a
  // button disabled elsewhere comes back enabled.
  ButtonsBusy(config::SetupDialog& dialog, std::vector<const char*> buttons)
      : dialog_(dialog), buttons_(std::move(buttons)) {
    for (const char* b : buttons_) dialog_.SetEnabled(b, false);
  }
  ~ButtonsBusy() {
    for (const char* b : buttons_) dialog_.SetEnabled(b, true);
  }

 private:
  config::SetupDialog& dialog_;
  std::vector<const char*> buttons_;
};

// The values of one axis's page, converted before anything is sent; `refusal` names the first
// rate that is not a number.
AxisMemory ConvertAxis(const config::SetupDialog& dialog, int axis,
                       std::optional<std::string>& refusal) {
  // Control names of this axis's page, built from the suffix "_AD" or "_DEC".
  const config::AxisControlNames n = config::AxisControls(kSuffixes[axis]);
  struct Rate {
    const std::string& control;
    const char* caption;
  };
  // Entries follow the order of values.rateTimers, and the loop runs to rateTimers.size(), so that
  // array must not hold more than these five timers.
  const Rate rates[] = {{n.guide, "Vit. guide"},
                        {n.corrPlus, "Vit. Corr. +"},
                        {n.corrMinus, "Vit. Corr -"},
                        {n.slow, "Vit. Centre"},
                        {n.fast, "Vit. Pointe"}};
  AxisMemory values;
  for (size_t i = 0; i < values.rateTimers.size(); ++i) {
    const std::optional<uint32_t> timer = TimerFromRateText(dialog.Text(rates[i].control));
    // Stops at the first rate that does not parse and leaves the rest of `values` unset; the
    // caller drops the result because `refusal` is set, and this refusal replaces any set by an
    // earlier call.
    if (!timer) {
      refusal = config::FieldRefusalText(Format("%s (%s)", rates[i].caption, kAxisCaptions[axis]),
                                         config::kExpectNumber);
      return values;
    }
    values.rateTimers[i] = *timer;
  }
  // Checked before any byte is built, so a refused resolution leaves accel, direction and paddle
  // unset as well.
  const std::optional<int64_t> resolution = WritableResolution(dialog.Text(n.resol));
  if (!resolution) {
    refusal = config::FieldRefusalText(Format("Résolution (%s)", kAxisCaptions[axis]),
                                       kExpectWritableResolution);
    return values;
  }
  // An index of -1 (no item selected) is written as acceleration 0.
  const int accel = dialog.ItemIndex(n.accel);
  values.accel = static_cast<uint8_t>(accel < 0 ? 0 : accel);
  values.inverse = dialog.Checked(n.dir);
  // The text is parsed again here, after WritableResolution accepted it: 1677696000 gives
  // 1677696000 / 6553600 = 255 and 65535 % 256 = 255, so {255, 255}; 51200 gives {0, 2}.
  values.resolution = ResolutionBytes(dialog.Text(n.resol));
  // The paddle comes from a single radio group shared by the two pages, so both axes receive the
  // same value.
  const int paddle = dialog.ItemIndex("RadioGroup_Raquette");
  values.paddle = static_cast<uint8_t>(paddle < 0 ? 0 : paddle);
  return values;
}

}  // namespace

std::string DeviceNotReadyText(int axis, const std::string& port) {
  return "Erreur deviceready du device " + std::to_string(axis) + " " + port + "!";
}

std::string WriteNotReadyText(const std::string& port) {
  return "Erreur deviceready de ZELT32  " + port + "!";
}

// Order 0 means the wait before the axis's first order ran out, so nothing reached that axis.
std::string WriteStoppedText(int axis, int order, int address) {
  if (order == 0)
    return Format("Ecriture arrêtée : l'axe %d n'est pas prêt, rien n'est écrit sur cet axe.",
                  axis);
  return Format(
      "Ecriture arrêtée : l'axe %d n'est plus prêt après l'ordre %d sur 10 (adresse %d) ; les "
      "ordres précédents sont écrits.",
      axis, order, address);
}

// Timer 0 gives "0" and so avoids a division by zero; otherwise the rate is kTimerClock / timer,
// for example 80000000 / 1000000 = 80 before formatting.
std::string RateText(uint32_t timer, int decimals) {
  if (timer == 0) return "0";
  return FixedText(kTimerClock / timer, decimals);
}

// Text that does not parse, or parses to NaN, gives nothing, so the field is refused; every other
// failure maps to timer 0 and the field is still written.
std::optional<uint32_t> TimerFromRateText(const std::string& text) {
  double rate = 0;
  if (!ParseDouble(text, rate) || std::isnan(rate)) return std::nullopt;
  if (rate <= 0) return 0u;
  try {
    const RateTimer timer = RateTimerValue(rate);
    // A magnitude above INT32_MAX is written as 0, not refused.
    if (timer.magnitude > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return 0u;
    return timer.magnitude;
  } catch (const DriverError&) {
    return 0u;  // a timer value that does not fit
  }
}

// Parse failures and negative values both become 0 and so give {0, 0}; no range check is made,
// because WriteMemoryClicked has already refused unwritable resolutions through ConvertAxis.
std::array<uint8_t, 2> ResolutionBytes(const std::string& text) {
  int64_t resolution = 0;
  if (!ParseInt64(text, resolution) || resolution < 0) resolution = 0;
  return {static_cast<uint8_t>((resolution / 6553600) % 256),
          static_cast<uint8_t>((resolution / 25600) % 256)};
}

// 25600 and 1677696000 are accepted; 0, 12800, 38400 (not a multiple) and 1677721600 (65536 units)
// are refused.
std::optional<int64_t> WritableResolution(const std::string& text) {
  int64_t resolution = 0;
  if (!ParseInt64(text, resolution) || resolution < kResolutionUnit ||
      resolution > kMostResolutionUnits * kResolutionUnit || resolution % kResolutionUnit != 0)
    return std::nullopt;
  return resolution;
}

// Any axis other than kAlphaAxis is captioned as the declination axis.
std::string UnknownAccelText(int axis, int value) {
  return Format(
      "Accélération inconnue (%d) lue dans la mémoire de ZELT (%s) : le champ « Accel » est "
      "laissé tel quel.",
      value, kAxisCaptions[axis == kAlphaAxis ? 0 : 1]);
}

// Sets the guide rate with 3 decimals and the other four rates with 2; the texts go through
// SetText, so they also become the remembered texts of number edits.
std::optional<std::string> FillAxisControls(config::SetupDialog& dialog, int axis,
                                            const ParameterBlock& block) {
  std::optional<std::string> unshown;
  const config::AxisControlNames n = config::AxisControls(kSuffixes[axis]);
  dialog.SetText(n.guide, RateText(block.StoredLong(kGuideRateAddress), 3));
  dialog.SetText(n.corrPlus, RateText(block.StoredLong(kCorrPlusAddress), 2));
  dialog.SetText(n.corrMinus, RateText(block.StoredLong(kCorrMinusAddress), 2));
  dialog.SetText(n.slow, RateText(block.StoredLong(kSlowRateAddress), 2));
  dialog.SetText(n.fast, RateText(block.StoredLong(kFastRateAddress), 2));
  // An acceleration byte above kLastAccelIndex leaves the drop-down unchanged and is returned as a
  // message, not shown here.
  if (block.bytes[kAccelAddress] <= kLastAccelIndex)
    dialog.SetItemIndex(n.accel, block.bytes[kAccelAddress]);
  else
    unshown = UnknownAccelText(axis, block.bytes[kAccelAddress]);
  // The box is checked only for a byte equal to exactly 1; any other value unchecks it.
  dialog.SetChecked(n.dir, block.bytes[kDirectionAddress] == 1);
  dialog.SetText(n.resol, std::to_string(ResolutionFromBytes(block.bytes[kResolHighAddress],
                                                             block.bytes[kResolLowAddress])));
  // The paddle type is taken from the Alpha block alone; the Delta block's paddle byte is ignored.
  if (axis == kAlphaAxis)
    dialog.SetItemIndex("RadioGroup_Raquette", block.bytes[kPaddleAddress] == 1 ? 1 : 0);
  return unshown;
}

void ReadMemoryClicked(PortExchange& link, platform::Ui& ui, config::SetupDialog& dialog) {
  const std::optional<int> port = SelectedPort(dialog);
  if (!port) return;
  ScopedPort handle(link);
  if (!handle.Open(*port)) return;
  for (int axis : {kAlphaAxis, kDeltaAxis}) {
    // Purged before each axis and once more after the loop, so one axis's exchange starts with
    // nothing left over in the port from the axis before.
    link.PurgeCom(handle.handle());
    if (DeviceReady(link, handle.handle(), axis) != 1) {
      ui.Inform("memory_device_not_ready", DeviceNotReadyText(axis, std::to_string(*port)));
      continue;
    }
    const std::optional<ParameterBlock> block = ReadAxisMemory(link, handle.handle(), axis);
    // An axis whose block did not come back is skipped without a message, and its controls keep
    // their values.
    if (!block) continue;
    std::optional<std::string> unshown;
    {
      ButtonsBusy busy(dialog,
                       {"Button_Ecrire", "Button_Sauver", "Button_Charger", "Button1", "Button2"});
      unshown = FillAxisControls(dialog, axis, *block);
    }
    if (unshown) ui.Inform("memory_unknown_accel", *unshown);
  }
  link.PurgeCom(handle.handle());
}

void WriteMemoryClicked(PortExchange& link, platform::Ui& ui, timing::Waiter& waiter,
                        config::SetupDialog& dialog) {
  // Taken before the port is opened, so the not-ready message can name the port even when its text
  // does not parse.
  const std::string portText = PortText(dialog);
  const std::optional<int> port = SelectedPort(dialog);
  ScopedPort handle(link);
  // Conditions are checked left to right: with no valid port nothing is opened, and the Delta axis
  // is asked only after Alpha answered ready (1).
  if (!port || !handle.Open(*port) || DeviceReady(link, handle.handle(), kAlphaAxis) != 1 ||
      DeviceReady(link, handle.handle(), kDeltaAxis) != 1) {
    // A port that opened tells no refusal.
    ui.Inform("memory_write_not_ready",
              port ? WithOpenRefusal(WriteNotReadyText(portText), *port, link.LastOpenError())
                   : WriteNotReadyText(portText));
    return;
  }
  // Unlike the read, this also disables Button_Lire, so a read cannot start while the write's
  // waits pump messages.
  ButtonsBusy busy(dialog, {"Button_Ecrire", "Button_Lire", "Button_Sauver", "Button_Charger",
                            "Button1", "Button2"});
  std::optional<std::string> refusal;
  // Both pages are converted before the first send, so a refusal on either axis leaves the memory
  // of both axes untouched.
  const std::array<FramedOrder, 10> writes[] = {
      AxisMemoryWrites(ConvertAxis(dialog, kAlphaAxis, refusal)),
      AxisMemoryWrites(ConvertAxis(dialog, kDeltaAxis, refusal))};
  if (refusal) {
    ui.Inform(config::SetupDialog::kRefusedFieldId, *refusal);
    return;
  }
  // True only when the axis reports ready before kMemoryReadyWaitMs ends; a timeout or any other
  // end of the wait counts as a failure.
  const auto waitReady = [&](int axis) {
    return waiter.WaitWhile(kPlace, [&] { return DeviceReady(link, handle.handle(), axis) != 1; },
                            {kMemoryReadyWaitMs, {}}) == timing::WaitEnd::Done;
  };
  for (int axis : {kAlphaAxis, kDeltaAxis}) {
    link.PurgeCom(handle.handle());
    if (!waitReady(axis)) {
      ui.Inform("memory_write_stopped", WriteStoppedText(axis, 0, 0));
      return;
    }
    // Counts orders from 1 to 10, so WriteStoppedText can tell a stop before any order (0) from a
    // stop after order `number`.
    int number = 0;
    for (const FramedOrder& order : writes[axis]) {
      ++number;
      std::string reply;
      // The acknowledge is not checked: the ready polling paces the writes.
      SendCommand(link, handle.handle(), order, static_cast<uint8_t>(axis), reply);
      // The first wait that fails ends the whole write; the orders already sent stay written, and
      // when the Delta axis stops, the Alpha axis has already been written in full.
      if (!waitReady(axis)) {
        ui.Inform("memory_write_stopped", WriteStoppedText(axis, number, order.bytes[1]));
        return;
      }
    }
  }
}

}  // namespace zelt::link
