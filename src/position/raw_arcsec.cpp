/*
 * Converts worm phase counter readings into accumulated right-ascension arc seconds. Reset seeds
 * the total from the current phase. Advance adds the forward motion since the last reading. Both
 * record the phase so the next advance measures from it.
 */
#include "position/raw_arcsec.h"

#include "common/numbers.h"

namespace zelt::position {
namespace {

constexpr double kWormUnits = 25600;

double WormTurnArcsec(int32_t resolAlpha) {
  return 9216000.0 / resolAlpha * 3600;
}

}  // namespace

void ResetRawAlphaArcsec(RawAlphaArcsec& raw, int32_t pecIndex, int32_t resolAlpha) {
  raw.LastRawPecIndex = pecIndex;
  raw.RawAlphaArcsec =
      resolAlpha > 0 ? Frac(pecIndex / kWormUnits) * WormTurnArcsec(resolAlpha) : 0.0;
}

double AdvanceRawAlphaArcsec(RawAlphaArcsec& raw, int32_t pecIndex, int32_t resolAlpha) {
  const int32_t a = raw.LastRawPecIndex;
  int32_t b = pecIndex;
  // Assumes the counter only moves forward, so a smaller reading means it wrapped: last 25000 and
  // now 600 give b = 26200, a difference of 1200 units.
  if (b < a) b += static_cast<int32_t>(kWormUnits);
  if (resolAlpha > 0) {
    raw.RawAlphaArcsec += Frac((b - a) / kWormUnits) * WormTurnArcsec(resolAlpha);
  }
  raw.LastRawPecIndex = pecIndex;
  return raw.RawAlphaArcsec;
}

}  // namespace zelt::position
