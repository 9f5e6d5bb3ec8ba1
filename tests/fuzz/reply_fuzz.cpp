// libFuzzer target over the readers of controller replies: the version text, the reply text of
// a framed order, the tracking-state and parameter-block replies. Any input must end in a value
// or in the driver's own error, never in a crash, and what is read must match the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "link/commands.h"
#include "link/firmware_version.h"
#include "link/orders.h"
#include "link/replies.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void VersionText(std::string_view text) {
  try {
    zelt::link::ParseVersionText(text);
    // Accepted only with a "V" after the first character followed by two full stops.
    size_t v = std::string_view::npos;
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i] == 'V' && text.find('.', i) != std::string_view::npos &&
          text.find('.', text.find('.', i) + 1) != std::string_view::npos)
        v = i;
    Check(v != std::string_view::npos);
  } catch (const zelt::DriverError&) {
  }
}

void FramedReply(uint8_t replyLen, const uint8_t* data, size_t size) {
  std::vector<uint8_t> received(256, 0);
  for (size_t i = 0; i < size && i < received.size(); ++i) received[i] = data[i];
  const std::string text = zelt::link::ReplyText(received, replyLen);
  Check(text.size() <= 255);
  if (replyLen > 0 && received[0] == zelt::link::kAcknowledge) {
    if (replyLen != 80) Check(text.size() == replyLen);
    for (size_t i = 0; i < text.size(); ++i)
      Check(static_cast<uint8_t>(text[i]) == received[i + 1]);
  } else {
    Check(text == std::to_string(received[0]));
  }
}

void BlockReplies(bool acknowledged, std::string_view reply) {
  if (const auto state = zelt::link::ReadTrackingState(acknowledged, reply)) {
    Check(reply.size() == 11);
    Check(state->rateTimer < (1u << 24));
    Check(state->state == static_cast<uint8_t>(reply[10]));
  }
  if (const auto block = zelt::link::ReadParameterBlock(acknowledged, reply)) {
    Check(reply.size() == zelt::link::ParameterBlock::kSize);
    for (size_t a = 0; a + 4 <= zelt::link::ParameterBlock::kSize; ++a)
      Check((block->StoredLong(a) & 0xFF) == static_cast<uint8_t>(reply[a]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  VersionText(rest);
  FramedReply(selector, data + 1, size - 1);
  BlockReplies((selector & 1) != 0, rest);
  return 0;
}
