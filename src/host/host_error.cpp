#include "host/host_error.h"

#include <cstring>
#include <string>

#include "common/utf16.h"

namespace zelt::host {
namespace {

// Plain arrays: thread-local storage without constructors or destructors, so they are safe in
// any thread the host calls from, however it was created.
thread_local char tUtf8[kHostErrorCapacity];
thread_local char16_t tUtf16[kHostErrorCapacity];

// The longest prefix of `text` that fits `capacity - 1` bytes without cutting a UTF-8 sequence.
size_t FittingLength(std::string_view text, size_t capacity) {
  if (text.size() < capacity) return text.size();
  size_t n = capacity - 1;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

void SetLastHostError(std::string_view utf8Message) noexcept {
  const size_t n = FittingLength(utf8Message, kHostErrorCapacity);
  std::memcpy(tUtf8, utf8Message.data(), n);
  tUtf8[n] = '\0';
  try {
    CopyToBuffer(Utf16FromUtf8(std::string_view(tUtf8, n)), tUtf16, kHostErrorCapacity);
  } catch (...) {
    // Out of memory: the host still learns that the call failed.
    CopyToBuffer(u"Erreur ZELT32", tUtf16, kHostErrorCapacity);
  }
}

void ClearLastHostError() noexcept {
  tUtf8[0] = '\0';
  tUtf16[0] = u'\0';
}

const char* LastHostErrorUtf8() noexcept {
  return tUtf8;
}

const char16_t* LastHostErrorUtf16() noexcept {
  return tUtf16;
}

}  // namespace zelt::host
