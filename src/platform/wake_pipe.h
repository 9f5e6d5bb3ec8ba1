// A wake-up for an event loop that watches file descriptors (the INDI driver's loop): any thread
// calls Wake(); the loop watches ReadEnd() and calls Drain() when it is readable. Wakes that come
// before a Drain merge into one. POSIX only.
//
// Threads: Wake from any thread; Drain from the loop's thread.
#pragma once

namespace zelt::platform {

class WakePipe {
 public:
  WakePipe();  // ReadEnd() is -1 when the pipe could not be made
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;

  int ReadEnd() const { return read_; }
  void Wake();
  void Drain();

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace zelt::platform
