// The INDI telescope device "ZELT32": INDI::Telescope and INDI::GuiderInterface over the
// driver's core (indi/core_thread.h). Every property callback runs on the INDI event loop,
// queues its work for the core and returns (the connection alone waits, bounded, for the
// start-up); what comes back wakes the event loop through a pipe and is applied there at once,
// the only place that updates the clients. Each motion order carries its own token: only the
// answer to the last one settles the mount's state.
#pragma once

#include <libindi/indiguiderinterface.h>
#include <libindi/inditelescope.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "indi/core_thread.h"
#include "indi/mount_options.h"
#include "indi/settings_overlay.h"
#include "indi/units.h"
#include "platform/private_port_map.h"
#include "platform/regedit_store.h"
#include "platform/wake_pipe.h"

namespace Connection {
class Serial;
class TCP;
}  // namespace Connection

namespace zelt::indi {

class ZeltTelescope final : public INDI::Telescope, public INDI::GuiderInterface {
 public:
  ZeltTelescope();
  ~ZeltTelescope() override;

  const char* getDefaultName() override { return "ZELT32"; }
  bool initProperties() override;
  bool updateProperties() override;
  void ISGetProperties(const char* dev) override;
  bool ISNewNumber(const char* dev, const char* name, double values[], char* names[],
                   int n) override;
  bool ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                   int n) override;
  bool loadConfig(bool silent = false, const char* property = nullptr) override;

  IPState GuideNorth(uint32_t ms) override;
  IPState GuideSouth(uint32_t ms) override;
  IPState GuideEast(uint32_t ms) override;
  IPState GuideWest(uint32_t ms) override;

 protected:
  bool Handshake() override;
  bool Disconnect() override;
  bool ReadScopeStatus() override { return true; }
  void TimerHit() override {}
  bool Goto(double ra, double dec) override;
  bool Sync(double ra, double dec) override;
  bool Abort() override;
  bool Park() override;
  bool UnPark() override;
  bool MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) override;
  bool MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) override;
  bool SetSlewRate(int index) override;
  bool SetTrackMode(uint8_t mode) override;
  bool SetTrackRate(double raRate, double deRate) override;
  bool SetTrackEnabled(bool enabled) override;
  bool updateTime(ln_date* utc, double utcOffset) override;
  bool updateLocation(double latitude, double longitude, double elevation) override;
  bool saveConfigItems(FILE* fp) override;
  void debugTriggered(bool enable) override;

 private:
  static void Woken(int fd, void* self);
  void Drain();
  void OnSnapshot(const MountSnapshot& snapshot);
  void OnPulseEnded(int axis, const std::string& failure);
  void OnMessage(const std::string& text, bool error);
  // A new motion order's token; it is the one awaited from now on.
  uint64_t Await();
  // True when `token` is the order awaited (which is then no longer awaited).
  bool Answered(uint64_t token);
  void ParkOption(int option);
  void StorePark(const ParkSettings& park);
  void ShowParkPosition(const ParkSettings& park);
  void MoveFailed(int axis, const std::string& message);
  IPState Guide(GuideDirection direction, uint32_t ms);
  void ResetGuide(int axis, IPState state);
  void Move(GuideDirection direction, bool start);
  void PostTracking(bool enabled, uint8_t mode);
  MountOptionValues OptionValues() const;
  void PostMountOptions();
  void PostTubeSide();
  bool TrackingWanted() const;
  // The tracking switch as the driver knows it (on after a connection, a GoTo and an unpark).
  void ShowTracking(bool on);

  platform::PrivatePortMap portMap_;
  platform::WakePipe wakePipe_;
  platform::RegeditFileOpener ownSettings_;  // beside INDI's configuration
  SettingsOverlay settings_;
  Connection::Serial* serial_ = nullptr;
  Connection::TCP* tcp_ = nullptr;

  bool ready_ = false;      // the start-up succeeded; cleared at disconnect
  uint64_t lastToken_ = 0;  // the last motion order's token
  uint64_t awaited_ = 0;    // the motion order whose answer is awaited; 0 for none
  bool loadingConfig_ = false;
  bool configLoaded_ = false;  // the driver properties were read from the configuration once
  bool siteKept_ = false;      // a site was set (configuration, user, or the last connection)
  Site site_;
  int slewRate_ = 1;
  bool kingWasOn_ = false;
  bool trackingOn_ = false;
  // Stops asked per axis ([0] Alpha, [1] Delta): a manual move whose stop was asked before it ran
  // (the stop is urgent, the move queued) does not run. Read on the core thread.
  std::array<std::atomic<uint64_t>, 2> moveStops_{};

  // Mount kind, flip geometry and options, tube side at start-up, backlash, site and time.
  ISwitch MountTypeS[2];
  ISwitchVectorProperty MountTypeSP;
  INumber FlipN[6];
  INumberVectorProperty FlipNP;
  ISwitch FlipOptionS[1];
  ISwitchVectorProperty FlipOptionSP;
  ISwitch TubeSideS[3];
  ISwitchVectorProperty TubeSideSP;
  ISwitch BacklashS[2];
  ISwitchVectorProperty BacklashSP;
  INumber BacklashN[3];
  INumberVectorProperty BacklashNP;
  ISwitch SiteUpdateS[2];
  ISwitchVectorProperty SiteUpdateSP;
  ISwitch ClientClockS[2];
  ISwitchVectorProperty ClientClockSP;

  // Last: it goes first, while everything it reaches is still there.
  std::unique_ptr<CoreThread> core_;
};

}  // namespace zelt::indi
