// AddPoints and its marks, shot-down events, cartridges and the kill chain.
#include "world/scoring/points.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/pickers.h"
#include "world/behaviour/state.h"
#include "world/behaviour/step.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/play/access.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

// Turns payments into score, cheering, HUD updates and popups, and hands out kills, cartridges and
// chain steps. AddPoints is where a payment reaches the score; a value above kPointMark is a minus
// in disguise, which is how the kill chain charges its price. The lock, multiplier and chain step
// live in BehaviourValues.Round and the cheer meter in Timer, so resets must cover those as well
// as Points. Deaths are not applied here but queued as events, while marked elements go on
// ChainList.
const std::int32_t ChainStepPoints[kChainStepCount] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 0};
PointValues Points;

namespace scoring {

namespace {

// Saturates instead of wrapping, so a huge product or sum ends at the 32-bit limit with its sign
// kept.
std::int32_t Clamp32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int32_t LocalSlot() { return play::GetPlayerSlot(PlayState.LocalPlayerId); }

// Carried objects and those with a nonzero Period are left out of KillCount; an element without an
// object definition counts.
bool CountsAsKill(const Element& e) {
  const LevelObjectDef* o = play::ObjectOf(e);
  return !o || (!o->Carried && o->Period == 0);
}

// Outside the against-the-clock mode this does nothing at all, so neither the alarm nor the voice
// is touched.
void AddRoundSeconds(std::int32_t seconds) {
  if (PlayState.GameMode != kGameModeAgainstClock) return;
  PlayState.RoundSeconds += seconds;
  StopAlarmLoop();
  (void)PlayVoice(SharedResources.CartridgeVoice, SoundSettings.SoundVolume, 127, 0);
}

}  // namespace

bool AppendChainList(std::int32_t slot, std::int32_t value) {
  if (Points.Round.ChainList.count < 0) Points.Round.ChainList.count = 0;
  if (Points.Round.ChainList.count >= kChainListCapacity) return false;
  Points.Round.ChainList.slots[Points.Round.ChainList.count] = static_cast<std::int16_t>(slot);
  Points.Round.ChainList.values[Points.Round.ChainList.count] = static_cast<std::int16_t>(value);
  ++Points.Round.ChainList.count;
  return true;
}

void AddPoints(std::int32_t value, std::int32_t x, std::int32_t y) {
  // These values return before the cheer meter too, so a locked round neither scores nor cheers.
  if (value == 0 || value == 102 || BehaviourValues.Round.PointsLocked) return;
  if (value > 0) value = level::NormalizePoints(value);
  if (value > kPointMark) {
    // Every whole mark taken off means minus; done in one step for large values.
    value -= ((value - 1) / kPointMark) * kPointMark;
    value = -value;
  }
  std::int64_t v = value;
  if (BehaviourValues.Round.MultiplierActive) v *= Points.Round.ScoreMultiplier;
  value = Clamp32(v);

  // The cheer uses the product before it is clamped: 20 points at multiplier 2 add 400. A minus
  // lowers the meter by the same rule.
  const std::int32_t cheer = Clamp32(static_cast<std::int64_t>(Timer.CheerMeter.load()) + 10 * v);
  Timer.CheerMeter = cheer;
  if (cheer >= Points.CheerThreshold) {
    play::SetFrankState(os::Rand() % 3 == 0 ? 8 : 7);
    Timer.CheerMeter = 0;
  }
  if (value >= kCheerOnly) return;

  const std::int64_t s = static_cast<std::int64_t>(Points.Score) + value;
  // The score stops at 0, but the HUD and the popup still get the full change: a score of 30
  // charged 50 becomes 0 and shows -50.
  Points.Score = s < 0 ? 0 : Clamp32(s);
  const PlayHooks& h = play::GetPlayHooks();
  h.setHudScore(Points.Score, value, 0);
  h.updateHudPanel(0);
  h.spawnScorePopup(x, y - 20, value, 0);
}

// Must mirror the early exits and cap of AddPoints, since allowances are built on it. A value that
// normalises to 500 gives 1500; one that normalises to 5000 would give 15000 and is cut to 9900.
std::int64_t MostPaid(std::int32_t value) {
  if (value <= 0 || value > kPointMark || value == 102) return 0;  // nothing, or a marked minus
  // A product of 9,901 or more counts for the cheer alone.
  return std::min<std::int64_t>(kCheerOnly - 1, std::int64_t(level::NormalizePoints(value)) * kMultiplierCap);
}

void AddRulePoints(std::int32_t value, std::int32_t x, std::int32_t y, std::int64_t allowed) {
  // Nothing is counted while points are locked, because AddPoints then pays nothing either.
  if (!BehaviourValues.Round.PointsLocked) Points.RulePaid += allowed < 0 ? MostPaid(value) : allowed;
  AddPoints(value, x, y);
}

void QueueShotDown(std::int32_t slot) {
  const Element* e = play::ElementAt(slot);
  if (!e) return;
  std::int32_t anim = behaviour::PickTypeAnimation6(
      slot, e->CreatedFlying == 1 ? kDedUnfeather | kDedUnfeather0
                                  : kDedRandomBit | kDedNormal | kDedConst | kDedConst0 | kDedNormal0);
  // A negative pick becomes 0 so that it cannot disturb the slot packed above it: animation 3 shot
  // by slot 2 is sent as 3 + 512 = 515.
  if (anim < 0) anim = 0;
  (void)play::QueueEvent(kEventAction, slot, kActionFallDown, anim + 256 * LocalSlot());
  if (CountsAsKill(*e)) ++Points.Round.KillCount;
}

void CollectCartridge(std::int32_t slot, std::int32_t player) {
  const Element* e = play::ElementAt(slot);
  if (!e) return;
  // Only a single-player game or the host queues the state change, while the reward below goes
  // only to the machine whose own slot is the collecting player.
  if (WorldOptions.SinglePlayer || PlayState.IsNetHost)
    (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, kNoValue);
  const LevelObjectDef* o = play::ObjectOf(*e);
  const std::int32_t c = o ? o->Cartridge : -1;
  if (c < 0 || player != LocalSlot()) return;

  if (c >= kCartridgeClipFirst && c <= kCartridgeClipLast) {
    shooting::AddWeaponClip(c);
    // A clip value of 2..6 is also the weapon number, so a player holding weapon 1 is switched to
    // the weapon just filled.
    if (PlayState.CurrentWeapon == 1) shooting::RequestWeaponSwitch(c);
    return;
  }
  switch (c) {
    case 7: AddRoundSeconds(15); return;
    case 8: AddRoundSeconds(30); return;
    case 9: AddRoundSeconds(45); return;
    case 40: AddRoundSeconds(5); return;
    case 41: AddRoundSeconds(10); return;
    case 42: AddRoundSeconds(20); return;
    default: break;
  }
  std::int32_t w, level;
  if (shooting::ClipCartridgeUpgrade(c, &w, &level)) {
    shooting::UpgradeWeaponClip(w, level);
  } else if (c >= 30 && c <= 39) {
    // Two values per weapon, one for each level: 30 is weapon 2 level 1, 35 is weapon 4 level 2
    // and 39 is weapon 6 level 2.
    shooting::UpgradeWeaponSplash(2 + (c - 30) / 2, 1 + (c - 30) % 2);
  } else if (c >= kCartridgeWeaponFirst && c <= kCartridgeWeaponLast) {
    // Weapon cartridges become single bits: 60 gives bit 1 and 64 gives bit 5.
    shooting::GiveWeapon(1u << (c - 59));
  }
}

void CollectLinkedCartridge(std::int32_t slot, std::int32_t player) {
  const Element* e = play::ElementAt(slot);
  if (!e || e->CarrierIndex < 0) return;
  // The choices lie three slots apart: CarrierIndex 40 with CarryChoice 2 collects slot 46.
  CollectCartridge(e->CarrierIndex + 3 * e->CarryChoice, player);
}

std::int32_t TakeChainStepPoints() {
  if (BehaviourValues.Round.ChainStep < 0) BehaviourValues.Round.ChainStep = 0;
  if (BehaviourValues.Round.ChainStep > 10) BehaviourValues.Round.ChainStep = 10;
  const std::int32_t price = ChainStepPoints[BehaviourValues.Round.ChainStep];
  // The total is charged with the multiplier, but the returned price is not, because AddPoints
  // multiplies it itself. At step 3 with multiplier 2 the price is 40, the total drops by 80 and
  // 40 + kPointMark is returned. The step is left for the caller to advance.
  Points.Round.ChainPointsTotal -= price * (BehaviourValues.Round.MultiplierActive ? Points.Round.ScoreMultiplier : 1);
  return price + kPointMark;
}

bool MarkChainTarget() {
  const bool phase = PlayState.Level10Phase != 0 || PlayState.Level11Phase != 0;
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element* e = play::ElementAt(i);
    // Apart from the Destroyable test, this is the condition by which CheckWaveCleared finds an
    // element still standing; keep the two in step.
    if (!e || !e->MustBeKill || !e->Active || !e->Destroyable || (e->ObjUp && !phase)) continue;
    if (!AppendChainList(i, 1)) return false;
    e->ChainMarked = 1;
    return true;
  }
  return false;
}

namespace {
// A flyer whose TAKE entry has no kill left to count is no target of the wave:
// bringing it down would cost a step and leave the wave as it was.
bool CountsForTheWave(const Element& e) {
  if (!LevelObjects.CurrentTakeSet || !LevelObjects.CurrentTakeCount) return false;
  // Only the upper bound is tested, so TakeIndex must already be known to be 0 or more, as
  // KillChainTarget checks first.
  if (e.TakeIndex >= std::min(*LevelObjects.CurrentTakeCount, kTakeEntryCount)) return false;
  return LevelObjects.CurrentTakeSet[e.TakeIndex].Remaining > 0;
}
}  // namespace

bool KillChainTarget() {
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element* e = play::ElementAt(i);
    if (!e || e->CreatedFlying != 1 || e->TakeIndex < 0 || e->Action == kActionFallDown || !e->Destroyable ||
        e->KillerFlag || e->Power < 1 || e->Hidden || !CountsForTheWave(*e))
      continue;
    std::int32_t x, y;
    play::SpriteScreenPos(*e, &x, &y);
    // Paid before ChainStep rises, so this kill costs the current step's price and the next one
    // the dearer.
    AddPoints(TakeChainStepPoints(), x, y);
    ++BehaviourValues.Round.ChainStep;
    // Zero power keeps the search from picking this flyer again before its queued fall is handled.
    e->Power = 0;
    QueueShotDown(i);
    e->ChainMarked = 1;
    return true;
  }
  return false;
}

// A coin toss decides which kind of target is tried first; the other is the fallback, so the step
// is lost only when neither is found.
void StepChain() {
  if (os::Rand() & 1) {
    if (!MarkChainTarget()) KillChainTarget();
  } else {
    if (!KillChainTarget()) MarkChainTarget();
  }
}

void ResetRoundPoints() {
  // This takes PointsRound's own defaults, so TargetsLeft becomes 110, not the 0 it has before the
  // first round.
  Points.Round = {};
  Timer.CheerMeter = 0;
}

void RenewPoints() {
  ResetRoundPoints();
  BehaviourValues.Round.ChainStep = 0;
  BehaviourValues.Round.PointsLocked = 0;
  BehaviourValues.Round.MultiplierActive = 0;
  // Comes after ResetRoundPoints and replaces its Round, which puts TargetsLeft back to 0 and
  // clears the score and RulePaid.
  Points = PointValues{};
}

}  // namespace scoring
