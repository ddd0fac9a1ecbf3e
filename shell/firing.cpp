// Firing by each weapon's pattern, the shot walked front to back, and a hit resolved into events and points.
#include "shell/firing.h"

#include <algorithm>

#include "os/rand.h"
#include "platform/input.h"
#include "shell/controls.h"
#include "shell/game_state.h"
#include "shell/timer_tick.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/weapon_board.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/pickers.h"
#include "world/behaviour/state.h"
#include "world/behaviour/step.h"
#include "world/drawing/camera.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/access.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

ShotState Shot;

namespace shell {

namespace {

// The death and avoid draws, each at random among the recipes that qualify: the second frame set's deaths and the
// shotgun's deaths and avoids among the kinds of their mask, a burn's and any other shot's among the kinds outside it.
constexpr std::uint32_t kUnfeatherKinds = kDedRandomBit | kDedUnfeather | kDedUnfeather0;
constexpr std::uint32_t kBurnSkippedKinds = kDedRandomBit | kDedAngel | kDedUnfeather | kDedGlass | kDedUnfeather0;
constexpr std::uint32_t kShotgunKinds = kDedRandomBit | kDedUnfeather | kDedShaken | kDedUnfeather0 | kDedShaken0;
constexpr std::uint32_t kShotSkippedKinds =
    kDedRandomBit | kDedUnfeather | kDedGlass | kDedShaken | kDedUnfeather0 | kDedShaken0;
constexpr std::uint32_t kUnfeatherAvoidKind = kAvoRandomBit | kAvoUnfeather;

constexpr std::int16_t kFireRows[kWeaponRows][kFireRowSize] = {
    {0}, {0}, {10}, {5}, {16, 0, 30, 0, -30, 0, 30, 0, -30, 0, 0}, {10, 0, -20, 20, 0, 0, 25, -20, -20, 0, 0}, {30},
};
constexpr std::int32_t kNoCredit = -12345;
constexpr std::int32_t kPistol = 1, kShotgun = 2, kSmg = 3, kMinigun = 4, kLaser = 5, kFlamer = 6;

struct State {
  ShotTestHooks tests{};
};
State g;

std::int32_t Weapon() {
  return PlayState.CurrentWeapon >= 1 && PlayState.CurrentWeapon <= 6 ? PlayState.CurrentWeapon : kPistol;
}
std::int32_t Interval() { return WeaponFireRow(Weapon())[0]; }

// rand() mod splash - splash / 2 on each axis; a splash of 0 or less spreads nothing.
void RandomSpread() {
  const std::int32_t s = WeaponSplash[Weapon()];
  if (s <= 0) {
    Shot.SpreadX = Shot.SpreadY = 0;
    return;
  }
  Shot.SpreadX = static_cast<std::int32_t>(os::Rand() % s) - WeaponSplashHalf[Weapon()];
  Shot.SpreadY = static_cast<std::int32_t>(os::Rand() % s) - WeaponSplashHalf[Weapon()];
}
void WideSpread(std::int32_t range) {
  Shot.SpreadX = static_cast<std::int32_t>(os::Rand() % (2 * range)) - range;
  Shot.SpreadY = static_cast<std::int32_t>(os::Rand() % (2 * range)) - range;
}
void BurstSpread(std::int32_t steps) {
  const std::int16_t* row = WeaponFireRow(Weapon());
  Shot.SpreadX = row[1 + Shot.BurstStep];
  Shot.SpreadY = row[6 + Shot.BurstStep];
  if (Shot.BurstStep < steps) ++Shot.BurstStep;
}
void ClearHits() { std::fill(std::begin(Shot.HitThisShot), std::end(Shot.HitThisShot), 0); }

std::int32_t Level(std::int32_t num, std::int32_t den) { return SoundSettings.SoundVolume * num / den; }

void StopLoopSound() {
  if (Shot.WeaponLoopPlaying) ui::StopWeaponLoopSound(Weapon());
}

void PlayFireSound() {
  const WeaponSounds& s = WeaponSoundSet[Weapon()];
  switch (Weapon()) {
    case kPistol: (void)PlayVoice(s.shot, Level(1, 2), 127, 0); break;
    case kShotgun:
    case kLaser:
      (void)PlayVoice(s.shot, Level(2, 3), 127, 0);
      if (Weapon() == kLaser) BehaviourValues.LaserSightPhase = 7;
      break;
    case kSmg:
      if (!Shot.WeaponLoopPlaying) (void)PlayVoice(s.shot, Level(2, 3), 127, 0);
      Shot.WeaponLoopPlaying = 1;
      break;
    case kMinigun:
      if (!Shot.WeaponLoopPlaying) {
        const std::int32_t div = std::max(1, 8 - WeaponSplash[kMinigun]);
        (void)PlayVoice(s.shot, SoundSettings.SoundVolume, 127, 704000 / div);
      }
      Shot.WeaponLoopPlaying = 1;
      break;
    default: (void)PlayVoice(s.shot, SoundSettings.SoundVolume, 127, 0); break;
  }
}

// The weapon's pattern of rounds and spread for this pass.
void SpendAndSpread(bool realShot) {
  switch (Weapon()) {
    case kPistol:
      ui::FireRound();
      RandomSpread();
      break;
    case kShotgun:
      if (realShot) {
        ui::FireRound();
        ClearHits();
        Shot.SpreadX = Shot.SpreadY = 0;
      } else {
        RandomSpread();
      }
      break;
    case kSmg:
    case kMinigun:
      if (realShot) {
        if (Shot.AltShotCounter % 2 == 0) ui::FireRound();
        ++Shot.AltShotCounter;
        const std::uint64_t back =
            Weapon() == kSmg ? 6 : static_cast<std::uint64_t>(std::max(0, WeaponSplash[kMinigun]));
        Shot.LoopShotDeadline = PlayState.LogicTick > back ? PlayState.LogicTick - back : 0;
        ClearHits();
        Shot.BurstStep = 0;
        if (Weapon() == kSmg)
          Shot.SpreadX = Shot.SpreadY = 0;
        else
          WideSpread(5);
      } else if (Weapon() == kSmg) {
        RandomSpread();
      } else if (Shot.BurstStep <= 3) {
        BurstSpread(4);
      } else {
        WideSpread(50);
      }
      break;
    case kLaser:
      if (realShot) {
        ui::FireRound();
        ClearHits();
        Shot.BurstStep = 0;
        Shot.SpreadX = Shot.SpreadY = 0;
      }
      if (Shot.BurstStep <= 2)
        BurstSpread(3);
      else
        RandomSpread();
      break;
    default:
      if (realShot) {
        ui::FireRound();
        ClearHits();
        Shot.SpreadX = Shot.SpreadY = 0;
      } else {
        WideSpread(50);
      }
      break;
  }
}

std::int32_t TestElements(std::int32_t x, std::int32_t y, std::int32_t nearDepth, std::int32_t farDepth,
                          std::int32_t* side) {
  if (!g.tests.hitTestElements) return -1;
  std::int32_t cx = 0, cy = 0;
  float strength = 0.0f;
  const std::int32_t slot = g.tests.hitTestElements(x, y, nearDepth, farDepth, &cx, &cy, &strength, side);
  if (slot >= 0) Shot.HitStrength = strength;
  return slot;
}

// The walk from the front-most layer back; an element found is resolved.
void WalkShot() {
  const std::int32_t x = Shot.AimX + Shot.SpreadX, y = Shot.AimY + Shot.SpreadY;
  const std::int32_t layers = std::clamp(Layers.LayerCount, 0, kLayerCount);
  std::int32_t side = 0;
  std::int32_t slot = TestElements(x, y, 1, layers > 0 ? LayerTable[layers - 1].Depth : 100, &side);
  for (std::int32_t L = layers - 1; slot < 0 && L >= 0; --L) {
    const Layer& layer = LayerTable[L];
    if (layer.ShotState == 0) {
      if (g.tests.fireAtScenery && g.tests.fireAtScenery(x, y, L)) return;
      if (layer.CollisionKind != kLayerNoCollision && g.tests.hitSceneryPixel &&
          g.tests.hitSceneryPixel(x, y, L, 0) == 1) {
        if (layer.CollisionKind == 1 && !PlayState.MenuOverlay) {
          (void)play::QueueEvent(kEventChangeState, L, kStateHitLayer, kLayerFallStart);
          scoring::AddPoints(30, Shot.AimX, Shot.AimY);
          ++Shot.Round.HitCount;
        }
        if (Weapon() != kShotgun && Weapon() != kLaser) return;
      }
    }
    if (L >= 1 && layer.Depth != LayerTable[L - 1].Depth)
      slot = TestElements(x, y, layer.Depth + 1, LayerTable[L - 1].Depth, &side);
  }
  if (slot >= 0) ResolveElementHit(slot, side);
}

// A press aims where it was made, at the frame it was made over; the passes after it follow the cross-hair.
void AimShot(bool press) {
  const PointerPress* p = press ? UnreadFirePress() : nullptr;
  Shot.AimX = p ? p->x : InputLayer.MouseX;
  Shot.AimY = p ? p->y : InputLayer.MouseY;
  if (p)
    shooting::TestFrame(p->frame);
  else
    shooting::TestLiveFrame();
}

void PayAt(std::int32_t points) { scoring::AddPoints(points, Shot.PopupX, Shot.PopupY); }

// A random sound of one of the actor's lists, placed by the sprite's screen x; false when the list is empty.
bool PlayRandomListSound(const Element& e, const ActorDef& a, int list, bool randomFrequency) {
  const ActorSoundList& sounds = a.sounds[list];
  const int count = std::min<int>(sounds.count, kActorSoundEntries);
  if (count <= 0) return false;
  const int i = static_cast<int>(os::Rand() % count);
  std::int32_t volume = 0, pan = 127;
  ComputePanVolume(a.soundParams[list].param1[i], behaviour::Hooks().spriteView(e.SpriteObjectSlot).screenX,
                   a.soundParams[list].param2[i], &volume, &pan);
  const std::int32_t frequency = randomFrequency ? 20000 + static_cast<std::int32_t>(os::Rand() % 4000) : 0;
  (void)PlayVoice(sounds.ids[i], volume, pan, frequency);
  return true;
}

void ShotSound(const Element& e, const ActorDef* a, bool randomFrequency = false) {
  if (!a || Weapon() == kLaser || Weapon() == kFlamer) return;
  PlayRandomListSound(e, *a, kSoundListSht, randomFrequency);
}

Element* LinkedElement(std::int32_t slot) {
  return slot >= 0 && slot < Elements.ElementCount && slot < kElementCount ? &ElementTable[slot] : nullptr;
}

// STAY: a prop that takes Loops shots and then downs its linked element; RNDDESTROYABLE n lets
// only one shot in n count (n of 1 or less: every shot).
void HitStay(std::int32_t slot, const Element& e, const ActorDef* a) {
  if (e.RndDestroyable > 1 && os::Rand() % e.RndDestroyable != 0) return;
  if (const Element* linked = LinkedElement(e.JoinedEndObject)) {
    if (e.Loops < 1) {
      if (linked->Power > 0) {
        (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, PlayState.LocalPlayerId);
        PayAt(linked->InitialPower);
        ++Shot.Round.HitCount;
      }
    } else {
      (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, PlayState.LocalPlayerId);
      const SpriteView v = behaviour::Hooks().spriteView(e.SpriteObjectSlot);
      scoring::AddPoints(e.InitialPower, v.screenX, v.screenY);
      ++Shot.Round.HitCount;
    }
  }
  ShotSound(e, a);
}

// BY_SHOOT_SPEEDUP_DEC: every hit speeds it up; the first hit past the object's top speed pays.
void HitSpeedupDec(std::int32_t slot, Element& e, const ActorDef* a, const LevelObjectDef* o) {
  (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, o && o->SpeedUpA != kNotGiven ? o->SpeedUpA : 0);
  if (o && e.Speed > o->SpeedUpB - 10 && e.DropStep == 0) {
    scoring::AddPoints(e.InitialPower, Shot.AimX, Shot.AimY);
    e.DropStep = 1;
    if (a) PlayRandomListSound(e, *a, kSoundListHit, false);
  }
  ShotSound(e, a, true);
}

std::int32_t DeathParam(std::int32_t recipe) {
  return std::max(0, recipe) + 256 * play::GetPlayerSlot(PlayState.LocalPlayerId);
}

// A recipe that speeds up on hits steps faster for every element of its actor.
void SpeedUpRecipe(ActorDef& a, int r) {
  if (a.insShootSpeedUp[r] == 0) return;
  // Above 1000 the value carries its own mark and stays marked.
  const std::int16_t floor = a.insSpeed[r] > 1000 ? 1001 : 1;
  a.insSpeed[r] = static_cast<std::int16_t>(std::max<std::int32_t>(floor, a.insSpeed[r] - 10));
}

void PlayRecipeHitSound(const Element& e, const ActorDef& a, int r) {
  if (a.insHitSound[r] < 0) return;
  std::int32_t volume = 0, pan = 127;
  ComputePanVolume(a.insHitSoundParam1[r], behaviour::Hooks().spriteView(e.SpriteObjectSlot).screenX,
                   a.insHitSoundParam2[r], &volume, &pan);
  (void)PlayVoice(a.insHitSound[r], volume, pan, 0);
}

// BY_SHOOT_ONE: a hit within the recipe's SHOOT_LIMIT kills.
void HitShootOne(std::int32_t slot, Element& e, ActorDef* a, const LevelObjectDef* o) {
  e.OwnerPlayer = static_cast<std::int16_t>(PlayState.LocalPlayerId);
  if (e.Power <= 0 || !a) return;
  // The recipe it shows (its Anim), which a hit moves on to a spent one.
  const int r = std::clamp<int>(e.FlyFrame, 0, kInsRecipeSlots - 1);
  if (e.HitsReceived + 1 > a->insShootLimit[r]) {
    // The shotgun still shakes an energy prop into its recipe 5.
    const bool energyKind = o && (o->EnergyKind == 1 || o->EnergyKind == 2 || o->EnergyKind == 4);
    if (Weapon() == kShotgun && energyKind && e.FlyFrame != 7 && e.FlyFrame != 8 && e.Energy > 0) {
      e.FlyFrame = 5;
      e.InsFrame = 0;
    }
    PlayRecipeHitSound(e, *a, r);
    return;
  }
  SpeedUpRecipe(*a, r);
  // FLAG 4 and 8 take no stop: one that always runs comes down by its own shot jump, and a stop would
  // restart its recipe.
  if (!(e.LayerBits & (4 | 8)))
    (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, PlayState.LocalPlayerId);
  if (WorldOptions.SinglePlayer) level::CountLevelKill(slot);
  if (e.LayerBits & 1) {
    BehaviourValues.FrankPower = std::min(BehaviourValues.FrankPower + e.InitialPower, Mascot.FrankPowerFull);
    play::SetFrankState(os::Rand() % 2 ? 7 : 6);
  } else if (!o || o->GivesPoints) {
    // 102 is a value of its own, which the points leave unpaid.
    const std::int32_t points = e.InitialPower == 102 ? 102 : level::NormalizePoints(e.InitialPower);
    PayAt(e.ChainMarked ? scoring::TakeChainStepPoints() : points);
    ++Shot.Round.HitCount;
  }
  ShotSound(e, a);
  PlayRecipeHitSound(e, *a, r);
}

// How central the hit was, weighed by the level's accuracy and the weapon; a
// carried element passes the hit to its carrier.
void WeighHitStrength(Element& e) {
  if (e.RemoteRespawn >= 2) {
    Shot.HitStrength = 1.0f;
    return;
  }
  if (e.CarrierIndex < 0) {
    Shot.HitStrength *= LevelObjects.Params.Accuracy * (Weapon() == kShotgun ? 1.2f : 1.0f);
    if (Shot.HitStrength > 1.0f) {
      Shot.HitStrength = 1.0f;
      ++e.RemoteRespawn;
    }
  } else {
    (void)play::QueueEvent(kEventChangeState, e.CarrierIndex + 3 * e.CarryChoice, kStateShotDown, kNoCredit);
    Shot.HitStrength = 1.0f;
  }
}

void PayForKill(std::int32_t slot, const Element& e, const LevelObjectDef* o, bool front) {
  // A layout's element marks its cell; once its set is complete it pays no more.
  const bool pays = !e.InLayout || scoring::MarkLayoutHit(slot);
  // An element without POWER (-1) pays nothing here: its death recipe pays.
  if (pays && !(o && o->GivesPoints == 0) && e.InitialPower > 0) {
    std::int32_t points = e.InitialPower;
    if (front) points = std::clamp(e.InitialPower * e.Depth / 400 * 5, 5, std::max<std::int32_t>(5, e.InitialPower));
    scoring::AddPoints(points, Shot.AimX + Shot.SpreadX, Shot.AimY + Shot.SpreadY);
  }
}

// A chained kill keeps the chain going a little longer; any other one ends it.
void TimeChain(Element& e) {
  if (e.ChainMarked) {
    BehaviourValues.ChainTick = PlayState.LogicTick + 240;
    e.ChainMarked = 0;
  } else {
    BehaviourValues.ChainTick = PlayState.LogicTick + 600;
    BehaviourValues.Round.ChainStep = 0;
  }
}

// The death by weapon: burned, a fall, or the actor's own death animation.
void QueueDeath(std::int32_t slot, Element& e, const ActorDef* a, bool toward) {
  if (Weapon() == kLaser || Weapon() == kFlamer) {
    const int A = e.AltState ? behaviour::PickTypeAnimation6(slot, kUnfeatherKinds)
                             : behaviour::PickTypeAnimation5(slot, kBurnSkippedKinds);
    (void)play::QueueEvent(kEventAction, slot, kActionBurned, DeathParam(A));
  } else if (e.AltState && !toward) {
    (void)play::QueueEvent(kEventAction, slot, kActionFallDown,
                           DeathParam(behaviour::PickTypeAnimation6(slot, kUnfeatherKinds)));
  } else if (Weapon() == kShotgun) {
    (void)play::QueueEvent(kEventAction, slot, kActionFallDown,
                           DeathParam(behaviour::PickTypeAnimation6(slot, kShotgunKinds)));
  } else {
    const int A = a && a->dedCount > 0 ? behaviour::PickTypeAnimation5(slot, kShotSkippedKinds) : -1;
    if (A < 0) {
      e.Y = 10000.0f;
    } else if (a->dedKind[A] == kDedAngel) {
      (void)play::QueueEvent(kEventAction, slot, kActionAngel, e.Speed);
    } else {
      (void)play::QueueEvent(kEventAction, slot, kActionFallDown, DeathParam(A));
    }
  }
}

void KillFlyer(std::int32_t slot, Element& e, const ActorDef* a, const LevelObjectDef* o, bool front, bool toward) {
  if (WorldOptions.SinglePlayer)
    BehaviourValues.KillerTick =
        PlayState.LogicTick + static_cast<std::uint64_t>(std::max(0, LevelObjects.Params.KillerStart2)) * 120;
  Timer.KillRateCounter.fetch_add(1);
  PayForKill(slot, e, o, front);
  ++Shot.Round.HitCount;
  TimeChain(e);
  if (!o || (!o->Carried && o->Period == 0)) ++Points.Round.KillCount;
  QueueDeath(slot, e, a, toward);
}

// A survivor dodges, or now and then turns back.
void DodgeFlyer(std::int32_t slot, const Element& e, const ActorDef& a, bool front, bool toward) {
  if (front) {
    (void)play::QueueEvent(kEventAction, slot, kActionAvoid, toward ? 0 : 1);
  } else if (!e.InLayout && os::Rand() % 4 == 0) {
    if (a.turnCount > 0)
      (void)play::QueueEvent(kEventAction, slot, kActionEscapeBack, static_cast<std::int32_t>(os::Rand() % 3));
  } else if (a.avoCount > 0) {
    const int A = Weapon() == kShotgun ? behaviour::PickTypeAnimation4(slot, kUnfeatherAvoidKind)
                                       : behaviour::PickTypeAnimation3(slot, kUnfeatherAvoidKind);
    (void)play::QueueEvent(kEventAction, slot, kActionAvoid, std::max(0, A));
  }
}

// Every other ACTION: damage by how central the hit was, a death or an escape.
void HitFlyer(std::int32_t slot, Element& e, const ActorDef* a, const LevelObjectDef* o) {
  const bool front = a && a->flyMode == kFlyFront;
  const bool toward = e.Action == kActionFly && e.AltState == 0 && front;
  if (!toward) ++e.RemoteRespawn;
  if (e.RemoteRespawn >= 3) return;
  WeighHitStrength(e);
  if (!toward && e.Power > 0) {
    const std::int32_t damage = std::max(5, static_cast<std::int32_t>(e.InitialPower * Shot.HitStrength / 5.0f) * 5);
    e.Power = static_cast<std::int16_t>(e.Power - damage < 1 ? 0 : e.Power - damage);
  }
  if (e.Power <= 0) {
    KillFlyer(slot, e, a, o, front, toward);
    return;
  }
  ++Shot.Round.HitCount;
  if (a) DodgeFlyer(slot, e, *a, front, toward);
}

// EGG: a laid egg that is shot costs points.
void HitEgg(std::int32_t slot, const Element& e) {
  if (e.Power > 0 && e.Ballistic == 1 && e.Loops == 0) {
    (void)play::QueueEvent(kEventChangeState, slot, kStateEgg, kNoCredit);
    PayAt(drawing::EggPenalty(e.FrameHeight));
    ++Shot.Round.HitCount;
  }
}

void HitStayCycle(std::int32_t slot, Element& e) {
  if (e.Power > 0) {
    if (!(e.LayerBits & 4) && !(e.LayerBits & 8))
      (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, kNoCredit);
    PayAt(e.InitialPower);
    ++Shot.Round.HitCount;
    e.OwnerPlayer = static_cast<std::int16_t>(PlayState.LocalPlayerId);
  }
}

// The cycling props: a hit knocks them down, with the element they start from.
void HitCycle(std::int32_t slot, const Element& e) {
  if (e.Power > 0 && e.Ballistic == 0) {
    (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, 70);
    if (!(e.LayerBits & 4)) {
      PayAt(e.InitialPower);
      ++Shot.Round.HitCount;
      if (e.JoinedStartObject >= 0) (void)play::QueueEvent(kEventChangeState, e.JoinedStartObject, kStateShotDown, 70);
    }
  }
}

// The swinging props: pushed away from the side that was hit, until MaxN hits.
void HitSwing(std::int32_t slot, const Element& e, const LevelObjectDef* o, std::int32_t side) {
  if (e.Speed < 35) {
    const std::int32_t dir = side == 0 ? 70 : -70;
    const bool last = o && o->MaxN != kNotGiven && e.HitsReceived + 1 > o->MaxN;
    (void)play::QueueEvent(kEventChangeState, slot, kStateShotDown, last ? 71 : dir);
    PayAt(e.InitialPower);
    ++Shot.Round.HitCount;
    if (e.JoinedStartObject >= 0) (void)play::QueueEvent(kEventChangeState, e.JoinedStartObject, kStateShotDown, dir);
  }
}

ActorDef* ActorOf(const Element& e) {
  return e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefs.ActorDefCount ? &ActorDefTable[e.ActorDefIndex] : nullptr;
}

const LevelObjectDef* ObjectOf(const Element& e) {
  return e.ObjectIndex >= 0 && e.ObjectIndex < LevelObjects.LevelObjectCount
             ? &LevelObjects.LevelObjectDefs[e.ObjectIndex]
             : nullptr;
}

// A shot's points show at the cross-hair; a chain pass's at the element it brings down.
void SetPopupPosition(const Element& e) {
  Shot.PopupX = Shot.AimX;
  Shot.PopupY = Shot.AimY;
  if (!Shot.ChainShot) return;
  if (const SpriteObject* s = play::SpriteOf(e)) {
    Shot.PopupX = s->screenX + s->hotspotX;
    Shot.PopupY = s->screenY + s->hotspotY;
  }
}

// The hit state every hit element takes first: a chain shot, a burn or a plain shot.
void QueueHitState(std::int32_t slot, const Element& e, const ActorDef* a) {
  const int r = std::clamp<int>(e.FlyFrame, 0, kInsRecipeSlots - 1);
  if (Shot.ChainShot)
    (void)play::QueueEvent(kEventChangeState, slot + 10000, kStateShot, PlayState.LocalPlayerId);
  else if ((Weapon() == kLaser || Weapon() == kFlamer) && a && a->insShootLimit[r] != 0)
    (void)play::QueueEvent(kEventChangeState, slot, kStateBurnHit, PlayState.LocalPlayerId);
  else
    (void)play::QueueEvent(kEventChangeState, slot, kStateShot, PlayState.LocalPlayerId);
}

}  // namespace

void RenewShotState() {
  Shot = ShotState{};
  g = State{};
}

const std::int16_t* WeaponFireRow(std::int32_t weapon) { return kFireRows[weapon >= 1 && weapon <= 6 ? weapon : 0]; }

void SetShotTestHooks(const ShotTestHooks& hooks) { g.tests = hooks; }
const ShotTestHooks& GetShotTestHooks() { return g.tests; }

void ResolveElementHit(std::int32_t slot, std::int32_t side) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount || PlayState.MenuOverlay) return;
  Element& e = ElementTable[slot];
  if (!level::MatchOrAny(Weapon(), e.GunAllow)) return;
  if (Interval() != 0 && slot < kHitThisShotSize && ++Shot.HitThisShot[slot] >= 2) return;
  ActorDef* a = ActorOf(e);
  const LevelObjectDef* o = ObjectOf(e);
  QueueHitState(slot, e, a);
  SetPopupPosition(e);
  switch (e.Action) {
    case kActionByShootOne: HitShootOne(slot, e, a, o); break;
    case kActionEgg: HitEgg(slot, e); break;
    case kActionStayCycle: HitStayCycle(slot, e); break;
    case kActionByShootByStep:
    case kActionByShootOneCycle:
    case kActionByShootCycle: HitCycle(slot, e); break;
    case kActionByShootFewCycleDec:
    case kActionByShootDecGravity: HitSwing(slot, e, o, side); break;
    case kActionStay: HitStay(slot, e, a); break;
    case kActionByShootSpeedupDec: HitSpeedupDec(slot, e, a, o); break;
    case kActionFallDown:
    case kActionAngel:
    case kActionTurnBack: break;
    default: HitFlyer(slot, e, a, o); break;
  }
}

void RunShotStep() {
  const std::int32_t interval = Interval();
  Shot.AutoFireArmed = interval != 0 && Shot.AutoFireCountdown >= 1;
  const bool chainQueued = Points.Round.ChainList.count > 0;
  const bool pressed = Shell.FireHeld && !Shell.FireHeldLast;
  if (!pressed && !Shot.AutoFireArmed && !chainQueued) return;
  if (ui::GetRoundsLeft(0) < 1 && !Shot.AutoFireArmed && !chainQueued) {
    if (pressed) {
      (void)PlayVoice(WeaponSoundSet[Weapon()].ts, SoundSettings.SoundVolume, 127, 0);
      Shot.EmptyClicked = 1;
    }
    if (Weapon() != kPistol && ui::GetClipCount(0) < 1) ui::SelectNextUsableWeapon();
    return;
  }
  if (!PlayState.MenuOverlay && !chainQueued) {
    const bool realShot = Shot.AutoFireCountdown == 0;
    // Each pellet of a blast may mark the scenery, as a real shot does.
    if ((realShot || Weapon() == kShotgun) && g.tests.markShotFired) g.tests.markShotFired();
    if (realShot) {
      ++Shot.Round.ShotCount;
      PlayFireSound();
    }
    AimShot(pressed && realShot);
    SpendAndSpread(realShot);
    if (Shot.AutoFireCountdown == 0 && interval != 0) Shot.AutoFireCountdown = interval + 1;
    const bool empty = ui::GetRoundsLeft(0) < 1 && ui::GetClipCount(0) < 1;
    if (interval == 0 && empty) {
      StopLoopSound();
      ui::SelectNextUsableWeapon();
    } else if (interval != 0 && empty && Shot.AutoFireCountdown == 1) {
      ui::SelectNextUsableWeapon();
      Shot.AutoFireCountdown = 0;
    }
    if (Shot.AutoFireCountdown > 0) --Shot.AutoFireCountdown;
    Shot.ChainShot = 0;
    WalkShot();
    shooting::TestLiveFrame();
    return;
  }
  if (PlayState.MenuOverlay || !chainQueued) return;
  // A queued chain target is hit where it is, for no round.
  Shot.ChainShot = 1;
  const std::int32_t slot = Points.Round.ChainList.slots[Points.Round.ChainList.count - 1];
  --Points.Round.ChainList.count;
  ResolveElementHit(slot, 0);
  Shot.ChainShot = 0;
}

}  // namespace shell
