// The engine capability record the host reads through InitTelescopeEngineDevice_DLL. The host
// defines what each slot means; the library only fixes the values. 12 bytes, packed naturally.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelt::host {

struct EngineCaps {
  uint8_t Slot0;   // 1
  uint8_t Slot1;   // 1
  uint8_t Slot2;   // 1
  uint8_t Slot3;   // 1
  int32_t Slot4;   // 10000
  uint8_t Slot8;   // 1
  uint8_t Slot9;   // 0
  uint8_t Slot10;  // 1
  uint8_t Slot11;  // 1
};

static_assert(sizeof(EngineCaps) == 12);
static_assert(offsetof(EngineCaps, Slot4) == 4);
static_assert(offsetof(EngineCaps, Slot8) == 8);
static_assert(offsetof(EngineCaps, Slot11) == 11);

inline constexpr EngineCaps kEngineCaps{1, 1, 1, 1, 10000, 1, 0, 1, 1};

}  // namespace zelt::host
