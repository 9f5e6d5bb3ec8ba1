/*
 * Checks every row of the settings table. Names must be unique ignoring case and findable by
 * lower-case name. Reading each row through a SettingsMigration over an in-memory store and a
 * per-row ini file must give the default when nothing is set, the file value when only the file
 * has one, and the store value when the store has one. The helpers pick, for each row kind, the
 * store kind, a non-default value and the text written to the file.
 */
#include "config/settings_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/error.h"
#include "common/same_name.h"
#include "config/memory_settings.h"
#include "config/settings_file.h"
#include "platform/stored_values.h"
#include "support/temp_folder.h"

namespace zelt::config {
namespace {

using platform::StoredValue;

// Float and FloatText rows are kept in the store as Binary values; every other kind is kept as
// Integer.
StoredValue::Kind StoredKind(SettingKind kind) {
  return kind == SettingKind::Float || kind == SettingKind::FloatText ? StoredValue::Kind::Binary
                                                                      : StoredValue::Kind::Integer;
}

// A value of the row's kind that is neither its default nor outside its range.
double OtherValue(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Bool:
      // A Bool row gets the opposite of its default: default 1 gives 0, default 0 gives 1.
      return row.defaultValue != 0 ? 0 : 1;
    case SettingKind::Integer:
    case SettingKind::IntegerText:
      // Integer rows take 7, or the row's maximum when that is below 7; a maximum of 3 gives 3.
      return row.rule.max >= 7 ? 7 : row.rule.max;
    case SettingKind::Float:
    case SettingKind::FloatText:
      // 0.625 is 5/8, exact in a double, so the exact EXPECT_EQ comparisons on float rows hold.
      return 0.625;
  }
  // Reached only for a kind outside the cases listed in the switch.
  return 0;
}

std::string FileText(const SettingRow& row, double value) {
  // Float rows ignore `value` and write the same "0.625" that OtherValue returns; other rows write
  // the value truncated to a whole number.
  if (row.kind == SettingKind::Float || row.kind == SettingKind::FloatText) return "0.625";
  return std::to_string(static_cast<int64_t>(value));
}

TEST(SettingsTable, NamesAreUniqueAndFindable) {
  std::set<std::string> names;
  for (const SettingRow& row : SettingsTable()) {
    std::string lower(row.name);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; the lower-cased
    // name is both the duplicate key and the lookup key.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(lower).second) << row.name;
    EXPECT_EQ(FindSetting(lower), &row);
    // Section and key are both set or both empty; an empty section marks a store-only row.
    EXPECT_EQ(row.section.empty(), row.key.empty()) << row.name;
    EXPECT_NE(row.land, nullptr) << row.name;
  }
  EXPECT_EQ(FindSetting("NoSuchSetting"), nullptr);
}

// Every row: read from nothing gives its default (written to the store unless store-only);
// a value in the settings file is read, scaled and stored with the store's kind; a value in
// the store wins over the file; and landing it in memory never raises for a valid value.
TEST(SettingsTable, EveryRowReadsDefaultsFileAndStoreByTheMigrationRule) {
  test::TempFolder folder;
  for (const SettingRow& row : SettingsTable()) {
    SCOPED_TRACE(std::string(row.name));
    // One ini file per row, so a value written for one row is not read back for another.
    const std::string path = folder.path() + "/" + std::string(row.name) + ".ini";
    IniFile file(path);
    {
      MemorySettings memory;
      auto store = memory.Open();
      SettingsMigration read(*store, file);
      const double value = ReadSetting(read, row);
      // A row with default text is expected to read as that text parsed as a double, not as
      // defaultValue.
      const double expected =
          row.defaultText.empty() ? row.defaultValue : std::stod(std::string(row.defaultText));
      EXPECT_EQ(value, expected);
      const StoredValue* stored = memory.values().Find(row.name);
      if (row.section.empty()) {
        EXPECT_EQ(stored, nullptr);
      } else {
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->kind, StoredKind(row.kind));
      }
    }
    const double other = OtherValue(row);
    if (!row.section.empty()) {
      file.WriteString(row.section, row.key, FileText(row, other));
      MemorySettings memory;
      auto store = memory.Open();
      SettingsMigration read(*store, file);
      // Only Integer rows multiply the file value by the rule's scale; with scale 10, a file text
      // of "7" should read as 70.
      const double scale =
          row.kind == SettingKind::Integer ? static_cast<double>(row.rule.scale) : 1;
      EXPECT_EQ(ReadSetting(read, row), other * scale);
      EXPECT_EQ(memory.values().Find(row.name)->kind, StoredKind(row.kind));
    }
    {
      MemorySettings memory;
      auto store = memory.Open();
      // The store gets -1.5 or 0 before the migration is built, while the file may still hold the
      // value written above; reading back the store's value shows that the store takes precedence.
      if (StoredKind(row.kind) == StoredValue::Kind::Binary)
        store->WriteFloat(row.name, -1.5);
      else
        store->WriteInteger(row.name, 0);
      SettingsMigration read(*store, file);
      const double fromStore = ReadSetting(read, row);
      EXPECT_EQ(fromStore, StoredKind(row.kind) == StoredValue::Kind::Binary ? -1.5 : 0);
      StartupValues values;
      values.portStored = true;
      // The two resolution rows are landed with 0, which they must reject with DriverError; every
      // other row lands the store value without throwing.
      if (row.name != "Resol_AD" && row.name != "Resol_DEC") {
        EXPECT_NO_THROW(row.land(values, fromStore));
      } else {
        EXPECT_THROW(row.land(values, 0), DriverError);  // a zero resolution is fatal
      }
    }
  }
}

}  // namespace
}  // namespace zelt::config
