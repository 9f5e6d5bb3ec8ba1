// Functions the system calls back (window and subclass procedures, timer callbacks, the
// library's entry point) run between Windows' own frames. The 32-bit build unwinds with DWARF
// tables, which cannot cross those frames: an exception leaving such a function ends the host.
// Each one is noexcept and runs its body through Guarded, which catches everything and answers
// the system with a fallback. scripts/check-callbacks keeps it so.
#pragma once

#include <windows.h>

#include <exception>

namespace zelt::platform {

// Runs `body` and returns what it returns; `fallback` when it raised (the error is written to
// the debugger's output, the only place left to report it from here).
template <class Result, class Body>
Result Guarded(Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    OutputDebugStringA("ZELT32: error in a system callback: ");
    OutputDebugStringA(error.what());
    OutputDebugStringA("\n");
  } catch (...) {
    OutputDebugStringA("ZELT32: unknown error in a system callback\n");
  }
  return fallback;
}

// The same for a callback that returns nothing.
template <class Body>
void Guarded(Body&& body) noexcept {
  Guarded(0, [&] {
    body();
    return 0;
  });
}

}  // namespace zelt::platform
