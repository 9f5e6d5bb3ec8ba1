/*
 * These tests check how HostCall, HostBool and HostVoid turn the outcome of a body into what the
 * host receives. On success, HostCall and HostBool return the body's value (HostBool as 1 or 0)
 * and clear the last error. On an exception, they return the failure value and store the message.
 * The stored message is kept per thread, is cut at the capacity on a UTF-8 character boundary, and
 * can be read both as UTF-8 and as UTF-16.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/error.h"
#include "common/utf16.h"
#include "host/host_boundary.h"
#include "host/host_error.h"
#include "host/not_available.h"

namespace zelt::host {
namespace {

TEST(HostBoundary, SuccessReturnsTheBodyValueAndClearsTheLastError) {
  SetLastHostError("left over from an earlier call");
  // A success clears the message left by the earlier call, in both encodings.
  EXPECT_EQ(HostCall(-1.0, [] { return 2.5; }), 2.5);
  EXPECT_STREQ(LastHostErrorUtf8(), "");
  EXPECT_EQ(LastHostErrorUtf16()[0], u'\0');
  EXPECT_EQ(HostBool([] { return true; }), 1);
  EXPECT_EQ(HostBool([] { return false; }), 0);
  EXPECT_STREQ(LastHostErrorUtf8(), "");
}

// A Raise keeps its own text, NotAvailable gives kNotAvailableText, and any other exception, even
// an int, becomes "Erreur inconnue".
TEST(HostBoundary, FailureReturnsTheFailureValueAndKeepsTheMessage) {
  const struct {
    const char* name;
    void (*raise)();
    const char* message;
  } cases[] = {
      {"driver error", [] { Raise("Erreur d'initialisation de ZELT II -> délai dépassé"); },
       "Erreur d'initialisation de ZELT II -> délai dépassé"},
      {"not available", [] { NotAvailable(); }, kNotAvailableText},
      {"other exception", [] { throw 42; }, "Erreur inconnue"},
  };
  for (const auto& c : cases) {
    // HostCall returns the failure value it was given (-7), not the body's 5, which is never
    // reached.
    EXPECT_EQ(HostCall(int32_t{-7},
                       [&] {
                         c.raise();
                         return int32_t{5};
                       }),
              -7)
        << c.name;
    EXPECT_STREQ(LastHostErrorUtf8(), c.message) << c.name;
    EXPECT_EQ(Utf8FromUtf16(LastHostErrorUtf16()), c.message) << c.name;
    EXPECT_EQ(HostBool([&] {
                c.raise();
                return true;
              }),
              0)
        << c.name;
    bool ran = false;
    // HostVoid runs the body up to the throw and keeps the message, just as the other two do.
    HostVoid([&] {
      ran = true;
      c.raise();
    });
    EXPECT_TRUE(ran);
    EXPECT_STREQ(LastHostErrorUtf8(), c.message) << c.name;
  }
}

TEST(HostBoundary, LongMessageIsCutOnACharacterBoundary) {
  // 'é' is two bytes in UTF-8: an odd prefix puts one across the capacity.
  std::string message = "x";
  while (message.size() < 3 * kHostErrorCapacity) message += "é";
  HostBool([&]() -> bool { Raise(message); });
  const std::string kept = LastHostErrorUtf8();
  // The kept text is shorter than the capacity but loses at most two bytes. Each 'é' is two bytes,
  // so the cut drops a partial character rather than splitting one.
  EXPECT_LT(kept.size(), kHostErrorCapacity);
  EXPECT_GE(kept.size(), kHostErrorCapacity - 2);
  EXPECT_EQ(kept, message.substr(0, kept.size()));
  EXPECT_EQ(Utf8FromUtf16(LastHostErrorUtf16()), kept);  // no broken character either side
}

// A new thread starts with an empty last error. Its own failure leaves the host thread's message
// untouched.
TEST(HostBoundary, EachThreadHasItsOwnLastError) {
  HostBool([]() -> bool { Raise("host thread error"); });
  std::string otherBefore, otherAfter;
  std::thread other([&] {
    otherBefore = LastHostErrorUtf8();
    HostBool([]() -> bool { Raise("worker error"); });
    otherAfter = LastHostErrorUtf8();
  });
  other.join();
  EXPECT_EQ(otherBefore, "");
  EXPECT_EQ(otherAfter, "worker error");
  EXPECT_STREQ(LastHostErrorUtf8(), "host thread error");
}

}  // namespace
}  // namespace zelt::host
