// Every export of the library, called as a host calls it (the native library loaded with
// dlopen, the simulator's pty as COM1, throw-away settings and documents): what each call puts
// on the wire, as the simulator's order log shows it, and what it gives back. The wire
// expectations come from the host's arguments and the controller's own memory (its resolution
// and rates), not from the driver's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "host/dll_infos.h"
#include "host/engine_caps.h"
#include "host/exports/exports.h"
#include "link/orders.h"
#include "platform/driver_library.h"
#include "platform/settings_store.h"
#include "support/checks.h"
#include "support/sim_driver.h"

namespace zelt {
namespace {

using test::SimDriver;
using Strings = std::vector<std::string>;

#define EXPORT_OF(library, name) reinterpret_cast<decltype(&name)>((library).Find(#name))

// "<axis> <name>[ <arguments>]" of each action since `from`.
Strings ActionsSince(const SimDriver& sim, size_t from) {
  Strings actions;
  const SimDriver::Orders orders = sim.Actions();
  for (size_t i = from; i < orders.size(); ++i)
    actions.push_back(std::to_string(orders[i].axis) + " " + orders[i].name +
                      (orders[i].arguments.empty() ? "" : " " + orders[i].arguments));
  return actions;
}

class ExportsOnTheSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = sim.folder();
    for (const char* sub : {"/config", "/documents"})
      std::filesystem::create_directory(folder + sub);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
    setenv("ZELT32_UI_SCRIPT", "/dev/null", 1);
    {
      const auto store = platform::UserSettingsStore().Open();
      store->WriteInteger("Port", 1);
      store->WriteBool("FindAutoPort", false);
    }
    std::string error;
    library = platform::DriverLibrary::Load(ZELT32_LIBRARY_PATH, error);
    ASSERT_NE(library, nullptr) << error;
  }
  void TearDown() override {
    if (library) library->Unload();
  }

  // The library opens the port itself.
  static SimDriver::Options PortLeftClosed() {
    SimDriver::Options options;
    options.openPort = false;
    return options;
  }
  SimDriver sim{PortLeftClosed()};
  std::unique_ptr<platform::DriverLibrary> library;
};

// SetRate's arguments for `rate` microsteps per second: the timer value Round(80000000 / rate),
// its size's bytes most significant first, then 1 when positive.
std::string SetRateArguments(double rate) {
  const long long timer = std::llround(80000000.0 / rate);
  const unsigned long long size = static_cast<unsigned long long>(std::llabs(timer));
  char text[32];
  std::snprintf(text, sizeof text, "%02llX %02llX %02llX %02llX %02X", (size >> 24) & 0xFF,
                (size >> 16) & 0xFF, (size >> 8) & 0xFF, size & 0xFF, timer > 0 ? 1 : 0);
  return text;
}

// MoveSteps' arguments: the count's size in 31 bits, the sign in the top bit.
std::string MoveStepsArguments(int32_t steps) {
  const uint32_t word = static_cast<uint32_t>(std::abs(steps)) | (steps < 0 ? 0x80000000u : 0u);
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", word >> 24, (word >> 16) & 0xFF,
                (word >> 8) & 0xFF, word & 0xFF);
  return text;
}

constexpr double kSiderealDaySeconds = 86164.0905;

// One call of each export, in an order a host could make them. `wire` lists the orders the
// controller must receive besides the status questions ("<axis> <order>[ <arguments>]"), or
// is absent where the call's orders are the subject of other tests (counter reads, slews).
TEST_F(ExportsOnTheSimulator, EveryExportReachesTheControllerAsAsked) {
  platform::DriverLibrary& l = *library;
  const double step = kTwoPi / SimDriver::kResolution;
  const double sidereal = SimDriver::kSiderealRate;
  double value = 0;
  int32_t count = 0, other = 0;
  Bool8 king = 0, pec = 0;
  const double periods[3] = {480, 240, 160}, phases[3] = {0, 0.5, 1}, amplitudes[3] = {5, 2, 1};
  double target[5] = {2.1, 0.5, 0.8, 0.1, 1e-4};
  // Speed multiples the host is told: rates of the controller's memory over the sidereal rate.
  const int32_t fastMultiple = static_cast<int32_t>(
      std::nearbyint(SimDriver::kFastPointingRate * kSiderealDaySeconds / SimDriver::kResolution));

  struct Row {
    const char* name;
    std::function<bool()> call;  // true when the call gave back what it should
    std::optional<Strings> wire;
  };
  const auto out = [&](Bool8 result, auto check) { return result == 1 && check(); };
  const std::vector<Row> rows = {
      {"InitCodeursDevice_DLL",
       [&] {
         return out(EXPORT_OF(l, InitCodeursDevice_DLL)(&count, 0, 0.8, 0.1),
                    [&] { return count == 1000; });
       },
       std::nullopt},
      {"CalibrateCodeursDevice_DLL",
       [&] { return EXPORT_OF(l, CalibrateCodeursDevice_DLL)(2.0, 0.4) == 1; }, std::nullopt},
      {"CheckCodeursCodeursDevice_DLL",
       [&] { return EXPORT_OF(l, CheckCodeursCodeursDevice_DLL)() == 1; }, std::nullopt},
      {"GetAlphaCodeursDevice_DLL",
       [&] {
         return out(EXPORT_OF(l, GetAlphaCodeursDevice_DLL)(&value),
                    [&] { return std::abs(value - 2.0) < 1e-3; });
       },
       Strings{}},
      {"GetDeltaCodeursDevice_DLL",
       [&] {
         return out(EXPORT_OF(l, GetDeltaCodeursDevice_DLL)(&value),
                    [&] { return std::abs(value - 0.4) < 1e-5; });
       },
       Strings{}},
      {"GetRAWAlphaDeltaCodeursDevice_DLL",
       [&] {
         count = other = INT32_MIN;
         return out(EXPORT_OF(l, GetRAWAlphaDeltaCodeursDevice_DLL)(&count, &other),
                    [&] { return count != INT32_MIN && other != INT32_MIN; });
       },
       Strings{}},
      {"AcceptRawPositionCodeursDevice_DLL",
       [&] { return EXPORT_OF(l, AcceptRawPositionCodeursDevice_DLL)() == 1; }, Strings{}},
      {"GetRawPositionAlphaInit_arcsecCodeursDevice_DLL",
       [&] {
         return std::isfinite(EXPORT_OF(l, GetRawPositionAlphaInit_arcsecCodeursDevice_DLL)());
       },
       Strings{}},
      {"GetRawPositionAlpha_arcsecCodeursDevice_DLL",
       [&] { return std::isfinite(EXPORT_OF(l, GetRawPositionAlpha_arcsecCodeursDevice_DLL)()); },
       Strings{}},
      {"GetRawPositionDeltaInit_arcsecCodeursDevice_DLL",
       [&] {
         return std::isfinite(EXPORT_OF(l, GetRawPositionDeltaInit_arcsecCodeursDevice_DLL)());
       },
       Strings{}},
      {"GetRawPositionDelta_arcsecCodeursDevice_DLL",
       [&] { return std::isfinite(EXPORT_OF(l, GetRawPositionDelta_arcsecCodeursDevice_DLL)()); },
       Strings{}},
      {"GermanMount_DLL", [&] { return EXPORT_OF(l, GermanMount_DLL)() == 0; },
       Strings{}},  // a fork mount
      {"TelescopeOuest_DLL", [&] { return EXPORT_OF(l, TelescopeOuest_DLL)() == 0; }, Strings{}},
      {"GetMount_After_Pointing",
       [&] { return EXPORT_OF(l, GetMount_After_Pointing)(0.1, 2.1, 0) == 0; }, Strings{}},
      {"InitTelescopeEngineDevice_DLL",
       [&] {
         host::EngineCaps caps{};
         return EXPORT_OF(l, InitTelescopeEngineDevice_DLL)(&caps) == 1 && caps.Slot4 == 10000;
       },
       Strings{}},
      // Directions 2 and 3 move Alpha, 0 and 1 Delta; 0 and 3 take X/G/D, 1 and 2 W/F/Q; speed
      // 0 fast, 1 slow, 2 correction.
      {"MoveEngineDevice_DLL", [&] { return EXPORT_OF(l, MoveEngineDevice_DLL)(3, 0) == 1; },
       Strings{"0 ManualMoveX"}},
      {"StopTelescopeEngineDevice_DLL",
       [&] { return EXPORT_OF(l, StopTelescopeEngineDevice_DLL)(1, 0) == 1; },
       Strings{"0 StopOrder"}},
      {"MoveEngineDevice_DLL slow", [&] { return EXPORT_OF(l, MoveEngineDevice_DLL)(1, 1) == 1; },
       Strings{"1 ManualMoveF"}},
      {"MoveEventEngineDevice_DLL", [&] { return EXPORT_OF(l, MoveEventEngineDevice_DLL)() == 1; },
       Strings{}},
      {"StopTelescopeEngineDevice_DLL Delta",
       [&] { return EXPORT_OF(l, StopTelescopeEngineDevice_DLL)(0, 1) == 1; },
       Strings{"1 StopOrder"}},
      {"Stop_ALL_TelescopeEngineDevice_DLL",
       [&] { return EXPORT_OF(l, Stop_ALL_TelescopeEngineDevice_DLL)() == 1; },
       Strings{"0 StopTracking", "1 SetRate 00 00 00 00 00"}},
      // Angles to steps at the controller's resolution: 1000.3 steps round to 1000, -0.4 to none.
      {"MoveOffsetDirectADEngineDevice_DLL",
       [&] {
         return EXPORT_OF(l, MoveOffsetDirectADEngineDevice_DLL)(1000.3 * step, -0.4 * step, 0) ==
                1;
       },
       Strings{"0 MoveSteps " + MoveStepsArguments(1000)}},
      {"GetSpeedAlphaEngineDevice_DLL fast",
       [&] {
         return out(EXPORT_OF(l, GetSpeedAlphaEngineDevice_DLL)(0, &count),
                    [&] { return count == fastMultiple; });
       },
       Strings{}},
      {"GetSpeedAlphaEngineDevice_DLL slow",
       [&] {
         return out(EXPORT_OF(l, GetSpeedAlphaEngineDevice_DLL)(1, &count),
                    [&] { return count == 16; });
       },
       Strings{}},
      // Half the sidereal rate rounds to 0, and the host is never told 0.
      {"GetSpeedAlphaEngineDevice_DLL correction",
       [&] {
         return out(EXPORT_OF(l, GetSpeedAlphaEngineDevice_DLL)(2, &count),
                    [&] { return count == 1; });
       },
       Strings{}},
      {"GetSpeedDeltaEngineDevice_DLL fast",
       [&] {
         return out(EXPORT_OF(l, GetSpeedDeltaEngineDevice_DLL)(0, &count),
                    [&] { return count == fastMultiple; });
       },
       Strings{}},
      {"ReturnToSideralSpeedEngineDevice_DLL",
       [&] { return EXPORT_OF(l, ReturnToSideralSpeedEngineDevice_DLL)() == 1; },
       Strings{"0 StartTracking", "0 NominalRate", "1 NominalRate"}},
      // Free rates in arc seconds per second: Alpha's adds to the sidereal rate (15.04"/s) against
      // the way it is given, Delta's turns 1296000" per turn.
      {"SetFreeSpeedDevice_DLL", [&] { return EXPORT_OF(l, SetFreeSpeedDevice_DLL)(-5, 5) == 1; },
       Strings{
           "0 SetRate " +
               SetRateArguments(SimDriver::kResolution *
                                (15.041068619585432842 + 5 * 57.295779513082322865) / 1296000),
           "1 SetRate " + SetRateArguments(SimDriver::kResolution * 5 / 22619.467105846511318)}},
      {"GetCurrentSpeedRADevice_DLL",
       [&] {
         value = NAN;
         return out(EXPORT_OF(l, GetCurrentSpeedRADevice_DLL)(&value),
                    [&] { return std::isfinite(value); });
       },
       Strings{}},
      {"GetCurrentSpeedDECDevice_DLL",
       [&] {
         value = NAN;
         return out(EXPORT_OF(l, GetCurrentSpeedDECDevice_DLL)(&value),
                    [&] { return std::isfinite(value); });
       },
       Strings{}},
      {"StopFreeSpeedDevice_DLL", [&] { return EXPORT_OF(l, StopFreeSpeedDevice_DLL)() == 1; },
       Strings{"0 StartTracking", "0 NominalRate", "1 NominalRate"}},
      // The solar and lunar rates are whole microsteps per second.
      {"StartSolarSpeedEngineDevice_DLL",
       [&] { return EXPORT_OF(l, StartSolarSpeedEngineDevice_DLL)() == 1; },
       Strings{"0 SetRate " + SetRateArguments(std::nearbyint(sidereal * 0.99726222222222222))}},
      {"StartMoonSpeedEngineDevice_DLL",
       [&] { return EXPORT_OF(l, StartMoonSpeedEngineDevice_DLL)() == 1; },
       Strings{"0 SetRate " + SetRateArguments(std::nearbyint(sidereal * 0.9662))}},
      {"StartKingDevice_DLL",
       [&] { return EXPORT_OF(l, StartKingDevice_DLL)(0, 0, 0, 0, 0, 0, 0, 0) == 1; }, Strings{}},
      // Open arrays: each pointer comes with its highest index.
      {"StartPecSpeedEngineDevice_DLL",
       [&] {
         return EXPORT_OF(l, StartPecSpeedEngineDevice_DLL)(periods, 2, phases, 2, amplitudes, 2) ==
                1;
       },
       Strings{}},
      {"GetKingPEC_DLL",
       [&] {
         return out(EXPORT_OF(l, GetKingPEC_DLL)(&king, 0, 0, 0, 0, 0, 0, &pec),
                    [&] { return king == 1 && pec == 1; });
       },
       Strings{}},
      {"GetSpeed_DLL",
       [&] {
         double s[10];
         std::fill(std::begin(s), std::end(s), NAN);
         EXPORT_OF(l, GetSpeed_DLL)
         (&s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7], &s[8], &s[9]);
         return std::all_of(std::begin(s), std::end(s),
                            [](double x) { return std::isfinite(x) && x > 0; });
       },
       Strings{}},
      {"StopKingDevice_DLL", [&] { return EXPORT_OF(l, StopKingDevice_DLL)() == 1; },
       Strings{"0 StartTracking", "0 NominalRate", "1 NominalRate"}},
      {"StopPec_DLL", [&] { return EXPORT_OF(l, StopPec_DLL)() == 1; },
       Strings{"0 StartTracking", "0 NominalRate", "1 NominalRate"}},
      {"PulseGuideDevice_DLL",
       [&] { return EXPORT_OF(l, PulseGuideDevice_DLL)(0, 1, 50, 80) == 1; },
       Strings{"0 ManualMoveQ", "1 ManualMoveQ", "0 NominalRate", "1 NominalRate"}},
      {"PulseGuideAscomDevice_DLL",
       [&] {
         if (EXPORT_OF(l, PulseGuideAscomDevice_DLL)(1, 0, 30, 0) != 1) return false;
         return test::SpinUntil([&] { return EXPORT_OF(l, IsPulseGuidingDevice_DLL)() == 0; });
       },
       Strings{"0 ManualMoveD", "0 NominalRate"}},
      {"IsPulseGuidingDevice_DLL", [&] { return EXPORT_OF(l, IsPulseGuidingDevice_DLL)() == 0; },
       Strings{}},
      {"InitTelescopeSeekerDevice_DLL",
       [&] {
         return EXPORT_OF(l, InitTelescopeSeekerDevice_DLL)(&target[0], &target[1], &target[2],
                                                            &target[3], &target[4]) == 1;
       },
       std::nullopt},
      {"Execute_TelescopeSeekerDevice_DLL",
       [&] { return EXPORT_OF(l, Execute_TelescopeSeekerDevice_DLL)(0, 0) == 1; }, std::nullopt},
      {"StopSlewing_TelescopeSeekerDevice_DLL",
       [&] { return EXPORT_OF(l, StopSlewing_TelescopeSeekerDevice_DLL)() == 1; },
       Strings{"0 StopOrder", "1 StopOrder"}},
      {"END_TelescopeSeekerDevice_DLL",
       // Whether the stopped slew has come to rest yet depends on the axes' ramp: either answer
       // is right, an error is not.
       [&] { return EXPORT_OF(l, END_TelescopeSeekerDevice_DLL)() <= 1 && l.Error().empty(); },
       Strings{}},
      {"CloseTelescopeSeekerDevice_DLL",
       [&] { return EXPORT_OF(l, CloseTelescopeSeekerDevice_DLL)() == 1; }, Strings{}},
      {"ParkTel_DLL", [&] { return EXPORT_OF(l, ParkTel_DLL)(0.5, 0.3) == 1; }, std::nullopt},
      {"IsParkingDevice_DLL",
       [&] { return out(EXPORT_OF(l, IsParkingDevice_DLL)(&king), [&] { return king == 1; }); },
       Strings{}},
      {"IsParkedDevice_DLL", [&] { return EXPORT_OF(l, IsParkedDevice_DLL)(&king) == 1; },
       Strings{}},
      {"UnParkTel_DLL", [&] { return EXPORT_OF(l, UnParkTel_DLL)() == 1; },
       Strings{"0 StartTracking"}},
      {"CloseEngineTelescopeDevice_DLL",
       [&] { return EXPORT_OF(l, CloseEngineTelescopeDevice_DLL)() == 1; }, Strings{}},
      {"ShowConsoleEngineDevice_DLL",
       [&] { return EXPORT_OF(l, ShowConsoleEngineDevice_DLL)(0) == 1; }, Strings{}},
      {"ShowSpeedEngineDevice_DLL", [&] { return EXPORT_OF(l, ShowSpeedEngineDevice_DLL)(0) == 1; },
       Strings{}},
      {"ReturnDLLinfos",
       [&] {
         DLLInfos infos{};
         EXPORT_OF(l, ReturnDLLinfos)(&infos);
         return infos.PluginCode == 201 && infos.PluginName != nullptr;
       },
       Strings{}},
      {"GetDLLVer",
       [&] {
         const char16_t* v = EXPORT_OF(l, GetDLLVer)();
         return v != nullptr && v[0] != u'\0';
       },
       Strings{}},
      {"Init_telescope_Panel_DLL",
       [&] {
         EXPORT_OF(l, Init_telescope_Panel_DLL)(0, 0, 0);
         return true;
       },
       Strings{}},
      // The close reads the counters once more, as the update does (their bytes at a wrap are
      // read again, so the count of orders depends on where they stand).
      {"CloseCodeursDevice_DLL", [&] { return EXPORT_OF(l, CloseCodeursDevice_DLL)() == 1; },
       std::nullopt},
  };
  std::set<std::string> called;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    called.insert(std::string(row.name).substr(0, std::string(row.name).find(' ')));
    const size_t before = sim.Actions().size();
    EXPECT_TRUE(row.call()) << l.Error();
    if (!row.wire) continue;
    // Orders a call sends are answered before it returns; the log may lag by a line.
    sim.WaitForActions(
        [&](const SimDriver::Orders& o) { return o.size() >= before + row.wire->size(); },
        std::chrono::milliseconds(500));
    EXPECT_EQ(ActionsSince(sim, before), *row.wire);
  }
  EXPECT_EQ(called.size(), 54u);
}

}  // namespace
}  // namespace zelt
