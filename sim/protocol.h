// The simulator's side of the wire: turns the received byte stream into orders for the
// controller model and gives back the reply bytes, with the optional faults applied.
//
// Framing: an order starts with an address byte (0xE0 Alpha, 0xE1 Delta). A second byte of
// 0xF0 or above makes a raw order (two bytes); a second byte below 0x80 starts a framed order
// (nine bytes, every byte after the address below 0x80). Bytes outside an order that are not an
// address are skipped; a byte that cannot belong to the order being read drops that order (an
// address byte then starts a new one), so the parser finds the next order after line noise. An
// order left incomplete for longer than the gap time-out is dropped when the next byte comes.
//
// Time is injected (microseconds, non-decreasing); not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/controller_model.h"

namespace zelt::sim {

inline constexpr int64_t kDefaultGapUs = 100000;

class FrameParser {
 public:
  explicit FrameParser(int64_t gapUs = kDefaultGapUs) : gapUs_(gapUs) {}
  // The complete order (2 or 9 bytes) that `byte` ends, if any.
  std::optional<std::vector<uint8_t>> Feed(uint8_t byte, int64_t nowUs);
  void Reset() { pending_.clear(); }

 private:
  int64_t gapUs_;
  int64_t lastUs_ = 0;
  std::vector<uint8_t> pending_;
};

struct FaultOptions {
  int silentAxis = -1;      // the axis that never answers (-1: none)
  int answerOnAttempt = 1;  // answer only the N-th consecutive identical transmission
  int partialBytes = -1;    // send only the first N bytes of each reply (-1: all)
  bool garble = false;      // flip the lowest bit of every reply byte
  // Send kStrayByte in front of the acknowledge of every accepted MoveSteps (line noise the
  // driver's move exchange must read past).
  bool strayBeforeAck = false;
  // Refuse every framed order with the refusal byte 21 without running it, as the controller
  // does with a frame spoiled on its way in; raw orders carry no checksum and are answered.
  bool nak = false;
  // Refuse the framed orders of this name (as the order log names them) with 21 without running
  // them, as a controller that does not take that order; empty: none.
  std::string nakOrder;

  bool operator==(const FaultOptions&) const = default;
};

inline constexpr uint8_t kStrayByte = 0x00;

// One complete order as the simulator saw it.
struct Exchange {
  int64_t timeUs = 0;  // when the order's last byte arrived
  int axis = 0;
  std::vector<uint8_t> bytes;  // as received
  // The catalogue name; "BadChecksum" or "UnknownOrder" for a refused frame.
  std::string name;
  // The arguments the order uses, bit 7 restored; the whole frame for a refused one.
  std::vector<uint8_t> arguments;
  bool answered = true;        // false when a fault kept the order from the controller
  bool refused = false;        // --nak: refused with 21 and not run
  std::vector<uint8_t> reply;  // the bytes to send back
};

class ProtocolEngine {
 public:
  ProtocolEngine(ControllerModel& model, const FaultOptions& faults, int64_t gapUs = kDefaultGapUs);

  // Takes one received byte; gives the exchange when the byte completes an order.
  std::optional<Exchange> Feed(uint8_t byte, int64_t nowUs);
  // Forgets a partly received order and the attempt count (a new connection).
  void Reset();
  // The faults from the next order on (armed at run time).
  void SetFaults(const FaultOptions& faults);

 private:
  void Execute(Exchange& exchange, int64_t nowUs);
  bool HeldBack(const Exchange& exchange);

  ControllerModel& model_;
  FaultOptions faults_;
  FrameParser parser_;
  std::vector<uint8_t> lastBytes_;
  int attempts_ = 0;
};

// The order log line: "<µs> <axis> <name>[ <argument bytes in hex>][ unanswered| refused]", for
// example
// "1520331 0 ManualMoveD" or "1520800 1 MoveSteps 80 00 01 2C".
std::string OrderLogLine(const Exchange& exchange);

}  // namespace zelt::sim
