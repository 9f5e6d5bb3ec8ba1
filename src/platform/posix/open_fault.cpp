/*
 * Maps the errno of a refused port open onto the OpenFault kinds: lock conflicts become Busy,
 * permission refusals become Denied and absent devices become Missing, while zero means no fault.
 */
#include "platform/posix/open_fault.h"

#include <cerrno>

namespace zelt::platform::posix {

OpenFault OpenFaultOfErrno(int code) {
  switch (code) {
    case 0:
      return OpenFault::None;
    case EBUSY:
    case EWOULDBLOCK:
      return OpenFault::Busy;
    case EACCES:
    case EPERM:
    case EROFS:
      return OpenFault::Denied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return OpenFault::Missing;
    default:
      return OpenFault::Other;
  }
}

}  // namespace zelt::platform::posix
