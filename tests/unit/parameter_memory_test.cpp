/*
 * Checks the parameter memory Read and Write buttons, plus the text conversions they use. Rate
 * text becomes a timer value that `RateText` turns back into text. Resolution text becomes two
 * bytes counting whole units of 25600. Each fixture routes every write on the scripted port to
 * `MemoryController::Reply`, which keeps a 256-byte memory per axis and records the frames
 * received. Tests fill the dialog, call `WriteMemoryClicked` or `ReadMemoryClicked`, and then
 * check the frames, the dialog's fields and buttons, and the messages `ui` collected.
 */
#include "setup/parameter_memory_buttons.h"

#include <gtest/gtest.h>

#include <array>

#include "common/numbers.h"
#include "link/orders.h"
#include "support/link_fixture.h"
#include "support/scripted_ui.h"

namespace zelt::link {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ParameterMemoryConversions, RatesToTimerValuesAndBack) {
  const uint32_t guide = static_cast<uint32_t>(Round(80000000 / 15.041));
  struct Case {
    const char* text;
    std::optional<uint32_t> timer;
  } cases[] = {
      {"15.041", guide},  {"0", 0u},
      {"-3", 0u},                                 // 0 or less
      {"0.01", 0u},                               // 8e9 does not fit the signed 32-bit range
      {"1e9", 0u},                                // rounds to 0
      {"80000000", 1u},   {"abc", std::nullopt},  // not a number: the write refuses the field
      {"", std::nullopt},
  };
  // Streaming the text into the failure message names the failing case.
  for (const Case& c : cases) EXPECT_EQ(TimerFromRateText(c.text), c.timer) << c.text;
  EXPECT_EQ(RateText(guide, 3), "15.041");
  // A zero timer renders as a bare "0", with none of the requested decimals.
  EXPECT_EQ(RateText(0, 2), "0");
  // 80000000 / 1600 = 50000, shown with the two requested decimals.
  EXPECT_EQ(RateText(1600, 2), "50000.00");
}

// The bytes are {high, low} of r div 25600. For example 3200000 / 25600 = 125 gives {0, 125}, and
// 3210000 / 25600 ≈ 125.39 drops to 125 too. Negative or fractional text gives {0, 0}.
TEST(ParameterMemoryConversions, ResolutionBytesRoundDownToWholeUnits) {
  struct Case {
    const char* text;
    std::array<uint8_t, 2> bytes;
    int64_t readBack;
  } cases[] = {
      {"3200000", {0, 125}, 3200000},
      {"3210000", {0, 125}, 3200000},
      {"13107200", {2, 0}, 13107200},  // the low byte keeps only (r div 25600) mod 256
      {"4608000", {0, 180}, 4608000},
      {"-25600", {0, 0}, 0},
      {"12.5", {0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolutionBytes(c.text), c.bytes) << c.text;
    // Reading back rebuilds (256 × high + low) × 25600, so {2, 0} is 512 × 25600 = 13107200.
    EXPECT_EQ(ResolutionFromBytes(c.bytes[0], c.bytes[1]), c.readBack) << c.text;
  }
}

// A controller over the scripted port: both axes' memory, the ready answer and the block's
// acknowledge per axis.
struct MemoryController {
  // Zero-initialised, so a read of an axis nobody wrote yields all-zero bytes.
  std::array<std::array<uint8_t, 256>, 2> memory{};
  // Answer to the two-byte status query per axis; false makes the axis give an empty reply.
  std::array<bool, 2> ready{true, true};
  // False makes that axis refuse the parameter block query.
  std::array<bool, 2> acknowledgeBlock{true, true};
  std::vector<Bytes> frames;  // the framed orders received

  // The axis is the first byte minus `kAddressBase`. A two-byte write is the status query and is
  // not recorded. Every other write is recorded, then decoded as one full frame whose order picks
  // the memory action.
  Bytes Reply(std::span<const uint8_t> written) {
    const int axis = written[0] - kAddressBase;
    if (written.size() == 2) return ready[axis] ? Bytes{1} : Bytes{};
    frames.emplace_back(written.begin(), written.end());
    const DecodedFrame f = DecodeFrame(std::span<const uint8_t, kFrameSize>(written.data(), 9));
    auto& m = memory[axis];
    switch (f.order) {
      case ParameterBlockQuery: {
        if (!acknowledgeBlock[axis]) return {kRefused};
        Bytes reply{kAcknowledge};
        // The acknowledge byte is followed by the first 48 bytes of the axis memory.
        reply.insert(reply.end(), m.begin(), m.begin() + 48);
        return reply;
      }
      case MemoryByteWrite:
        m[f.arguments[0]] = f.arguments[1];
        return {kAcknowledge};
      case MemoryLongWrite: {
        // The value travels big-endian after the address byte but is stored low byte first. For
        // example 0x11223344 at address 4 puts 0x44 at 4 and 0x11 at 7.
        const uint32_t v = FromBigEndian32(std::span<const uint8_t, 4>(&f.arguments[1], 4));
        for (int i = 0; i < 4; ++i) m[f.arguments[0] + i] = static_cast<uint8_t>(v >> (8 * i));
        return {kAcknowledge};
      }
      default:
        return {kRefused};
    }
  }
};

class ParameterMemoryButtons : public ::testing::Test {
 protected:
  // Every test starts with both axes ready and acknowledging. The port field "3" is the number the
  // error messages end with.
  ParameterMemoryButtons() {
    parts.port.SetResponder([this](std::span<const uint8_t> w) { return controller.Reply(w); });
    dialog.SetText("ComboBoxNumCOM", "3");
  }
  // All five rate fields get "100" first, so fields other than guide and resolution hold a valid
  // number; guide and resolution are then overwritten.
  void FillAxis(const char* suffix, const char* guide, const char* resol) {
    const config::AxisControlNames n = config::AxisControls(suffix);
    for (const std::string* f : {&n.guide, &n.corrPlus, &n.corrMinus, &n.slow, &n.fast})
      dialog.SetText(*f, "100");
    dialog.SetText(n.guide, guide);
    dialog.SetText(n.resol, resol);
  }

  test::LinkParts parts;
  test::ScriptedUi ui;
  config::SetupDialog dialog{ui, 0.8, "/docs"};
  // The waiter sleeps on the fake clock, so a bounded wait shows up in `SleptMilliseconds` without
  // real delay.
  timing::Waiter waiter{parts.mainThread, parts.clock, parts.log};
  MemoryController controller;
};

TEST_F(ParameterMemoryButtons, WriteSendsTenOrdersPerAxisThatReadBackTheSame) {
  FillAxis("_AD", "15.041", "3200000");
  FillAxis("_DEC", "0", "4608000");
  dialog.SetItemIndex("ComboBox_Accel_AD", -1);  // no selection writes 0, "douce"
  dialog.SetChecked("CheckBox_DIR_DEC", true);
  dialog.SetItemIndex("RadioGroup_Raquette", 1);
  WriteMemoryClicked(parts.link, ui, waiter, dialog);
  EXPECT_TRUE(ui.messages.empty());
  // Ten orders per axis, all of alpha's before any of delta's.
  ASSERT_EQ(controller.frames.size(), 20u);
  // The first five addresses take four-byte timers. The last five take single bytes: acceleration
  // 20, direction 21, resolution high 37 and low 38, then 42.
  const uint8_t addresses[] = {0, 4, 8, 12, 16, 20, 21, 37, 38, 42};
  for (size_t i = 0; i < 20; ++i) {
    const Bytes& f = controller.frames[i];
    EXPECT_EQ(f[0], kAddressBase + (i < 10 ? 0 : 1));
    EXPECT_EQ(f[1], i % 10 < 5 ? MemoryLongWrite : MemoryByteWrite);
    EXPECT_EQ(f[2], addresses[i % 10]);
    if (i % 10 >= 5) {
      // Frame bytes are address, order, memory address, value, then a third argument that byte
      // writes leave 0.
      EXPECT_EQ(f[4], 0) << "third argument of byte write " << i;
    }
  }
  for (const char* b : {"Button_Lire", "Button_Ecrire", "Button1", "Button2"})
    EXPECT_TRUE(dialog.Enabled(b)) << b;

  // A fresh dialog ensures every field checked below comes from the controller memory, not from
  // text left by the write.
  config::SetupDialog fresh(ui, 0.8, "/docs");
  fresh.SetText("ComboBoxNumCOM", "3");
  ReadMemoryClicked(parts.link, ui, fresh);
  EXPECT_EQ(fresh.Text("Edit_V_Guidage_AD"), "15.041");
  EXPECT_EQ(fresh.Text("Edit_V_Guidage_DEC"), "0");
  // "100" reads back with two decimals, while the guide rate above keeps three.
  EXPECT_EQ(fresh.Text("Edit_V_Corr_P_AD"), "100.00");
  EXPECT_EQ(fresh.Text("Edit_Resol_AD"), "3200000");
  EXPECT_EQ(fresh.ItemIndex("ComboBox_Accel_AD"), 0);
  EXPECT_TRUE(fresh.Checked("CheckBox_DIR_DEC"));
  EXPECT_FALSE(fresh.Checked("CheckBox_DIR_AD"));
  EXPECT_EQ(fresh.ItemIndex("RadioGroup_Raquette"), 1);
}

TEST_F(ParameterMemoryButtons, PaddleTypeComesFromTheAlphaAxisOnly) {
  // Only the alpha byte decides: 1 selects item 1, while 0 and 2 both select item 0, whatever
  // delta holds.
  for (const auto& [alpha, delta, item] : {std::tuple{1, 0, 1}, {2, 1, 0}, {0, 1, 0}}) {
    controller.memory[0][kPaddleAddress] = static_cast<uint8_t>(alpha);
    controller.memory[1][kPaddleAddress] = static_cast<uint8_t>(delta);
    // The opposite item is preset so that a read leaving the group untouched fails.
    dialog.SetItemIndex("RadioGroup_Raquette", 1 - item);
    ReadMemoryClicked(parts.link, ui, dialog);
    EXPECT_EQ(dialog.ItemIndex("RadioGroup_Raquette"), item) << alpha << " " << delta;
  }
}

TEST_F(ParameterMemoryButtons, SilentDeltaAxis) {
  controller.ready[1] = false;
  controller.memory[0][kResolLowAddress] = 180;
  dialog.SetText("Edit_Resol_DEC", "keep");
  // Alpha is still read (180 × 25600 = 4608000), the silent delta axis keeps its fields, and one
  // message names device 1.
  ReadMemoryClicked(parts.link, ui, dialog);
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "4608000");
  EXPECT_EQ(dialog.Text("Edit_Resol_DEC"), "keep");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Erreur deviceready du device 1 3!"});

  // The read recorded alpha's block query, so the list is cleared before counting the write's
  // frames.
  controller.frames.clear();
  WriteMemoryClicked(parts.link, ui, waiter, dialog);
  EXPECT_EQ(ui.messages.back(), "Erreur deviceready de ZELT32  3!");
  // The readiness failure stops the write before any frame, including alpha's.
  EXPECT_TRUE(controller.frames.empty());
}

TEST_F(ParameterMemoryButtons, UnacknowledgedBlockLeavesThatAxisAsItWas) {
  controller.acknowledgeBlock[0] = false;
  controller.memory[1][kResolLowAddress] = 90;
  dialog.SetText("Edit_Resol_AD", "keep");
  // A refused block leaves only that axis's fields untouched; delta still reads 90 × 25600 =
  // 2304000, and no message is shown.
  ReadMemoryClicked(parts.link, ui, dialog);
  EXPECT_EQ(dialog.Text("Edit_Resol_AD"), "keep");
  EXPECT_EQ(dialog.Text("Edit_Resol_DEC"), "2304000");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ParameterMemoryButtons, RateThatIsNoNumberWritesNothingAndNamesTheField) {
  FillAxis("_AD", "15.041", "4608000");
  FillAxis("_DEC", "15.041", "4608000");
  // A decimal comma does not parse, so the whole write is refused before the first frame and the
  // message names the field.
  dialog.SetText("Edit_V_Point_L_DEC", "1,5");
  WriteMemoryClicked(parts.link, ui, waiter, dialog);
  EXPECT_TRUE(controller.frames.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].find("Vit. Centre (Déclinaison)"), std::string::npos);
  EXPECT_TRUE(dialog.Enabled("Button_Ecrire"));
  EXPECT_TRUE(dialog.Enabled("Button1"));
}

TEST_F(ParameterMemoryButtons, AnAxisThatStaysBusyStopsTheWriteWithinTheBound) {
  FillAxis("_AD", "15.041", "4608000");
  FillAxis("_DEC", "15.041", "4608000");
  int statusAnswers = 0;
  parts.port.SetResponder([&](std::span<const uint8_t> w) -> Bytes {
    // Only the first three status queries answer ready; every later one answers busy.
    if (w.size() == 2) return {static_cast<uint8_t>(++statusAnswers <= 3 ? 1 : 0)};  // then busy
    return controller.Reply(w);
  });
  const int64_t start = parts.clock.SleptMilliseconds();
  WriteMemoryClicked(parts.link, ui, waiter, dialog);
  ASSERT_EQ(ui.messages.size(), 1u);
  // The write stops after one frame, and only once the fake clock shows at least
  // `kMemoryReadyWaitMs` of waiting.
  EXPECT_EQ(ui.messages[0], WriteStoppedText(0, 1, 0));
  EXPECT_EQ(controller.frames.size(), 1u);
  EXPECT_GE(parts.clock.SleptMilliseconds() - start, kMemoryReadyWaitMs);
  EXPECT_TRUE(dialog.Enabled("Button_Lire"));
}

TEST_F(ParameterMemoryButtons, PortThatDoesNotOpen) {
  // A port that fails to open makes the read show nothing, while the write reports the port as not
  // ready.
  parts.port.openFails = true;
  ReadMemoryClicked(parts.link, ui, dialog);
  EXPECT_TRUE(ui.messages.empty());
  WriteMemoryClicked(parts.link, ui, waiter, dialog);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Erreur deviceready de ZELT32  3!"});
}

TEST_F(ParameterMemoryButtons, ResolutionTheMemoryCannotHoldWritesNothingAndNamesTheField) {
  FillAxis("_AD", "15.041", "4608000");
  // Each is refused, including 3210000 (not a whole number of 25600 units), 1677721600 (65536
  // units, beyond two bytes) and "4608000.0" (a decimal form of a valid value).
  for (const char* text : {"", "abc", "0", "-25600", "3210000", "1677721600", "4608000.0"}) {
    FillAxis("_DEC", "15.041", text);
    ui.messages.clear();
    WriteMemoryClicked(parts.link, ui, waiter, dialog);
    EXPECT_TRUE(controller.frames.empty()) << text;
    ASSERT_EQ(ui.messages.size(), 1u) << text;
    EXPECT_NE(ui.messages[0].find("Résolution (Déclinaison)"), std::string::npos) << text;
  }
  // The accepted range runs from one unit, 25600, to 65535 × 25600 = 1677696000.
  EXPECT_EQ(WritableResolution("25600"), 25600);
  EXPECT_EQ(WritableResolution("1677696000"), 1677696000);
  EXPECT_TRUE(dialog.Enabled("Button_Ecrire"));
}

TEST_F(ParameterMemoryButtons, AnUnknownAccelerationByteIsReportedNotShownAsAnotherItem) {
  // Byte 7 is not a known acceleration: alpha's combo keeps item 2 and one message names the axis
  // and the byte. `kLastAccelIndex` on delta is accepted and shown as item 3.
  controller.memory[0][kAccelAddress] = 7;
  controller.memory[1][kAccelAddress] = kLastAccelIndex;
  dialog.SetItemIndex("ComboBox_Accel_AD", 2);
  ReadMemoryClicked(parts.link, ui, dialog);
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_AD"), 2);
  EXPECT_EQ(dialog.ItemIndex("ComboBox_Accel_DEC"), 3);
  EXPECT_EQ(ui.messages, std::vector<std::string>{UnknownAccelText(0, 7)});
  EXPECT_NE(ui.messages[0].find("(Ascension Droite)"), std::string::npos);
  EXPECT_TRUE(dialog.Enabled("Button1"));
}

}  // namespace
}  // namespace zelt::link
