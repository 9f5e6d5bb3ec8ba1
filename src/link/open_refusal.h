// What the user is told when a COM port does not open: the system's own message first, then why
// the port refused, from the error the serial ports kept (platform::SerialPorts::LastOpenError).
#pragma once

#include <string>

#include "platform/serial_port.h"

namespace zelt::link {

// "Le port COM 5 ne s'est pas ouvert : " followed by "il est utilisé par un autre programme",
// "l'accès au port est refusé", "ce port n'existe pas" or "erreur système <code>", and ".".
// Empty when the ports could not tell (fault None).
std::string OpenRefusalText(int port, const platform::OpenError& error);

// `message`, then OpenRefusalText on a line of its own when there is one.
std::string WithOpenRefusal(std::string message, int port, const platform::OpenError& error);

}  // namespace zelt::link
