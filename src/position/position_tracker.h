// Where the telescope points, as the periodic update last computed it, and the pier side of a
// German mount. The position record is guarded by PositionLock, the pier side by SideLock;
// each is read and written in one copy under its lock, from any thread. Zero and east at load.
#pragma once

#include "common/guarded.h"
#include "position/position_record.h"

namespace zelt::position {

class PositionTracker {
 public:
  PositionRecord Position() const { return position_.Get(); }
  void SetPosition(const PositionRecord& record) { position_.Set(record); }

  // TelescopeZenithOuest: true = tube on the west side of the pier.
  bool TubeWest() const { return tubeWest_.Get(); }
  void SetTubeWest(bool west) { tubeWest_.Set(west); }

 private:
  Guarded<PositionRecord> position_;  // PositionLock
  Guarded<bool> tubeWest_;            // SideLock
};

}  // namespace zelt::position
