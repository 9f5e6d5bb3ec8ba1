/*
 * Maps controller order bytes to their catalogue names for the order log, and tells the log how
 * many of the five framed argument bytes each order uses.
 */
#include "sim/order_names.h"

#include "link/orders.h"

namespace zelt::sim {

std::string_view OrderName(uint8_t order) {
  using namespace link;
  // The counter byte orders are four consecutive bytes sharing one name, so they are matched by
  // range before the switch.
  if (order >= CounterByteQuery && order <= CounterByteQuery + 3) return "CounterByteQuery";
  switch (order) {
    case StatusQuery:
      return "StatusQuery";
    case StopOrder:
      return "StopOrder";
    case VersionQuery:
      return "VersionQuery";
    case ParameterBlockQuery:
      return "ParameterBlockQuery";
    case TrackingStateQuery:
      return "TrackingStateQuery";
    case MemoryByteQuery:
      return "MemoryByteQuery";
    case MemoryByteWrite:
      return "MemoryByteWrite";
    case MemoryLongWrite:
      return "MemoryLongWrite";
    case MoveSteps:
      return "MoveSteps";
    case SetRate:
      return "SetRate";
    case NominalRate:
      return "NominalRate";
    case StartTracking:
      return "StartTracking";
    case StopTracking:
      return "StopTracking";
    case PecErase:
      return "PecErase";
    case PecRecord:
      return "PecRecord";
    case ManualMoveX:
      return "ManualMoveX";
    case ManualMoveW:
      return "ManualMoveW";
    case ManualMoveG:
      return "ManualMoveG";
    case ManualMoveF:
      return "ManualMoveF";
    case ManualMoveD:
      return "ManualMoveD";
    case ManualMoveQ:
      return "ManualMoveQ";
    default:
      // An empty view marks any byte not in the catalogue.
      return {};
  }
}

// Memory byte writes use three arguments, the address, the value and the value for the next
// address. Orders not listed, raw ones included, use none.
int ArgumentCount(uint8_t order) {
  switch (order) {
    case link::MemoryByteQuery:
      return 1;
    case link::MemoryByteWrite:
      return 3;
    case link::MoveSteps:
      return 4;
    case link::MemoryLongWrite:
    case link::SetRate:
      return 5;
    default:
      return 0;
  }
}

}  // namespace zelt::sim
