/*
 * Checks the host identification entry points. ReadVersionField turns an index from 1 to 8 into a
 * standard version-resource field name and falls back to the unknown-version text for other
 * indexes, for a reader that finds nothing, one that throws and a null reader. ReturnDllInfos and
 * GetDllVersion hand out pointers into text buffers held in the driver state, the same buffers on
 * every call, cutting texts longer than HostTexts::kLength. The mount questions answer false until
 * the position and settings say otherwise.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "common/utf16.h"
#include "host/identification.h"
#include "host/out_argument.h"
#include "host/version_field.h"
#include "support/test_driver.h"

namespace zelt {
namespace {

std::string Text(const char16_t* text) {
  return Utf8FromUtf16(text);
}

// Echoes the field name in angle brackets so the test sees which name each index asked for.
std::optional<std::string> FieldNameAsValue(const std::string& field) {
  return "<" + field + ">";
}
std::optional<std::string> NoVersion(const std::string&) {
  return std::nullopt;
}
std::optional<std::string> BrokenVersion(const std::string&) {
  throw std::runtime_error("resource unreadable");
}
std::optional<std::string> Version4512(const std::string& field) {
  if (field == "FileVersion") return "4.5.1.2";
  return std::nullopt;
}
// Far longer than a host buffer; the cut falls inside the nines, so the non-ASCII letter at the
// end never reaches the buffer.
std::optional<std::string> HugeVersion(const std::string&) {
  return std::string(3000, '9') + "é";
}

TEST(ReadVersionField, IndexSelectsTheStandardNameOthersAreUnknown) {
  const struct {
    int index;
    const char* expected;
  } cases[] = {{1, "<CompanyName>"},      {2, "<FileDescription>"},  {3, "<FileVersion>"},
               {4, "<InternalName>"},     {5, "<LegalCopyright>"},   {6, "<OriginalFilename>"},
               {7, "<ProductName>"},      {8, "<ProductVersion>"},   {0, "Version inconnue !"},
               {9, "Version inconnue !"}, {-3, "Version inconnue !"}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadVersionField(c.index, &FieldNameAsValue), c.expected) << c.index;
}

TEST(ReadVersionField, UnreadableResourceNeverFails) {
  EXPECT_EQ(ReadVersionField(3, &NoVersion), kUnknownVersionText);
  EXPECT_EQ(ReadVersionField(3, &BrokenVersion), kUnknownVersionText);
  // A null reader also ends in the unknown-version text rather than a failure.
  EXPECT_EQ(ReadVersionField(3, nullptr), kUnknownVersionText);
}

TEST(Identification, ReturnDllInfosTwiceGivesSameBuffersAndTexts) {
  test::TestDriver driver({.readVersion = &Version4512});
  DLLInfos first{};
  DLLInfos second{};
  // The version text is copied out before the second call so the comparison shows that call left
  // it unchanged.
  ReturnDllInfos(*driver.state, &first);
  const std::string firstVersion = Text(first.Version);
  ReturnDllInfos(*driver.state, &second);

  EXPECT_EQ(Text(first.PluginName), "Plugin telescope ZELT32");
  EXPECT_EQ(first.PluginCode, 201);
  EXPECT_EQ(Text(first.Authors), "Équipe ZELT32");
  EXPECT_EQ(Text(first.Description), "Contrôle le telescope avec ZELT32");
  EXPECT_EQ(firstVersion, "4.5.1.2");
  EXPECT_EQ(Text(first.ReleaseDate), "6 mars 2016");

  // Pointer comparisons: both calls must hand out the very same buffers.
  EXPECT_EQ(second.PluginName, first.PluginName);
  EXPECT_EQ(second.Authors, first.Authors);
  EXPECT_EQ(second.Description, first.Description);
  EXPECT_EQ(second.Version, first.Version);
  EXPECT_EQ(second.ReleaseDate, first.ReleaseDate);
  EXPECT_EQ(Text(second.Version), firstVersion);
  // The texts live in the library's own buffers, not in temporaries.
  EXPECT_EQ(first.Version, driver.state->texts->version.data());
}

TEST(Identification, GetDllVersionWhenTheVersionCannotBeRead) {
  for (VersionStringReader reader : {&NoVersion, &BrokenVersion}) {
    test::TestDriver driver({.readVersion = reader});
    const char16_t* text = GetDllVersion(*driver.state);
    EXPECT_EQ(Text(text), "ZELT32 DLL version Version inconnue !");
    // Both the empty and the throwing reader still fill the state's versionText buffer with the
    // prefixed fallback text.
    EXPECT_EQ(text, driver.state->texts->versionText.data());
  }
  test::TestDriver driver({.readVersion = &Version4512});
  EXPECT_EQ(Text(GetDllVersion(*driver.state)), "ZELT32 DLL version 4.5.1.2");
}

TEST(Identification, TextTooLongForItsBufferIsCutAndTerminated) {
  test::TestDriver driver({.readVersion = &HugeVersion});
  DLLInfos infos{};
  ReturnDllInfos(*driver.state, &infos);
  // The cut keeps kLength − 1 characters and leaves room for the terminator, in both
  // ReturnDllInfos and GetDllVersion.
  EXPECT_EQ(Text(infos.Version), std::string(HostTexts::kLength - 1, '9'));
  EXPECT_EQ(Text(GetDllVersion(*driver.state)).size(), HostTexts::kLength - 1);
}

// TelescopeOuest reads the position's tube side and GermanMount the Monture_Allemande setting,
// both false in a fresh state.
TEST(Identification, MountQuestionsBeforeAnyStartUp) {
  test::TestDriver driver;
  EXPECT_FALSE(TelescopeOuest(*driver.state));
  EXPECT_FALSE(GermanMount(*driver.state));
  driver.state->position.SetTubeWest(true);
  driver.state->settings.Monture_Allemande = true;
  EXPECT_TRUE(TelescopeOuest(*driver.state));
  EXPECT_TRUE(GermanMount(*driver.state));
}

}  // namespace
}  // namespace zelt
