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

// Drives the mascot's animation and voice through SetFrankState, and his meter from the remaining
// power. UpdateFrankMeter moves the picture one frame per call; on the last frame it makes him
// collapse and ends the round. Walking lasts only while requests keep renewing FrankWalkTimer, and
// StopFrankWalk ends it once the timer is 0.
MascotValues Mascot;

namespace play {

namespace {

constexpr std::int32_t kWalkLeft = 3, kWalkRight = 4;
constexpr std::int32_t kWalkTicks = 3;
constexpr std::int32_t kMeterTop = kFrankMeterFrames - 1;

// Per state: the animation, and the FRANKnn voice (index into FrankVoices, -1 none).
constexpr std::int16_t kAnimation[12] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10};
constexpr std::int8_t kVoice[12] = {-1, 0, 1, -1, -1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

void SetFrankState(std::int32_t state) {
  // Collapse is final: no other state replaces it until Mascot.Round is reset.
  if (Mascot.Round.FrankState == kFrankCollapse || state < 0 || state > kFrankCollapse) return;
  Element* e = ElementAt(Mascot.Round.FrankActor);
  if (!e) return;
  if (state == kWalkLeft || state == kWalkRight) {
    // Renewed even when the request changes nothing below, so a repeated walk request keeps him
    // walking. A walk never cuts into another running animation, except to turn round.
    Mascot.FrankWalkTimer = kWalkTicks;
    const bool turn = (state == kWalkLeft && Mascot.Round.FrankState == kWalkRight) ||
                      (state == kWalkRight && Mascot.Round.FrankState == kWalkLeft);
    if (e->FlyFrame != 0 && !turn) return;
  }
  // Animation 0 means the last one is over, so the recorded state is stale; clearing it lets the
  // same state be requested twice in a row.
  if (e->FlyFrame == 0) Mascot.Round.FrankState = 0;
  if (Mascot.Round.FrankState == state) return;
  Mascot.Round.FrankState = state;
  e->FlyFrame = kAnimation[state];
  e->InsFrame = 0;
  if (kVoice[state] >= 0)
    (void)PlayVoice(SharedResources.FrankVoices[kVoice[state]], SoundSettings.SoundVolume, 127, 0);
  if (state == kFrankCollapse) GetPlayHooks().relayoutHud(1);
}

void StopFrankWalk() {
  if (Mascot.FrankWalkTimer == 0 && (Mascot.Round.FrankState == kWalkLeft || Mascot.Round.FrankState == kWalkRight))
    SetFrankState(0);
}

void UpdateFrankMeter(std::int32_t power) {
  Element* meter = ElementAt(Mascot.Round.FrankMeterActor);
  if (!meter || Mascot.FrankPowerFull <= 0) return;
  const std::int64_t full = Mascot.FrankPowerFull;
  // The lost power as a step of ten frames; the meter rests at ten times t. With full 100 and
  // power 45, 55 * 90 / 100 is 49, t is 4 and the frame settles at 40. The last frame needs t of
  // 9, so power must be 0 or less.
  const std::int64_t t = ((full - power) * 90 / full) / 10;
  std::int32_t m = meter->InsFrame;
  if (t > m / 10) {
    ++m;
    if (m >= kMeterTop) {
      m = kMeterTop;
      meter->InsFrame = static_cast<std::int16_t>(m);
      SetFrankState(kFrankCollapse);
      Mascot.FrankExhausted = 1;
      PlayState.Round.RoundOver = 1;
      return;
    }
  } else if (t < (m - 1) / 10 + 1) {
    m = m > 0 ? m - 1 : 0;
  }
  meter->InsFrame = static_cast<std::int16_t>(m);
}

void SettleFrankMeter() {
  // 200 calls outlast the 90 frames of the whole scale, so the meter comes to rest from any frame;
  // with no power left this also triggers the collapse.
  for (int i = 0; i < 200; ++i) UpdateFrankMeter(BehaviourValues.FrankPower);
}

bool SetFrankPowerFull(std::int32_t value) {
  if (value <= 0) {
    DebugTrace("FRANKPOWER %d refused: the meter divides by it", value);
    return false;
  }
  Mascot.FrankPowerFull = value;
  return true;
}

// A FrankPowerFull set earlier is lost too and returns to 100.
void RenewMascot() { Mascot = MascotValues{}; }

}  // namespace play
