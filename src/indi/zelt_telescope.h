// The INDI telescope device "ZELT32": INDI::Telescope and INDI::GuiderInterface over the
// driver's core (indi/core_thread.h). Every property callback runs on the INDI event loop,
// queues its work for the core and returns; what comes back is drained by a 100 ms timer of the
// event loop, the only place that updates the clients.
#pragma once

#include <libindi/indiguiderinterface.h>
#include <libindi/inditelescope.h>

#include <memory>
#include <string>

#include "indi/core_thread.h"
#include "indi/mount_options.h"
#include "indi/units.h"
#include "platform/private_port_map.h"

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

 private:
  static void DrainTimer(void* self);
  void Drain();
  void OnSnapshot(const MountSnapshot& snapshot);
  void OnPulseEnded(int axis);
  void OnMessage(const std::string& text);
  void ConnectFailed(const std::string& message);
  IPState Guide(GuideDirection direction, uint32_t ms);
  void ResetGuide(int axis, IPState state);
  void Move(GuideDirection direction, bool start);
  void PostTracking(bool enabled, uint8_t mode);
  MountOptionValues OptionValues() const;
  void PostMountOptions();
  bool TrackingWanted() const;
  // The tracking switch as the driver knows it (on after a connection, a GoTo and an unpark).
  void ShowTracking(bool on);

  platform::PrivatePortMap portMap_;
  std::unique_ptr<CoreThread> core_;
  Connection::Serial* serial_ = nullptr;
  Connection::TCP* tcp_ = nullptr;

  bool ready_ = false;     // the start-up succeeded; cleared at disconnect
  int pendingMotion_ = 0;  // slews, parks and unparks queued and not yet answered
  bool loadingConfig_ = false;
  bool siteKept_ = false;     // a site was set (configuration, user, or the last connection)
  double siteLatitude_ = 0;   // radians, north positive
  double siteLongitude_ = 0;  // radians, west positive
  int slewRate_ = 1;
  bool kingWasOn_ = false;
  bool trackingOn_ = false;

  // Mount kind, flip geometry and options, backlash, park position, flip answers, site updates.
  ISwitch MountTypeS[2];
  ISwitchVectorProperty MountTypeSP;
  INumber FlipN[6];
  INumberVectorProperty FlipNP;
  ISwitch FlipOptionS[2];
  ISwitchVectorProperty FlipOptionSP;
  ISwitch FlipAnswerS[2];
  ISwitchVectorProperty FlipAnswerSP;
  ISwitch FlipForceS[2];
  ISwitchVectorProperty FlipForceSP;
  ISwitch BacklashS[2];
  ISwitchVectorProperty BacklashSP;
  INumber BacklashN[3];
  INumberVectorProperty BacklashNP;
  INumber ParkPosN[2];
  INumberVectorProperty ParkPosNP;
  ISwitch SiteUpdateS[2];
  ISwitchVectorProperty SiteUpdateSP;
};

}  // namespace zelt::indi
