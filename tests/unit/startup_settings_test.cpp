/*
 * Checks ReadStartupSettings, which fills the settings records and link settings from the settings
 * store. It falls back to the settings file and then to defaults, writes what it took into the
 * store, and logs lines prefixed "(InitCodeurs) ". The fixture builds a fake clock, a temporary
 * folder, an in-memory store and the settings file path. Run copies each result back, so state
 * carries from one call to the next. The tests cover write order on first start, time-out
 * clamping, names that differ only in capitals, half-to-even backlash steps, and errors that leave
 * the passed-in settings and link untouched.
 */
#include "config/startup_settings.h"

#include "diag/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "common/error.h"
#include "common/format.h"
#include "common/same_name.h"
#include "config/memory_settings.h"
#include "config/settings_file.h"
#include "platform/main_thread.h"
#include "support/fake_clock.h"
#include "support/fake_main_thread.h"
#include "support/log_texts.h"
#include "support/temp_folder.h"

namespace zelt {
namespace {

using config::kZeroAlphaResolutionText;
using config::kZeroDeltaResolutionText;

using platform::StoredValue;

// Members are built in declaration order. folder and clock come before log and file, which use
// them, and memory comes before store, which is opened from it.
class StartupSettingsTest : public ::testing::Test {
 public:
  StartupSettingsTest()
      : log(clock, folder.path()),
        file(config::SettingsFilePath(folder.path())),
        store(memory.Open()) {}

  // Reads and, when everything was read, keeps the result as the connection does.
  config::StartupValues Run(double latitude = 0.75, double longitude = -0.03) {
    // The current settings and link go in, so values set earlier, such as TimeZoneHours, can
    // survive a run. On a throw the assignments below are skipped, which lets tests see that
    // nothing was filled.
    config::StartupValues values =
        config::ReadStartupSettings(*store, file, log, settings, link, latitude, longitude);
    settings = values.settings;
    link = values.link;
    germanMount = settings.Monture_Allemande;
    westSide = values.TelescopeZenithOuest;
    return values;
  }

  // Turns a DriverError into its message, or into "no error" when none is thrown, so tests can
  // compare plain strings.
  std::string RunError() {
    try {
      Run();
    } catch (const DriverError& e) {
      return e.what();
    }
    return "no error";
  }

  // Binary mode writes "\r\n" line ends exactly as given.
  void PutFile(std::string_view text) { std::ofstream(file.path(), std::ios::binary) << text; }

  // The texts the start-up logged at its place, in order.
  std::vector<std::string> LoggedTexts() const {
    // Keeps only lines that start with this prefix and strips it off; rfind at position 0 is a
    // starts-with test.
    const std::string place = "(InitCodeurs) ";
    std::vector<std::string> texts;
    for (const std::string& text : test::LogTexts(log))
      if (text.rfind(place, 0) == 0) texts.push_back(text.substr(place.size()));
    return texts;
  }

  const StoredValue* Stored(std::string_view name) const { return memory.values().Find(name); }

  test::TempFolder folder;
  test::FakeClock clock;
  test::FakeMainThread mainThread;
  Log log;
  config::IniFile file;
  config::MemorySettings memory;
  std::unique_ptr<platform::SettingsStore> store;
  SettingsRecords settings;
  config::LinkSettings link;
  bool germanMount = false;
  bool westSide = false;
};

// With an empty store and no file, every default is written in this exact order. Latitude and
// longitude come from the arguments, and findAutoPort returns to true even though it was false
// before.
TEST_F(StartupSettingsTest, FirstStartWritesEveryMigratedDefaultInOrder) {
  ASSERT_FALSE(std::filesystem::exists(file.path()));
  settings.SpeedIntZELT.TimeZoneHours = 2;  // set by the start-up before: kept
  link.findAutoPort = false;
  const config::StartupValues last = Run(0.75, -0.03);

  const StoredValue one = StoredValue::FromFloat(1), zero = StoredValue::FromFloat(0);
  const StoredValue no = StoredValue::FromInteger(0);
  const std::vector<std::pair<std::string, StoredValue>> expected = {
      {"Port", StoredValue::FromInteger(1)},
      {"LastDelta", zero},
      {"LastAlpha", zero},
      {"DIR_AD", no},
      {"DIR_DEC", no},
      {"Resol_AD", StoredValue::FromInteger(4608000)},
      {"Resol_DEC", StoredValue::FromInteger(4608000)},
      {"V_Guidage_AD", one},
      {"V_Guidage_DEC", one},
      {"V_Corr_P_AD", one},
      {"V_Corr_P_DEC", one},
      {"V_Corr_M_AD", one},
      {"V_Corr_M_DEC", one},
      {"V_Point_L_AD", one},
      {"V_Point_L_DEC", one},
      {"V_Point_R_AD", one},
      {"V_Point_R_DEC", one},
      {"Accel_AD", no},
      {"Accel_DEC", no},
      {"Backlash_Activated", no},
      {"Backlash", StoredValue::FromFloat(20)},
      {"Backlash_Delta_Mode", no},
      {"Backlash_Pause", no},
      {"Park_AH", zero},
      {"Park_Dec", zero},
      {"Passage_Interdit", no},
      {"Monture_Allemande", no},
      {"Angle_horaire_critique_Est", zero},
      {"Angle_horaire_critique_Ouest", zero},
      {"Angle_horaire_Retournement", zero},
      {"Rayon_minimal", zero},
      {"Retournement_Autorise", no},
      {"Declinaison_Critique_Est", zero},
      {"Declinaison_Critique_Ouest", zero},
      {"Amplitude0", zero},
      {"Amplitude1", zero},
      {"Amplitude2", zero},
      {"Amplitude3", zero},
      {"Phase0", zero},
      {"Phase1", zero},
      {"Phase2", zero},
      {"Phase3", zero},
      {"Periode0", zero},
      {"Periode1", zero},
      {"Periode2", zero},
      {"Periode3", zero},
      {"PEC_Activated", no},
      {"King_Activated", no},
      {"Longitude", StoredValue::FromFloat(-0.03)},
      {"Latitude", StoredValue::FromFloat(0.75)},
  };
  const auto& written = memory.values().all();
  ASSERT_EQ(written.size(), expected.size());  // LogEnabled, FindAutoPort, time-outs,
                                               // PurgeCommMethod, TelescopeZenithOuest: none
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(written[i].name, expected[i].first);
    EXPECT_TRUE(written[i].value == expected[i].second) << expected[i].first;
  }

  EXPECT_EQ(last.LastAlpha, 0);
  EXPECT_EQ(last.LastDelta, 0);
  EXPECT_EQ(link.port, 1);
  EXPECT_TRUE(link.findAutoPort);
  EXPECT_EQ(link.writeTimeoutMs, 500);
  EXPECT_EQ(link.readTimeoutMs, 3000);
  EXPECT_FALSE(link.purgeCommMethod);
  const SpeedRecord& v = settings.SpeedIntZELT;
  EXPECT_EQ(v.Resol_AD, 4608000);
  EXPECT_EQ(v.V_Guidage_AD, 1);
  EXPECT_EQ(v.V_Sideral_AD, 1);
  EXPECT_EQ(v.V_Point_R_DEC, 1);
  EXPECT_EQ(v.TimeZoneHours, 2);
  EXPECT_EQ(settings.backlash.Backlash, 20);
  // 4608000 × 20 / 21600 = 4266.67, which rounds to 4267.
  EXPECT_EQ(settings.backlash.stepsAlpha, 4267);
  EXPECT_EQ(settings.backlash.stepsDelta, 4267);
  EXPECT_EQ(settings.Latitude, 0.75);
  EXPECT_EQ(settings.Longitude, -0.03);
  EXPECT_FALSE(settings.LogEnabled);
  EXPECT_FALSE(std::filesystem::exists(log.FilePath()));  // logging stays off
  EXPECT_FALSE(std::filesystem::exists(file.path()));     // the settings file is only read
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/ZELT32"));
}

// The stored time-outs 50 and 9000 are logged as 100 and 5000, so the log shows the clamped
// values. The latitude is printed with five decimals.
TEST_F(StartupSettingsTest, LogsWhatItReads) {
  store->WriteBool("LogEnabled", true);
  store->WriteInteger("Port", 5);
  store->WriteBool("FindAutoPort", false);
  store->WriteInteger("TimeOutMs_ConnectionsWrite", 50);
  store->WriteInteger("TimeOutMs_ConnectionsRead", 9000);
  store->WriteBool("PurgeCommMethod", true);
  store->WriteFloat("LastAlpha", 1.25);
  store->WriteFloat("LastDelta", -0.5);
  const config::StartupValues last = Run(0.785398, -0.03);

  EXPECT_EQ(last.LastAlpha, 1.25);
  EXPECT_EQ(last.LastDelta, -0.5);
  EXPECT_TRUE(settings.LogEnabled);
  EXPECT_TRUE(log.Enabled());
  EXPECT_EQ(link.port, 5);
  EXPECT_FALSE(link.findAutoPort);
  EXPECT_TRUE(link.purgeCommMethod);
  const std::vector<std::string> expected = {
      "Init started",
      "AutoComPort disabled",
      "TimeOUTWrite_PortMs : 100",
      "TimeOUTRead_PortMs : 5000",
      "PurgeComm enabled, fileflushbuffer disabled !",
      "LastAlphaDelta lu 1.25 -0.5",
      "Init lat=0.78540 long=-0.03000",
  };
  EXPECT_EQ(LoggedTexts(), expected);
}

// A value missing from the store gives 3000 and is not written back. Values from 0 to 65535 are
// clamped to 100..5000, so 50 becomes 100 and 65535 becomes 5000. Anything outside 0..65535 throws
// before the link is filled.
TEST_F(StartupSettingsTest, TimeOutsAreCheckedThenClamped) {
  const struct {
    std::optional<int32_t> stored;
    int expected;  // -1: range error
  } cases[] = {{std::nullopt, 3000}, {50, 100},     {9000, 5000}, {0, 100}, {100, 100},
               {5000, 5000},         {65535, 5000}, {65536, -1},  {-1, -1}, {2500, 2500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? *c.stored : -999);
    // Store and link are reset for each case so one case's stored value cannot leak into the next.
    memory.values() = {};
    link = {};
    if (c.stored) store->WriteInteger("TimeOutMs_ConnectionsRead", *c.stored);
    if (c.expected < 0) {
      EXPECT_EQ(RunError(),
                Format("Range check error : TimeOutMs_ConnectionsRead = %d (0..65535)", *c.stored));
      EXPECT_EQ(link.readTimeoutMs, 3000);  // nothing filled
    } else {
      Run();
      EXPECT_EQ(link.readTimeoutMs, c.expected);
      EXPECT_EQ(Stored("TimeOutMs_ConnectionsRead") != nullptr, c.stored.has_value());
    }
  }
}

// FindAutoPort is read only when Port was stored. A missing value or one of the wrong kind keeps
// the default true and logs no line, and the line that follows "Init started" is then something
// else.
TEST_F(StartupSettingsTest, AutoSearchSwitchIsReadOnlyWhenAPortWasStored) {
  store->WriteBool("LogEnabled", true);
  const struct {
    bool portStored;
    std::function<void(platform::SettingsStore&)> put;
    bool expected;
    const char* line;  // nullptr: no line
  } cases[] = {
      {true, [](auto& s) { s.WriteBool("FindAutoPort", false); }, false, "AutoComPort disabled"},
      {true, [](auto& s) { s.WriteBool("FindAutoPort", true); }, true, "AutoComPort enabled"},
      {true, [](auto&) {}, true, nullptr},                                          // missing
      {true, [](auto& s) { s.WriteFloat("FindAutoPort", 0); }, true, nullptr},      // wrong kind
      {false, [](auto& s) { s.WriteBool("FindAutoPort", false); }, true, nullptr},  // not read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "no line");
    memory.values() = {};
    store->WriteBool("LogEnabled", true);
    if (c.portStored) store->WriteInteger("Port", 2);
    c.put(*store);
    // The log keeps growing across cases, so lines are counted from this point on.
    const size_t linesBefore = LoggedTexts().size();
    Run();
    EXPECT_EQ(link.findAutoPort, c.expected);
    const std::vector<std::string> lines = LoggedTexts();
    ASSERT_GT(lines.size(), linesBefore + 1);
    EXPECT_EQ(lines[linesBefore], "Init started");
    const bool logged = lines[linesBefore + 1].rfind("AutoComPort", 0) == 0;
    EXPECT_EQ(logged, c.line != nullptr);
    if (c.line) {
      EXPECT_EQ(lines[linesBefore + 1], c.line);
    }
  }
}

// Each value missing from the store is taken from its file section and then written to the store,
// but a value already in the store wins over the file. V_Sideral_AD follows V_Guidage_AD.
// Backlash_Pause is read in seconds and kept in milliseconds, so 2 becomes 2000.
TEST_F(StartupSettingsTest, SettingsFileFillsMissingValuesWhichAreThenStored) {
  store->WriteFloat("V_Guidage_DEC", 7.5);  // the store wins over the file
  PutFile(
      "[Configuration]\r\nPort=4\r\nLastDelta=-0.25\r\n"
      "[Parameters]\r\nDIR_AD=1\r\nResol_AD=9216000\r\nV_Guidage_AD=15.04\r\nAccel_AD=2\r\n"
      "V_Guidage_DEC=99\r\nBacklash=12.5\r\nBacklash_Pause=2\r\nBacklash_Activated=1\r\n"
      "Backlash_Delta_Mode=junk\r\n"
      "[ParkMode]\r\nAH=0.5\r\nDEC=-0.1\r\n"
      "[Pointage]\r\nMonture_Allemande=1\r\nAngle_horaire_critique_Est=0.26\r\n"
      "[PEC]\r\nAmplitude2=3.5\r\nPeriode0=480\r\nActivated=1\r\n"
      "[King]\r\nActivated=1\r\n");
  settings.pec.amplitude[7] = 9.9;  // slots beyond 4 are not the store's
  const config::StartupValues last = Run();

  EXPECT_EQ(link.port, 4);
  EXPECT_EQ(last.LastDelta, -0.25);
  const SpeedRecord& v = settings.SpeedIntZELT;
  EXPECT_TRUE(v.DIR_AD);
  EXPECT_EQ(v.Resol_AD, 9216000);
  EXPECT_EQ(v.V_Guidage_AD, 15.04);
  EXPECT_EQ(v.V_Sideral_AD, 15.04);
  EXPECT_EQ(v.V_Guidage_DEC, 7.5);
  EXPECT_EQ(v.Accel_AD, 2);
  EXPECT_TRUE(settings.backlash.Backlash_Activated);
  EXPECT_EQ(settings.backlash.Backlash, 12.5);
  EXPECT_EQ(settings.backlash.Backlash_Delta_Mode, 0);  // a non-number read directly: default
  EXPECT_EQ(settings.backlash.Backlash_Pause, 2000);    // seconds in the file
  // The 12.5 backlash uses the file's resolution of 9216000, not the default.
  EXPECT_EQ(settings.backlash.stepsAlpha, 5333);        // 9216000 x 12.5 / 21600 = 5333.33
  EXPECT_EQ(settings.park.Park_AH, 0.5);
  EXPECT_EQ(settings.park.Park_Dec, -0.1);
  EXPECT_TRUE(germanMount);
  EXPECT_EQ(settings.geometry.Angle_horaire_critique_Est, 0.26);
  // The stored names count from 0 while the slots are one higher, so Amplitude2 fills slot 3 and
  // Periode0 fills period[1].
  EXPECT_EQ(settings.pec.amplitude[3], 3.5);  // Amplitude2 is slot 3
  EXPECT_EQ(settings.pec.period[1], 480);
  EXPECT_EQ(settings.pec.amplitude[7], 9.9);
  EXPECT_TRUE(settings.PEC_Activated);
  EXPECT_TRUE(settings.King_Activated);

  // Each of these came from the file and is now also in the store.
  const struct {
    const char* name;
    StoredValue value;
  } stored[] = {
      {"Port", StoredValue::FromInteger(4)},
      {"LastDelta", StoredValue::FromFloat(-0.25)},
      {"DIR_AD", StoredValue::FromInteger(1)},
      {"V_Guidage_AD", StoredValue::FromFloat(15.04)},
      {"V_Guidage_DEC", StoredValue::FromFloat(7.5)},
      {"Accel_AD", StoredValue::FromInteger(2)},
      {"Backlash_Pause", StoredValue::FromInteger(2000)},
      {"Park_AH", StoredValue::FromFloat(0.5)},
      {"Amplitude2", StoredValue::FromFloat(3.5)},
      {"King_Activated", StoredValue::FromInteger(1)},
  };
  for (const auto& s : stored) {
    ASSERT_NE(Stored(s.name), nullptr) << s.name;
    EXPECT_TRUE(*Stored(s.name) == s.value) << s.name;
  }
}

// Names are matched without regard to capitals. A value stored under other capitals is read and
// not written a second time, and the entry keeps the spelling it was stored with.
TEST_F(StartupSettingsTest, ValuesWrittenUnderOtherCapitalsAreTheSame) {
  store->WriteFloat("Angle_Horaire_Critique_Est", 0.3);
  store->WriteFloat("Angle_Horaire_Critique_Ouest", 0.4);
  store->WriteBool("Retournement_autorise", true);
  store->WriteFloat("Declinaison_critique_Est", -0.2);
  store->WriteFloat("Declinaison_critique_Ouest", 0.2);
  store->WriteBool("TelescopeZenithOuest", true);
  Run();
  const MountGeometry& g = settings.geometry;
  EXPECT_EQ(g.Angle_horaire_critique_Est, 0.3);
  EXPECT_EQ(g.Angle_horaire_critique_Ouest, 0.4);
  EXPECT_TRUE(g.Retournement_Autorise);
  EXPECT_EQ(g.Declinaison_Critique_Est, -0.2);
  EXPECT_EQ(g.Declinaison_Critique_Ouest, 0.2);
  EXPECT_TRUE(westSide);
  for (const char* name : {"Angle_horaire_critique_Est", "Retournement_Autorise"}) {
    int count = 0;
    for (const auto& v : memory.values().all()) count += SameName(v.name, name);
    EXPECT_EQ(count, 1) << name;
  }
  EXPECT_EQ(memory.values().all()[0].name, "Angle_Horaire_Critique_Est");
}

// Steps are resolution × backlash / 21600, rounded half to even. 21600 × 0.5 / 21600 = 0.5 gives
// 0, 1.5 gives 2, 2.5 gives 2, and -2.5 gives -2. Resol_DEC is set to 1 only so that Delta is
// valid.
TEST_F(StartupSettingsTest, BacklashStepsRoundHalfToEven) {
  const struct {
    int32_t resolution;
    double backlash;
    int32_t expected;
  } cases[] = {
      {4608000, 20, 4267},  // 4266 and two thirds
      {21600, 0.5, 0},      // exactly 0.5
      {21600, 1.5, 2},     {21600, 2.5, 2}, {-21600, 2.5, -2}, {4608000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backlash);
    memory.values() = {};
    store->WriteInteger("Resol_AD", c.resolution);
    store->WriteInteger("Resol_DEC", 1);
    store->WriteFloat("Backlash", c.backlash);
    Run();
    EXPECT_EQ(settings.backlash.stepsAlpha, c.expected);
  }
}

// Each case must throw exactly this message. The sentinels 42 and 9 must survive, which shows that
// no field of settings or link was assigned. A wrong-kind error names the value in its standard
// capitals. Backlash_Pause 3000000 seconds times 1000 is 3000000000, which is beyond int32.
TEST_F(StartupSettingsTest, BadValuesRaiseClearErrorsAndFillNothing) {
  const std::string where = "du fichier '" + file.path() + "'";
  const struct {
    std::function<void(StartupSettingsTest&)> put;
    std::string message;
  } cases[] = {
      {[](auto& t) { t.store->WriteInteger("Resol_AD", 0); }, kZeroAlphaResolutionText},
      {[](auto& t) { t.PutFile("[Parameters]\nResol_DEC=0\n"); }, kZeroDeltaResolutionText},
      {[](auto& t) { t.store->WriteText("LogEnabled", "1"); },
       "Invalid data type for 'LogEnabled'"},
      {[](auto& t) { t.store->WriteFloat("Port", 1); }, "Invalid data type for 'Port'"},
      {[](auto& t) { t.store->WriteInteger("V_Guidage_AD", 1); },
       "Invalid data type for 'V_Guidage_AD'"},
      {[](auto& t) { t.store->WriteFloat("Accel_DEC", 1); }, "Invalid data type for 'Accel_DEC'"},
      {[](auto& t) { t.store->WriteInteger("Declinaison_critique_Ouest", 1); },
       "Invalid data type for 'Declinaison_Critique_Ouest'"},
      {[](auto& t) { t.store->WriteInteger("Port", 256); },
       "Range check error : Port = 256 (0..255)"},
      {[](auto& t) { t.store->WriteInteger("Port", -1); },
       "Range check error : Port = -1 (0..255)"},
      {[](auto& t) { t.PutFile("[Configuration]\nPort=300\n"); },
       "Range check error : Port = 300 (0..255)"},
      {[](auto& t) { t.store->WriteInteger("TimeOutMs_ConnectionsWrite", 70000); },
       "Range check error : TimeOutMs_ConnectionsWrite = 70000 (0..65535)"},
      {[](auto& t) { t.PutFile("[Parameters]\nBacklash_Pause=3000000\n"); },
       "Range check error : Backlash_Pause = 3000000000 (-2147483648..2147483647)"},
      {[](auto& t) { t.PutFile("[Parameters]\nV_Corr_P_AD=abc\n"); },
       "'abc' n'est pas un nombre valide : clé V_Corr_P_AD de la section [Parameters] " + where},
      {[](auto& t) { t.PutFile("[Parameters]\nV_Point_R_DEC=1,5\n"); },
       "'1,5' n'est pas un nombre valide : clé V_Point_R_DEC de la section [Parameters] " + where},
      {[](auto& t) { t.PutFile("[Configuration]\nLastAlpha=\n"); },
       "'' n'est pas un nombre valide : clé LastAlpha de la section [Configuration] " + where},
      {[](auto& t) { t.PutFile("[Parameters]\nAccel_DEC=1.5\n"); },
       "'1.5' n'est pas un entier valide : clé Accel_DEC de la section [Parameters] " + where},
      {[](auto& t) { t.store->WriteFloat("Backlash", 1e9); },
       "Range check error : Backlash = 1e+09, Resol_AD = 4608000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    memory.values() = {};
    // The file is emptied each time so that a previous case's contents are not read again.
    PutFile("");
    settings = {};
    settings.SpeedIntZELT.V_Guidage_AD = 42;
    link = {};
    link.port = 9;
    c.put(*this);
    EXPECT_EQ(RunError(), c.message);
    EXPECT_EQ(settings.SpeedIntZELT.V_Guidage_AD, 42);
    EXPECT_EQ(link.port, 9);
  }
}

// Values are stored one by one as they are read. Resol_AD=0 is already written when its zero check
// throws, so Resol_DEC and everything after it are never read or stored.
TEST_F(StartupSettingsTest, ValuesBeforeTheFailingOneStayWrittenAndLaterOnesAreNotRead) {
  PutFile("[Parameters]\nResol_AD=0\nResol_DEC=0\n");
  EXPECT_EQ(RunError(), kZeroAlphaResolutionText);
  ASSERT_NE(Stored("DIR_DEC"), nullptr);
  ASSERT_NE(Stored("Resol_AD"), nullptr);
  EXPECT_EQ(Stored("Resol_DEC"), nullptr);
  EXPECT_EQ(Stored("V_Guidage_AD"), nullptr);
  EXPECT_EQ(Stored("Longitude"), nullptr);
}

// Each call opens the store, writes and closes. Reads ignore capitals, and a second write under
// other capitals updates the single entry, which keeps its first spelling.
TEST_F(StartupSettingsTest, WriteRegistryBoolOpensWritesAndCloses) {
  EXPECT_TRUE(config::WriteRegistryBool(memory, "TelescopeZenithOuest", true));
  EXPECT_TRUE(memory.Open()->ReadBool("telescopezenithouest"));
  EXPECT_TRUE(config::WriteRegistryBool(memory, "telescopeZenithOuest", false));
  EXPECT_FALSE(memory.Open()->ReadBool("TelescopeZenithOuest"));
  ASSERT_EQ(memory.values().all().size(), 1u);
  EXPECT_EQ(memory.values().all()[0].name, "TelescopeZenithOuest");
}

}  // namespace
}  // namespace zelt
