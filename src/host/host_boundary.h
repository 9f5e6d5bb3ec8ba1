// The one way an export runs its work. No C++ exception crosses the library boundary: an error
// leaving the body is reported to the host (host/host_error.h and platform/host_error.h: a
// continuable structured exception on Windows, the thread's last error on Linux) and the export
// returns its failure value. Each call first clears the calling thread's last error.
//
//   Bool8 ZELT_STDCALL GermanMount_DLL() { return HostBool([] { return GermanMount(Driver()); }); }
//
// The error is signalled only after the catch block has ended and every object of the body has
// been destroyed, so a Windows host that unwinds instead of continuing leaks nothing and finds
// no lock held.
#pragma once

#include <cstdint>
#include <utility>

namespace zelt::host {

// A host boolean: one byte, the library writes 1 for true.
using Bool8 = uint8_t;

namespace detail {
void BeginHostCall() noexcept;
// Call inside a catch block: keeps the message of the exception in flight as the last error.
void KeepCurrentError() noexcept;
void SignalKeptError();
}  // namespace detail

template <typename R, typename Body>
R HostCall(R failValue, Body&& body) {
  detail::BeginHostCall();
  bool failed = false;
  R result = failValue;
  try {
    result = static_cast<R>(std::forward<Body>(body)());
  } catch (...) {
    detail::KeepCurrentError();
    failed = true;
  }
  if (!failed) return result;
  detail::SignalKeptError();
  return failValue;
}

// For bool8 results: 1 when the body returns true, 0 when it returns false or fails.
template <typename Body>
Bool8 HostBool(Body&& body) {
  return HostCall(Bool8{0}, [&body] { return std::forward<Body>(body)() ? Bool8{1} : Bool8{0}; });
}

// For exports without a result.
template <typename Body>
void HostVoid(Body&& body) {
  HostCall(0, [&body] {
    std::forward<Body>(body)();
    return 0;
  });
}

// The body of the exports that do nothing and succeed.
inline bool NothingToDo() {
  return true;
}

}  // namespace zelt::host
