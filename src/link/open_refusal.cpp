/*
 * Maps the serial ports' open fault to a French sentence and appends it to a caller's message;
 * fault None yields no sentence, and the message then passes through unchanged.
 */
#include "link/open_refusal.h"

#include "common/format.h"

namespace zelt::link {

std::string OpenRefusalText(int port, const platform::OpenError& error) {
  std::string reason;
  switch (error.fault) {
    case platform::OpenFault::None:
      return {};
    case platform::OpenFault::Busy:
      reason = "il est utilisé par un autre programme";
      break;
    case platform::OpenFault::Denied:
      reason = "l'accès au port est refusé";
      break;
    case platform::OpenFault::Missing:
      reason = "ce port n'existe pas";
      break;
    case platform::OpenFault::Other:
      // Only Other carries the system code; the named faults drop it.
      reason = Format("erreur système %d", error.systemCode);
      break;
  }
  return Format("Le port COM %d ne s'est pas ouvert : %s.", port, reason);
}

std::string WithOpenRefusal(std::string message, int port, const platform::OpenError& error) {
  const std::string refusal = OpenRefusalText(port, error);
  // The newline is added only together with a refusal, so an unexplained failure leaves no
  // trailing empty line.
  if (!refusal.empty()) message += "\n" + refusal;
  return message;
}

}  // namespace zelt::link
