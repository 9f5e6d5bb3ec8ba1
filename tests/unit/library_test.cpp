// The native library as a host sees it: loaded with dlopen, exports found by name, errors read
// through Zelt32_LastError.
#include <gtest/gtest.h>

#include "host/out_argument.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "common/utf16.h"
#include "host/exports/exports.h"
#include "platform/driver_library.h"
#include "support/temp_folder.h"

namespace zelt {
namespace {

// Looks up the export by its name as text and casts the result to the type of the declaration in
// exports.h, so each call is checked against that signature.
#define EXPORT_OF(library, name) reinterpret_cast<decltype(&name)>((library).Find(#name))

class LibraryTest : public ::testing::Test {
 protected:
  // The variable is set before the library loads, so the library sees the temporary folder. If the
  // load fails, the ASSERT stops the test and reports the loader's message.
  void SetUp() override {
    // The library puts its log folder in the documents folder: keep it out of the user's.
    setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
    std::string error;
    library = platform::DriverLibrary::Load(ZELT32_LIBRARY_PATH, error);
    ASSERT_NE(library, nullptr) << error;
  }

  test::TempFolder documents;
  std::unique_ptr<platform::DriverLibrary> library;
};

// Counts only the lines that start with a space and contain '='. The substring length equals-2
// assumes one leading space and one character between the name and the '='.
TEST_F(LibraryTest, ExportsEveryNameOfTheExportList) {
  std::ifstream def(ZELT32_EXPORTS_DEF);
  ASSERT_TRUE(def);
  int names = 0;
  for (std::string line; std::getline(def, line);) {
    const size_t equals = line.find('=');
    if (line.empty() || line[0] != ' ' || equals == std::string::npos) continue;
    const std::string name = line.substr(line.find_first_not_of(' '), equals - 2);
    EXPECT_NE(library->Find(name.c_str()), nullptr) << name;
    ++names;
  }
  EXPECT_EQ(names, 54);
  // A symbol of the core must not be reachable from outside the library.
  EXPECT_EQ(library->Find("LoadDriver"), nullptr);  // nothing of the core leaks out
}

// Two calls must fill the record with the same values, and the version the record reports must be
// the build's file version.
TEST_F(LibraryTest, ReturnDllInfosTwiceSameAddresses) {
  auto* returnInfos = EXPORT_OF(*library, ReturnDLLinfos);
  DLLInfos first{}, second{};
  returnInfos(&first);
  returnInfos(&second);
  EXPECT_EQ(first.PluginName, second.PluginName);
  EXPECT_EQ(first.Version, second.Version);
  EXPECT_EQ(first.ReleaseDate, second.ReleaseDate);
  EXPECT_EQ(first.PluginCode, 201);
  EXPECT_EQ(Utf8FromUtf16(second.Version), ZELT32_FILE_VERSION);
  EXPECT_EQ(Utf8FromUtf16(EXPORT_OF(*library, GetDLLVer)()),
            std::string("ZELT32 DLL version ") + ZELT32_FILE_VERSION);
}

// The export returns 0 and leaves its message to be read through the error export. The next call
// to succeed must clear that message.
TEST_F(LibraryTest, FailingExportReportsItsMessageAndTheNextCallClearsIt) {
  // No connection: the periodic update finds no controller and says so with its prefix.
  EXPECT_EQ(EXPORT_OF(*library, CheckCodeursCodeursDevice_DLL)(), 0);
  EXPECT_EQ(library->Error(),
            "Erreur ZELT32, lecture périodique des codeurs -> Le port COM ne répond plus, pas de "
            "communication avec ZELT32....");
  EXPECT_EQ(EXPORT_OF(*library, GermanMount_DLL)(), 0);
  EXPECT_EQ(library->Error(), "");
}

// The values 5.0 and 7 placed beforehand show that each query really writes a zero rather than
// leaving its out value untouched.
TEST_F(LibraryTest, LoadTimeAnswers) {
  EXPECT_EQ(EXPORT_OF(*library, TelescopeOuest_DLL)(), 0);
  double alpha = 5.0;
  EXPECT_EQ(EXPORT_OF(*library, GetAlphaCodeursDevice_DLL)(&alpha), 1);
  EXPECT_EQ(alpha, 0.0);
  Bool8 parked = 7, parking = 7;
  EXPECT_EQ(EXPORT_OF(*library, IsParkedDevice_DLL)(&parked), 1);
  EXPECT_EQ(EXPORT_OF(*library, IsParkingDevice_DLL)(&parking), 1);
  EXPECT_EQ(parked, 0);
  EXPECT_EQ(parking, 0);
  EXPECT_EQ(EXPORT_OF(*library, GetRawPositionDelta_arcsecCodeursDevice_DLL)(), 0.0);
  EXPECT_EQ(library->Error(), "");
}

// The null second pointer is refused before the first one is written, so the 99 survives.
TEST_F(LibraryTest, ANullOutPlaceIsRefusedAndNothingIsWritten) {
  int32_t rawAlpha = 99;
  EXPECT_EQ(EXPORT_OF(*library, GetRAWAlphaDeltaCodeursDevice_DLL)(&rawAlpha, nullptr), 0);
  EXPECT_EQ(library->Error(), host::kNullOutArgumentText);
  EXPECT_EQ(rawAlpha, 99);
}

TEST_F(LibraryTest, ShowConsoleWithoutAConsoleAnswersFalseWithoutAnError) {
  EXPECT_EQ(EXPORT_OF(*library, ShowConsoleEngineDevice_DLL)(0), 0);
  EXPECT_EQ(library->Error(), "");
}

TEST_F(LibraryTest, DoNothingExportsSucceed) {
  EXPECT_EQ(EXPORT_OF(*library, Execute_TelescopeSeekerDevice_DLL)(0, 0), 1);
  EXPECT_EQ(EXPORT_OF(*library, CloseTelescopeSeekerDevice_DLL)(), 1);
  EXPECT_EQ(EXPORT_OF(*library, MoveEventEngineDevice_DLL)(), 1);
  EXPECT_EQ(EXPORT_OF(*library, ShowSpeedEngineDevice_DLL)(0), 1);
  EXPECT_EQ(EXPORT_OF(*library, CloseEngineTelescopeDevice_DLL)(), 1);
  EXPECT_EQ(EXPORT_OF(*library, AcceptRawPositionCodeursDevice_DLL)(), 1);
  EXPECT_EQ(library->Error(), "");
}

// Filling with 0xAA shows that all 12 bytes are written. Bytes 4 to 7 hold 10000 (0x2710) in
// little-endian order.
TEST_F(LibraryTest, EngineCapabilityRecordBytes) {
  unsigned char caps[12];
  std::memset(caps, 0xAA, sizeof caps);
  EXPECT_EQ(
      EXPORT_OF(*library, InitTelescopeEngineDevice_DLL)(reinterpret_cast<host::EngineCaps*>(caps)),
      1);
  const unsigned char expected[12] = {1, 1, 1, 1, 0x10, 0x27, 0, 0, 1, 0, 1, 1};  // 10000 LE
  EXPECT_EQ(std::memcmp(caps, expected, sizeof caps), 0);
}

// True when the process maps the library's file (the system's own list, not the loader's).
bool Mapped(const std::string& path) {
  // Only the file name is compared, matched against the end of each mapping line of
  // /proc/self/maps, so no loader bookkeeping takes part.
  const std::string name = path.substr(path.rfind('/') + 1);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() >= name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  return false;
}

// One export is called first so that the state is built, and the unload must still take the
// library's file out of the process's mappings.
TEST_F(LibraryTest, UnloadReleasesTheLibrary) {
  // A built state (its timers and threads) must not keep the library in memory.
  EXPORT_OF(*library, GermanMount_DLL)();
  ASSERT_TRUE(Mapped(ZELT32_LIBRARY_PATH));
  EXPECT_TRUE(library->Unload());
  EXPECT_FALSE(Mapped(ZELT32_LIBRARY_PATH));
}

}  // namespace
}  // namespace zelt
