#include "config/parameter_save_file.h"

#include "common/format.h"

namespace zelt::config {
namespace {

constexpr std::string_view kConfiguration = "Configuration";
constexpr std::string_view kParameters = "Parameters";

int32_t WholeOr(const IniFile& file, std::string_view key, int32_t fallback) {
  int64_t value = 0;
  if (!ParseInt64(file.ReadString(kParameters, key, ""), value) || value < INT32_MIN ||
      value > INT32_MAX)
    return fallback;
  return static_cast<int32_t>(value);
}

}  // namespace

void SaveParameterFile(IniFile& file, const SavedParameters& v) {
  if (v.port) file.WriteInteger(kConfiguration, "Port", *v.port);
  file.WriteBool(kParameters, "DIR_AD", v.dirAD);
  file.WriteBool(kParameters, "DIR_DEC", v.dirDEC);
  file.WriteBool(kParameters, "Raq_Can", v.raqCan);
  file.WriteInteger(kParameters, "Resol_AD", v.resolAD);
  file.WriteInteger(kParameters, "Resol_DEC", v.resolDEC);
  file.WriteString(kParameters, "ReducAlpha", v.reducAlpha);
  file.WriteString(kParameters, "ReducDelta", v.reducDelta);
  for (size_t i = 0; i < kSpeedNames.size(); ++i)
    file.WriteString(kParameters, kSpeedNames[i], v.speeds[i]);
  file.WriteInteger(kParameters, "Accel_AD", v.accelAD);
  file.WriteInteger(kParameters, "Accel_DEC", v.accelDEC);
}

SavedParameters LoadParameterFile(const IniFile& file) {
  SavedParameters v;
  const int32_t port = file.ReadInteger(kConfiguration, "Port", 1);
  if (port >= 0 && port <= 255) v.port = port;
  v.dirAD = file.ReadInteger(kParameters, "DIR_AD", 0) != 0;
  v.dirDEC = file.ReadInteger(kParameters, "DIR_DEC", 0) != 0;
  v.raqCan = file.ReadInteger(kParameters, "Raq_Can", 0) != 0;
  v.resolAD = WholeOr(file, "Resol_AD", 4608000);
  v.resolDEC = WholeOr(file, "Resol_DEC", 4608000);
  v.reducAlpha = file.ReadString(kParameters, "ReducAlpha", "360");
  v.reducDelta = file.ReadString(kParameters, "ReducDelta", "360");
  for (size_t i = 0; i < kSpeedNames.size(); ++i)
    v.speeds[i] = file.ReadString(kParameters, kSpeedNames[i], "1");
  v.accelAD = WholeOr(file, "Accel_AD", 0);
  v.accelDEC = WholeOr(file, "Accel_DEC", 0);
  return v;
}

}  // namespace zelt::config
