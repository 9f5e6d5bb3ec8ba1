/*
 * Writes and reads the setup dialog's parameters in an IniFile. Each value takes its section, key
 * and default from the settings table row for its Setting. Saving writes the port only when it has
 * a value, then the other keys in a fixed order. Loading reads each key back with its row's
 * default, turns whole numbers into booleans, and leaves the port empty when the value read lies
 * outside 0..255.
 */
#include "config/parameter_save_file.h"

#include "common/format.h"

namespace zelt::config {
namespace {

using S = Setting;

// Reads the key as text and parses it itself. A text that does not parse, or a whole number
// outside int32 such as 3000000000, gives the row's default instead.
int32_t WholeOr(const IniFile& file, S key) {
  const SettingRow& row = Row(key);
  const auto fallback = static_cast<int32_t>(row.defaultValue);
  int64_t value = 0;
  if (!ParseInt64(file.ReadString(row.section, row.key, ""), value) || value < INT32_MIN ||
      value > INT32_MAX)
    return fallback;
  return static_cast<int32_t>(value);
}

void WriteInteger(IniFile& file, S key, int32_t value) {
  // The row supplies both the section and the key, so the file layout is the one the settings
  // table defines.
  file.WriteInteger(Row(key).section, Row(key).key, value);
}

void WriteBool(IniFile& file, S key, bool value) {
  file.WriteBool(Row(key).section, Row(key).key, value);
}

void WriteText(IniFile& file, S key, const std::string& value) {
  file.WriteString(Row(key).section, Row(key).key, value);
}

int32_t ReadInteger(const IniFile& file, S key) {
  const SettingRow& row = Row(key);
  return file.ReadInteger(row.section, row.key, static_cast<int32_t>(row.defaultValue));
}

std::string ReadText(const IniFile& file, S key) {
  const SettingRow& row = Row(key);
  return file.ReadString(row.section, row.key, row.defaultText);
}

}  // namespace

void SaveParameterFile(IniFile& file, const SavedParameters& v) {
  if (v.port) WriteInteger(file, S::Port, *v.port);
  WriteBool(file, S::DIR_AD, v.dirAD);
  WriteBool(file, S::DIR_DEC, v.dirDEC);
  WriteBool(file, S::Raq_Can, v.raqCan);
  WriteInteger(file, S::Resol_AD, v.resolAD);
  WriteInteger(file, S::Resol_DEC, v.resolDEC);
  WriteText(file, S::ReducAlpha, v.reducAlpha);
  WriteText(file, S::ReducDelta, v.reducDelta);
  // kSpeedSettings fixes which speeds entry goes under which key, so speeds[i] and the key at
  // position i must stay paired.
  for (size_t i = 0; i < kSpeedSettings.size(); ++i)
    WriteText(file, kSpeedSettings[i], v.speeds[i]);
  WriteInteger(file, S::Accel_AD, v.accelAD);
  WriteInteger(file, S::Accel_DEC, v.accelDEC);
}

SavedParameters LoadParameterFile(const IniFile& file) {
  SavedParameters v;
  const int32_t port = ReadInteger(file, S::Port);
  // A port outside 0..255, such as -1 or 300, leaves port empty rather than falling back to the
  // default 1. A missing key reads as 1 and is kept.
  if (port >= 0 && port <= 255) v.port = port;
  // Any nonzero whole number is true, for example 2 or -1.
  v.dirAD = ReadInteger(file, S::DIR_AD) != 0;
  v.dirDEC = ReadInteger(file, S::DIR_DEC) != 0;
  v.raqCan = ReadInteger(file, S::Raq_Can) != 0;
  v.resolAD = WholeOr(file, S::Resol_AD);
  v.resolDEC = WholeOr(file, S::Resol_DEC);
  v.reducAlpha = ReadText(file, S::ReducAlpha);
  v.reducDelta = ReadText(file, S::ReducDelta);
  for (size_t i = 0; i < kSpeedSettings.size(); ++i)
    v.speeds[i] = ReadText(file, kSpeedSettings[i]);
  v.accelAD = WholeOr(file, S::Accel_AD);
  v.accelDEC = WholeOr(file, S::Accel_DEC);
  return v;
}

}  // namespace zelt::config
