// The values the console shows (InfosConsoleVar) and the console's PEC requests (PecRequests).
// One instance of each in the driver state: InfosConsoleVar guarded by ConsoleLock, PecRequests
// by PecRequestLock. The periodic position update fills InfosConsoleVar, the rate update writes
// its computed rate, and the console reads it in one copy under the lock. All zero at load.
#pragma once

#include <cstdint>

namespace zelt::diag {

struct InfosConsoleVar {
  double measuredAlphaRate = 0;   // Alpha counter steps per second between the last two updates
  double previousAlpha = 0;       // Alpha counter of the last update
  double previousDelta = 0;       // Delta counter of the last update
  double measuredDeltaRate = 0;   // Delta counter steps per second
  double previousSampleTime = 0;  // date-time of the last update (days since 1899-12-30)
  double controllerRate = 0;      // Alpha rate the controller reports, microsteps per second
  double computedRate = 0;        // Alpha tracking rate in use after King and PEC, microsteps/s
  int32_t alphaCounter = 0;       // raw step counters of the last update
  int32_t deltaCounter = 0;
  double hourAngleMinutes = 0;  // hour angle of the position, split for display
  double hourAngleHours = 0;
  double hourAngleSeconds = 0;
  double pecPosition = 0;      // worm position in arc seconds while PEC runs, else 0
  int32_t indexByte = 0;       // the controller's PEC index byte
  int32_t pecIndexCopy = 0;    // the worm phase counter PecIndex
  int32_t nextCorrection = 0;  // the controller's next-correction counter
  int32_t statusNibble = 0;    // PEC status: low four bits of the controller's status byte
  int32_t parkedByte = 0;      // reply byte 11: the controller's parked byte
  int32_t statusByte = 0;      // reply byte 10: the controller's full status byte
};

// The console's requests for the controller's built-in PEC, sent by the next periodic update
// while the Alpha axis is idle (activate and deactivate: MemoryByteWrite address 47 value 1 / 0;
// erase: PecErase; record: PecRecord), each flag cleared when its order is sent.
struct PecRequests {
  bool activate = false;
  bool deactivate = false;
  bool erase = false;
  bool record = false;
};

}  // namespace zelt::diag
