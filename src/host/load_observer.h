// Watches the driver state being built at library load and released at unload, one unit at a
// time. Tests use it to check the order; the library passes none.
#pragma once

namespace zelt {

// The units of the driver state, in load order.
enum class LoadUnit {
  SettingsAndState,  // host texts, settings, PositionLock, SideLock, PecLock
  Log,               // log file name, counter scale, log folder
  Port,              // the controller link and its PortLock
  Console,           // ConsoleLock, PecRequestLock
  Motion,            // the wait, the timers' places, MoveStateLock, pulse guiding, connection
};

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // The unit's objects all exist now.
  virtual void Loaded(LoadUnit unit) = 0;
  // The unit's objects are about to be released; all still exist.
  virtual void Unloading(LoadUnit unit) = 0;
};

// A member placed right after a unit's members of DriverState: built after them, destroyed
// before them.
class LoadMark {
 public:
  LoadMark(LoadObserver* observer, LoadUnit unit) : observer_(observer), unit_(unit) {
    if (observer_ != nullptr) observer_->Loaded(unit_);
  }
  ~LoadMark() {
    if (observer_ != nullptr) observer_->Unloading(unit_);
  }
  LoadMark(const LoadMark&) = delete;
  LoadMark& operator=(const LoadMark&) = delete;

 private:
  LoadObserver* observer_;
  LoadUnit unit_;
};

}  // namespace zelt
