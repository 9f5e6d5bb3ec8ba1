/*
 * Assembles a SlewExecution and a ParkExecution around the fakes on the fake clock. It uses a
 * fixed site, resolution and fast pointing rate, and routes the flip question, the stored sides
 * and the parking query to fixture fields that tests set and read. The slew must exist before the
 * park execution, which takes *slew. The stop hook is installed last, because it reaches both of
 * them.
 */
#include "support/slew_fakes.h"

#include "position/sidereal.h"
#include "support/log_texts.h"

namespace zelt::test {

SlewFixture::SlewFixture() {
  log.SetEnabled(true);
  SpeedRecord& v = settings.SpeedIntZELT;
  v.Resol_AD = v.Resol_DEC = 4608000;
  v.V_Point_R_AD = v.V_Point_R_DEC = 50000;
  settings.Longitude = 0.1;
  settings.Latitude = 0.8;
  // The flip callback records each colour it is asked about and answers with flipAnswer, which
  // gives up by default.
  slew = std::make_unique<pointing::SlewExecution>(pointing::SlewParts{
      settings, position, reader, clock, log, axes, backlash, delayTimer,
      [this](pointing::FlipColour colour) {
        asked.push_back(colour);
        return flipAnswer;
      },
      [this](bool west) { storedSides.push_back(west); }, [this] { return park.Parking(); }});
  parking = std::make_unique<pointing::ParkExecution>(pointing::ParkParts{
      settings, clock, log, axes, backlash, *slew, park, parkTimer, store, reader});
  // What a stop on the host's thread does in the driver besides counting itself.
  axes.onRevoke = [this] {
    backlash.Drop();
    slew->DropDelayed();
    parking->Stop();
  };
}

// The hour angle is subtracted from the local sidereal angle at the fake clock's time and
// longitude, and the result is then normalized.
double SlewFixture::RaAt(double hourAngle) const {
  double ra = position::SiderealAngleNow(clock, settings.Longitude) - hourAngle;
  position::NormalizeAngle(ra);
  return ra;
}

// Only Alpha and Delta change, and the record's other fields are kept as the tracker holds them.
void SlewFixture::PointAt(double hourAngle, double declination) {
  position::PositionRecord record = position.Position();
  record.Alpha = RaAt(hourAngle);
  record.Delta = declination;
  position.SetPosition(record);
}

std::vector<std::string> SlewFixture::LogTexts() const {
  return test::LogTexts(log);
}

}  // namespace zelt::test
