// The host's out pointers. A null pointer is refused with an error instead of being written
// through (the host would crash inside the library otherwise).
#pragma once

#include "common/error.h"

namespace zelt::host {

inline constexpr const char* kNullOutArgumentText = "Paramètre de sortie invalide (pointeur nul) !";

template <typename T>
T& OutArgument(T* pointer) {
  if (pointer == nullptr) Raise(kNullOutArgumentText);
  return *pointer;
}

}  // namespace zelt::host
