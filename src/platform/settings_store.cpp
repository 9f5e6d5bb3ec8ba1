/*
 * Builds the error texts that every store backend raises, each quoting the value name exactly as
 * the caller spelled it.
 */
#include "platform/settings_store.h"

namespace zelt::platform {

std::string MissingValueText(std::string_view name) {
  return "Failed to get data for '" + std::string(name) + "'";
}

std::string InvalidKindText(std::string_view name) {
  return "Invalid data type for '" + std::string(name) + "'";
}

std::string WriteFailedText(std::string_view name) {
  return "Failed to set data for '" + std::string(name) + "'";
}

}  // namespace zelt::platform
