// The mascot's states, walk timer and power meter.
#include "world/play/mascot.h"

#include <cstdint>

#include "platform/trace.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/state.h"
#include "world/play/access.h"
#include "world/play/hooks.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/shared_resources.h"

MascotValues Mascot;

namespace {

constexpr std::int32_t kWalkLeft = 3, kWalkRight = 4;
constexpr std::int32_t kWalkTicks = 3;
constexpr std::int32_t kMeterTop = kFrankMeterFrames - 1;

// Per state: the animation, and the FRANKnn voice (index into FrankVoices, -1 none).
constexpr std::int16_t kAnimation[12] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10};
constexpr std::int8_t kVoice[12] = {-1, 0, 1, -1, -1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

void SetFrankState(std::int32_t state) {
  if (FrankState == kFrankCollapse || state < 0 || state > kFrankCollapse) return;
  Element* e = ElementAt(FrankActor);
  if (!e) return;
  if (state == kWalkLeft || state == kWalkRight) {
    FrankWalkTimer = kWalkTicks;
    const bool turn =
        (state == kWalkLeft && FrankState == kWalkRight) || (state == kWalkRight && FrankState == kWalkLeft);
    if (e->FlyFrame != 0 && !turn) return;
  }
  if (e->FlyFrame == 0) FrankState = 0;
  if (FrankState == state) return;
  FrankState = state;
  e->FlyFrame = kAnimation[state];
  e->InsFrame = 0;
  if (kVoice[state] >= 0) PlayVoice(FrankVoices[kVoice[state]], SoundSettings.SoundVolume, 127, 0);
  if (state == kFrankCollapse) GetPlayHooks().relayout_hud(1);
}

void StopFrankWalk() {
  if (FrankWalkTimer == 0 && (FrankState == kWalkLeft || FrankState == kWalkRight)) SetFrankState(0);
}

void UpdateFrankMeter(std::int32_t power) {
  Element* meter = ElementAt(FrankMeterActor);
  if (!meter || FrankPowerFull <= 0) return;
  const std::int64_t full = FrankPowerFull;
  const std::int64_t t = ((full - power) * 90 / full) / 10;
  std::int32_t m = meter->InsFrame;
  if (t > m / 10) {
    ++m;
    if (m >= kMeterTop) {
      m = kMeterTop;
      meter->InsFrame = static_cast<std::int16_t>(m);
      SetFrankState(kFrankCollapse);
      FrankExhausted = 1;
      RoundOver = 1;
      return;
    }
  } else if (t < (m - 1) / 10 + 1) {
    m = m > 0 ? m - 1 : 0;
  }
  meter->InsFrame = static_cast<std::int16_t>(m);
}

void SettleFrankMeter() {
  for (int i = 0; i < 200; ++i) UpdateFrankMeter(FrankPower);
}

bool SetFrankPowerFull(std::int32_t value) {
  if (value <= 0) {
    DebugTrace("FRANKPOWER %d refused: the meter divides by it", value);
    return false;
  }
  FrankPowerFull = value;
  return true;
}

void ResetMascot() { Mascot = MascotValues{}; }
