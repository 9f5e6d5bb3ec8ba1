// Why a port did not open: the system's codes read as reasons, and the sentence the user reads
// after the system's message.
#include <gtest/gtest.h>

#include <cerrno>

#include "link/open_refusal.h"
#include "platform/posix/open_fault.h"
#include "platform/win32/open_fault_win32.h"

namespace zelt::link {
namespace {

using platform::OpenFault;

// System codes group into Busy, Denied and Missing, and the rest read as Other, as EIO and
// ECONNREFUSED show. A code of 0 is None.
TEST(OpenRefusal, SystemCodesReadAsReasons) {
  const std::pair<int, OpenFault> errnos[] = {
      {0, OpenFault::None},          {EBUSY, OpenFault::Busy},     {EWOULDBLOCK, OpenFault::Busy},
      {EACCES, OpenFault::Denied},   {EPERM, OpenFault::Denied},   {EROFS, OpenFault::Denied},
      {ENOENT, OpenFault::Missing},  {ENODEV, OpenFault::Missing}, {ENXIO, OpenFault::Missing},
      {ENOTDIR, OpenFault::Missing}, {EIO, OpenFault::Other},      {ECONNREFUSED, OpenFault::Other},
  };
  for (const auto& [code, fault] : errnos)
    EXPECT_EQ(platform::posix::OpenFaultOfErrno(code), fault) << "errno " << code;

  // GetLastError after CreateFile on a COM device.
  const std::pair<uint32_t, OpenFault> lastErrors[] = {
      {0, OpenFault::None},     {5, OpenFault::Busy},      {32, OpenFault::Busy},
      {170, OpenFault::Busy},   {2, OpenFault::Missing},   {3, OpenFault::Missing},
      {55, OpenFault::Missing}, {123, OpenFault::Missing}, {31, OpenFault::Other},
      {1167, OpenFault::Other},
  };
  for (const auto& [code, fault] : lastErrors)
    EXPECT_EQ(platform::win32::OpenFaultOfLastError(code), fault) << "GetLastError " << code;
}

// Each fault gives one sentence naming the port number. Other also carries the raw system code,
// 1167 here.
TEST(OpenRefusal, EachReasonIsOneFrenchSentenceAfterTheMessage) {
  const std::pair<platform::OpenError, const char*> cases[] = {
      {{OpenFault::Busy, EBUSY},
       "Le port COM 7 ne s'est pas ouvert : il est utilisé par un autre programme."},
      {{OpenFault::Denied, EACCES},
       "Le port COM 7 ne s'est pas ouvert : l'accès au port est refusé."},
      {{OpenFault::Missing, ENOENT}, "Le port COM 7 ne s'est pas ouvert : ce port n'existe pas."},
      {{OpenFault::Other, 1167}, "Le port COM 7 ne s'est pas ouvert : erreur système 1167."},
  };
  // WithOpenRefusal puts the message first, then a newline, then the reason sentence.
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(OpenRefusalText(7, error), text);
    EXPECT_EQ(WithOpenRefusal("Message!", 7, error), std::string("Message!\n") + text);
  }
  // Ports that cannot tell add nothing to the message.
  EXPECT_EQ(OpenRefusalText(7, {}), "");
  EXPECT_EQ(WithOpenRefusal("Message!", 7, {}), "Message!");
}

}  // namespace
}  // namespace zelt::link
