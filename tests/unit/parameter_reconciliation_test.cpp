/*
 * Checks `ReconcileAxis`, which compares one axis's parameter block with the stored `SpeedRecord`.
 * It copies the controller's values into the record and returns the store writes and log lines
 * that result. Rates come from four-byte timers stored low byte first, as 80000000 / timer. A zero
 * timer gives no log line and no change. Log lines show the record value after reconciliation,
 * then the controller's. A zero resolution keeps the setting, and a missing block (`std::nullopt`)
 * changes nothing. `ApplyStoreWrites` then puts the returned writes into a settings store.
 */
#include "connection/parameter_reconciliation.h"

#include <gtest/gtest.h>

#include "config/memory_settings.h"

namespace zelt::connection {
namespace {

// A block whose acceleration, direction and resolution match `speeds`, with all rates zero.
link::ParameterBlock MatchingBlock() {
  // Acceleration 1, direction normal and 4608000 equal `Settings()`, so only rate timers a test
  // sets can differ.
  link::ParameterBlock block;
  block.bytes[20] = 1;  // acceleration "modérée"
  block.bytes[21] = 0;  // direction normal
  block.bytes[37] = 0;  // resolution 180 x 25600 = 4608000
  block.bytes[38] = 180;
  return block;
}

// Stores the timer low byte first at `address`..`address + 3`.
void SetTimer(link::ParameterBlock& block, size_t address, uint32_t timer) {
  for (size_t i = 0; i < 4; ++i) block.bytes[address + i] = (timer >> (8 * i)) & 0xFF;
}

SpeedRecord Settings() {
  SpeedRecord s;
  // The sidereal rate starts equal to the guide rate, so a test can see whether it was moved.
  s.V_Guidage_AD = s.V_Sideral_AD = 15.04;
  s.V_Corr_P_AD = s.V_Corr_M_AD = s.V_Point_L_AD = s.V_Point_R_AD = 1;
  s.V_Guidage_DEC = s.V_Corr_P_DEC = s.V_Corr_M_DEC = s.V_Point_L_DEC = s.V_Point_R_DEC = 1;
  s.Accel_AD = s.Accel_DEC = 1;
  s.Resol_AD = s.Resol_DEC = 4608000;
  return s;
}

TEST(ParameterReconciliation, AllZeroRatesLeaveTheSettingsAndLogNoRateLine) {
  SpeedRecord speeds = Settings();
  const AxisReconciliation r = ReconcileAxis(0, MatchingBlock(), speeds);
  EXPECT_TRUE(r.writes.empty());
  EXPECT_FALSE(r.resolutionChanged);
  // All rate timers are zero, so only the three fixed lines appear.
  EXPECT_EQ(r.logLines, (std::vector<std::string>{"Accel_AD= 1 / 1", "DIR_AD = 0 / 0",
                                                  "Resol_AD= 4608000 / 4608000"}));
  EXPECT_EQ(speeds.V_Guidage_AD, 15.04);
}

TEST(ParameterReconciliation, RatesFromTimerValues) {
  const struct {
    size_t address;
    uint32_t timer;
    double recordRate;
    bool written;
    const char* line;
  } cases[] = {
      {0, 80000, 1000, false, "V_Guidage_AD=1000.000 / 1000.000"},  // equal: nothing written
      {0, 80000, 15.04, true, "V_Guidage_AD=1000.000 / 1000.000"},
      {4, 5318907, 1, true, "V_Corr_P_AD=15.041 / 15.041"},
      {16, 0x80000000u, 1, true, "V_Point_R_AD=0.037 / 0.037"},  // unsigned 32-bit timer
  };
  for (const auto& c : cases) {
    SpeedRecord speeds = Settings();
    speeds.V_Guidage_AD = speeds.V_Corr_P_AD = speeds.V_Point_R_AD = c.recordRate;
    link::ParameterBlock block = MatchingBlock();
    SetTimer(block, c.address, c.timer);
    const AxisReconciliation r = ReconcileAxis(0, block, speeds);
    // One rate line, from the single nonzero timer, plus the acceleration, direction and
    // resolution lines.
    ASSERT_EQ(r.logLines.size(), 4u) << c.line;
    EXPECT_EQ(r.logLines[0], c.line);
    const double controllerRate = 80000000.0 / c.timer;
    if (c.written) {
      ASSERT_EQ(r.writes.size(), 1u) << c.line;
      EXPECT_EQ(std::get<double>(r.writes[0].value), controllerRate);
    } else {
      EXPECT_TRUE(r.writes.empty()) << c.line;
    }
    // The record takes the controller's rate whether or not it differed.
    EXPECT_EQ(c.address == 0 ? speeds.V_Guidage_AD
                             : (c.address == 4 ? speeds.V_Corr_P_AD : speeds.V_Point_R_AD),
              controllerRate);
    // The sidereal rate follows the guide rate when the controller's is taken, and only then.
    EXPECT_EQ(speeds.V_Sideral_AD, c.address == 0 && c.written ? controllerRate : 15.04) << c.line;
  }
}

TEST(ParameterReconciliation, ResolutionAccelerationAndDirection) {
  const struct {
    uint8_t high, low, accel, dir;
    int32_t resol;  // record after
    int32_t accelAfter;
    bool dirAfter;
    bool resolutionChanged;
    std::vector<std::string> lines;
  } cases[] = {
      {0,
       125,
       1,
       0,
       3200000,
       1,
       false,
       true,
       {"Accel_DEC= 1 / 1", "DIR_DEC = 0 / 0", "Resol_DEC= 3200000 / 3200000"}},
      {0,
       0,
       3,
       1,
       4608000,
       3,
       true,
       false,  // zero resolution bytes keep the setting
       {"Accel_DEC= 3 / 3", "DIR_DEC = -1 / -1", "Resol_DEC= 4608000 / 0"}},
      {1,
       0,
       1,
       2,
       6553600,
       1,
       false,
       true,  // high byte; a direction byte of 2 is normal
       {"Accel_DEC= 1 / 1", "DIR_DEC = 0 / 0", "Resol_DEC= 6553600 / 6553600"}},
  };
  for (const auto& c : cases) {
    SpeedRecord speeds = Settings();
    link::ParameterBlock block = MatchingBlock();
    block.bytes[37] = c.high;
    block.bytes[38] = c.low;
    block.bytes[20] = c.accel;
    block.bytes[21] = c.dir;
    // Axis 1 reconciles only the `_DEC` fields, as the `_AD` checks below confirm.
    const AxisReconciliation r = ReconcileAxis(1, block, speeds);
    EXPECT_EQ(r.logLines, c.lines);
    EXPECT_EQ(speeds.Resol_DEC, c.resol);
    EXPECT_EQ(speeds.Accel_DEC, c.accelAfter);
    EXPECT_EQ(speeds.DIR_DEC, c.dirAfter);
    EXPECT_EQ(r.resolutionChanged, c.resolutionChanged);
    EXPECT_EQ(speeds.Resol_AD, 4608000);  // the other axis is not touched
    EXPECT_EQ(speeds.Accel_AD, 1);
  }
}

TEST(ParameterReconciliation, RefusedQueryChangesNothing) {
  SpeedRecord speeds = Settings();
  // A refused query gives no block, so no write, no log line and no change.
  const AxisReconciliation r = ReconcileAxis(0, std::nullopt, speeds);
  EXPECT_TRUE(r.writes.empty());
  EXPECT_TRUE(r.logLines.empty());
  EXPECT_EQ(speeds.Resol_AD, 4608000);
}

TEST(ParameterReconciliation, WritesReachTheStoreWithTheirKinds) {
  SpeedRecord speeds = Settings();
  link::ParameterBlock block;  // rates zero, acceleration 0, direction inverse, resolution 1
  SetTimer(block, 0, 80000);
  block.bytes[21] = 1;
  block.bytes[38] = 1;
  const AxisReconciliation r = ReconcileAxis(0, block, speeds);
  using config::Setting;
  // One write per differing value, in block order, each carrying its own type: double, `int32_t`
  // or bool. Resolution byte 1 gives 25600.
  EXPECT_EQ(r.writes, (std::vector<StoreWrite>{{Setting::V_Guidage_AD, 1000.0},
                                               {Setting::Accel_AD, int32_t{0}},
                                               {Setting::DIR_AD, true},
                                               {Setting::Resol_AD, int32_t{25600}}}));

  config::MemorySettings settings;
  // A value stored under a lowercase name must be replaced by the write to `V_Guidage_AD`, not
  // joined by a second value.
  settings.values().Set("v_guidage_ad", platform::StoredValue::FromFloat(15.04));
  ApplyStoreWrites(r.writes, *settings.Open());
  const auto store = settings.Open();
  EXPECT_EQ(store->ReadFloat("V_Guidage_AD"), 1000.0);
  EXPECT_EQ(store->ReadInteger("Accel_AD"), 0);
  EXPECT_TRUE(store->ReadBool("DIR_AD"));
  EXPECT_EQ(store->ReadInteger("Resol_AD"), 25600);
  EXPECT_EQ(settings.values().all().front().name, "v_guidage_ad");  // one value, its spelling
}

}  // namespace
}  // namespace zelt::connection
