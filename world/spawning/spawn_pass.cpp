// Spawning the elements: the per-tick pass, the respawn queue and its waves, the positions elements enter at.
#include "world/spawning/spawn_pass.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "platform/fresh_record.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

// Brings elements into play, choosing when and where each one enters. SpawnPass looks at every
// element once per call and spawns the carried and periodic ones whose tick has passed; elements
// spawned without `now` wait in a queue that ProcessRespawnQueue empties wave by wave. Both paths
// end in SpawnElement, which sets the element's flags at once but hands position and action on as
// queued events. SpawnPassState holds what the steps share: the queue, the release of the killers,
// and the layout points that a leader leaves for its cells.
SpawnPassValues SpawnPassState;
// Start x of each slot, read by PickFreeSpawnSlot. The 0 at index 5 only keeps the later slots at
// their own indices.
const std::int16_t ChApproachLeft[kSpawnSlotCount] = {479, 681, 1105, 1394, 1562, 0, 2034, 2226};

namespace spawning {

namespace {

constexpr int kUnusedSpawnSlot = 5;

Element* At(int slot) { return slot >= 0 && slot < Elements.ElementCount ? &ElementTable[slot] : nullptr; }

const ActorDef* ActorFor(const Element& e) {
  return e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefs.ActorDefCount ? &ActorDefTable[e.ActorDefIndex] : nullptr;
}

LevelObjectDef* ObjectFor(const Element& e) {
  return e.ObjectIndex >= 0 && e.ObjectIndex < LevelObjects.LevelObjectCount
             ? &LevelObjects.LevelObjectDefs[e.ObjectIndex]
             : nullptr;
}

bool HasPhases() { return level::LevelTraits().phase != nullptr; }

void SetMirror(const Element& e) { behaviour::SetSprite(e, SpriteField::Mirror, e.Speed >= 1 ? 1 : 0); }

// A period of seconds with five either way, in ticks; never before now.
std::uint64_t NextPeriodTick(int period) {
  // A period of 20 gives 15 to 25 seconds, so 900 to 1500 ticks. A period of 3 can draw -2, which
  // counts as 0, because a negative number would wrap in the unsigned sum.
  const int seconds = period + level::RandomRange(-5, 5);
  return PlayState.LogicTick + static_cast<std::uint64_t>(seconds > 0 ? seconds : 0) * 60u;
}

// The group lets only its current member spawn; the answer says whether this one may.
bool PassGroup(const Element& e, const LevelObjectDef& obj) {
  // Without authority, or for an object outside any group, nothing is held back and the group's
  // state stays untouched.
  if (!behaviour::IsAuthority() || obj.Group < 0 || obj.Group >= kObjectGroupCount) return true;
  ObjectGroup& g = LevelObjects.ObjectGroups[obj.Group];
  const int members = g.MemberCount < kObjectGroupMembers ? g.MemberCount : kObjectGroupMembers;
  if (members <= 0) return true;
  const bool current = g.RandomStart >= 0 && g.RandomStart < members && g.Members[g.RandomStart] == e.ObjectIndex;
  // The next member is drawn as the current one passes, and it may be the same one again.
  if (current) g.RandomStart = static_cast<std::int16_t>(os::Rand() % members);
  for (int s = 0; s < Elements.ElementCount; ++s) {
    Element& other = ElementTable[s];
    const LevelObjectDef* o = ObjectFor(other);
    if (!o || o->Group != obj.Group) continue;
    // A pass gives every element of the group a fresh wait. A refusal sets their ticks to 0, so
    // the current member gets its turn in the next passes instead of waiting out its own period.
    other.RespawnTick = current ? NextPeriodTick(o->Period) : 0;
  }
  return current;
}

void StopLoopSound(Element& e) {
  ElementLoopSound v{};
  v.action = e.Action;
  v.actorName = "";
  v.loopSoundOn = static_cast<std::uint8_t>(e.LoopSoundOn);
  v.loopSoundId = e.LoopSoundId;
  v.lastSoundX = e.LastSoundX;
  StopElementLoopSound(v);
  e.LoopSoundOn = v.loopSoundOn;
  // The stop works on a record of its own, so the values it may change are copied back to the
  // element.
  e.LoopSoundId = static_cast<std::int16_t>(v.loopSoundId);
  e.LastSoundX = static_cast<std::int16_t>(v.lastSoundX);
}

// A y in the actor's FLYLEVEL band around the horizon.
int BandY(const ActorDef& a) {
  // A flyLevel of 50 gives a range of 800 and a y from -800 to -1; 100 gives -800 to 799. A range
  // of 0 skips the modulo, which would otherwise divide by zero.
  const int range = static_cast<int>(1600.0f * (static_cast<float>(a.flyLevel) / 100.0f));
  return (range > 0 ? os::Rand() % range : 0) - 800;
}

float MiddleY(const Element& e) {
  return static_cast<float>(drawing::ScreenToWorldY(SpriteObjectSettings.ScreenHeight / 2, e.Depth));
}

float FlyYDefault(const Element& e, const ActorDef& a) {
  if (level::LevelTraits().phaseWalksRight) {
    // An element that does not belong to the running phase gets a fixed height far outside the
    // band; only those of the phase draw one from BandY.
    if (level::LevelPhase() == 0) return e.ObjUp ? -13300.0f : static_cast<float>(BandY(a));
    return e.ObjUp ? static_cast<float>(BandY(a)) : -11800.0f;
  }
  if (level::LevelTraits().phaseClimbs) {
    // The phase's own elements may fly at mid-screen; the others keep their band.
    const bool ofPhase = (level::LevelPhase() != 0) == (e.ObjUp != 0);
    if (ofPhase && SpawnPassState.Level11MiddleHeight) return MiddleY(e);
    return static_cast<float>(e.ObjUp ? level::RandomRange(-3300, -2600) : level::RandomRange(-1800, 2300));
  }
  return static_cast<float>(BandY(a));
}

void QueueFly(int slot, const Element& e) { (void)play::QueueApplyEvent(kEventAction, slot, kActionFly, e.Speed); }

void SpawnFalling(int slot, const Element& e) {
  if (HasPhases() && level::LevelPhase() != 0) return;
  const int m = 2 * (ActorFor(e) ? ActorFor(e)->centerX : 0);
  // The drop point stays 300 units inside both edges of the range at the element's depth.
  const int x = level::RandomRange(ProjectByDepthXMin(0, e.Depth) + 300, ProjectByDepthXMax(0, e.Depth) - 300);
  (void)play::QueueApplyEvent(kEventNewPosition, slot, x, ProjectByDepthYMin(m, e.Depth));
  QueueFly(slot, e);
}

void SpawnFromFront(int slot, const ActorDef& a) {
  if (level::LevelTraits().phaseWalksRight && level::LevelPhase() != 0) return;
  const bool narrowStart = level::LevelTraits().phaseWalksRight && level::LevelPhase() == 0;
  int x, y;
  if (a.flyBack) {
    // The first part of level 10 shows only two thirds of its width.
    const std::int32_t width = Layers.WorldScrollWidth;
    if (narrowStart) Layers.WorldScrollWidth = width * 2 / 3;
    x = level::RandomRange(ProjectByDepthXMin(200, 5) + 200, ProjectByDepthXMax(200, 5) - 200);
    y = ProjectByDepthYMin(200, 5);
    // Put back as soon as the projections are done. Left narrowed, the width would lose another
    // third with every such spawn: 3000, 2000, 1333.
    Layers.WorldScrollWidth = width;
  } else {
    y = BandY(a) - level::LevelTraits().frontSpawnRise;
    // The narrow start draws x from -3000 to 999, otherwise it runs from -3000 to 2999.
    x = narrowStart ? os::Rand() % 4000 - 3000 : os::Rand() % 6000 - 3000;
  }
  (void)play::QueueApplyEvent(kEventNewPosition, slot + RollRandomBonus(slot), x, y);
}

// Settles the height first, from the object's FlyY or a default, then enters at the edge the
// element flies away from. The position event is queued before the fly action.
void SpawnFlying(int slot, const Element& e, const ActorDef& a, const LevelObjectDef& obj) {
  float y;
  if (obj.FlyY == kNotGiven) {
    y = FlyYDefault(e, a);
  } else if (obj.FlyY == kFlyYCurrent) {
    const bool ofPhase = !HasPhases() || ((level::LevelPhase() != 0) == (e.ObjUp != 0));
    // With kFlyYCurrent an element of the other phase is sent to y 10000 instead of the middle of
    // the screen.
    y = ofPhase ? MiddleY(e) : 10000.0f;
  } else {
    y = static_cast<float>(obj.FlyY);
  }
  // A layout cell ignores the height worked out above and takes the point that SpawnLayout has
  // just stored for it.
  if (SpawnPassState.LayoutSpawning) {
    (void)play::QueueApplyEvent(kEventNewPosition, slot, SpawnPassState.LayoutCopyX, SpawnPassState.LayoutCopyY);
    QueueFly(slot, e);
    return;
  }
  const int m = 2 * a.centerX;
  // A speed of 0 or more enters at the low x edge, a negative one at the high edge, with twice
  // centerX as the margin.
  const int x = e.Speed >= 0 ? ProjectByDepthXMin(m, e.Depth) : ProjectByDepthXMax(m, e.Depth);
  const int ty = static_cast<int>(y);
  // The leader records its entry point for the cells to be placed from. It also skips the bonus
  // roll, so its event carries the plain slot.
  if (obj.LayoutMaster) {
    SpawnPassState.LayoutLeaderX = x;
    SpawnPassState.LayoutLeaderY = ty;
    (void)play::QueueApplyEvent(kEventNewPosition, slot, x, ty);
  } else {
    (void)play::QueueApplyEvent(kEventNewPosition, slot + RollRandomBonus(slot), x, ty);
  }
  QueueFly(slot, e);
}

// The leader spawns and hands each cell of its layout a spawn point beside its own.
void SpawnLayout(int slot, const LevelObjectDef& obj) {
  // The leader must go first and with LayoutSpawning still 0: its own spawn fills LayoutLeaderX
  // and LayoutLeaderY, from which the cells are placed.
  SpawnElement(slot, true);
  if (obj.LayoutIndex < 0 || obj.LayoutIndex >= LevelObjects.LayoutCount || obj.LayoutIndex >= kLayoutDefCount) return;
  LayoutDef& layout = LevelObjects.LayoutDefs[obj.LayoutIndex];
  layout.RefDone = layout.GridDone = 0;
  SpawnPassState.LayoutSpawning = 1;
  const int cells = layout.CellCount < kLayoutCells ? layout.CellCount : kLayoutCells;
  const bool right = ElementTable[slot].Speed > 0;
  // The cells are the slots directly after the leader, so the loop also stops at the end of the
  // element table.
  for (int k = 0; k < cells && slot + 1 + k < Elements.ElementCount; ++k) {
    CopyElementFacing(slot + 1 + k, slot);
    const int dx = static_cast<int>(layout.CellOffsetX[k]);
    const int dy = static_cast<int>(layout.CellOffsetY[k]);
    // Both offsets change sign with the direction. With the leader at x 100 and dx 50, a cell
    // enters at 50 when flying right and at 150 when flying left, behind the leader either way.
    SpawnPassState.LayoutCopyX = right ? SpawnPassState.LayoutLeaderX - dx : SpawnPassState.LayoutLeaderX + dx;
    SpawnPassState.LayoutCopyY = right ? SpawnPassState.LayoutLeaderY - dy : SpawnPassState.LayoutLeaderY + dy;
    SpawnElement(slot + 1 + k, true);
    layout.CellDone[k] = 0;
  }
  // If the flag stayed set, later flying elements would enter at the last cell's point.
  SpawnPassState.LayoutSpawning = 0;
}

// Tells SpawnPass to leave an element alone for this tick. Nothing is changed here, so the element
// is looked at again in the next pass.
bool SkippedThisPass(const Element& e) {
  if (HasPhases()) {
    // ObjUp elements belong to the later phases and the others to phase 0; killers may cross over
    // where the level's traits allow it.
    if (e.ObjUp && level::LevelPhase() == 0) return true;
    if (!e.ObjUp && level::LevelPhase() != 0 && !(level::LevelTraits().killersFlyThroughPhases && e.KillerFlag))
      return true;
  }
  if (e.KillerFlag) {
    // Either condition is enough to let killers through: their release by a wave, or the passing
    // of KillerTick.
    if (!SpawnPassState.Round.KillersReleased && PlayState.LogicTick <= BehaviourValues.KillerTick) return true;
    if (level::LevelTraits().killersWaitOutPhases && level::LevelPhase() != 0) return true;
  }
  if (IsTimeBonusCarrier(e) && !(PlayState.GameMode == kGameModeAgainstClock && WorldOptions.SinglePlayer)) return true;
  if (PlayState.GameMode == kGameModeScoreChase && LevelObjects.CurrentTakeSet && LevelObjects.CurrentTakeCount &&
      e.TakeIndex >= 0 && e.TakeIndex < *LevelObjects.CurrentTakeCount && e.TakeIndex <= kTakeEntryCount &&
      LevelObjects.CurrentTakeSet[e.TakeIndex].Remaining < 1)
    return true;
  return false;
}

void PeriodicSpawn(int slot, Element& e, LevelObjectDef& obj) {
  // The direction is drawn anew for each spawn while the size of the speed stays the same.
  e.Speed = static_cast<std::int16_t>(os::Rand() % 2 == 0 ? -std::abs(e.Speed) : std::abs(e.Speed));
  SetMirror(e);
  // Set before the spawn, because PassGroup may write RespawnTick again for the whole group. In
  // the other order the group's value would be lost.
  e.RespawnTick = NextPeriodTick(obj.Period);
  if (IsTimeBonusCarrier(e) && obj.MaxN > 60) {
    e.CarryChoice = static_cast<std::int16_t>(PickTimeBonus());
    // A choice of -1 means that the bonus time is used up, and the carrier stays out this time.
    if (e.CarryChoice >= 0) SpawnElement(slot, true);
  } else if (obj.LayoutMaster) {
    SpawnLayout(slot, obj);
  } else if (!obj.LayoutCopy) {
    // A layout copy is not spawned on its own turn, since its leader brings it in; its timer and
    // count still move on.
    SpawnElement(slot, true);
  }
  // An object with no MaxN given is not counted down. SpawnPass stops calling once the count
  // reaches 0.
  if (obj.MaxN != kNotGiven) --obj.MaxN;
}

}  // namespace

bool IsTimeBonusCarrier(const Element& e) {
  const Element* carried = At(e.CarrierIndex);
  return carried && std::strncmp(carried->Name, "XIME", 4) == 0;
}

// Tries the dearest bonus first and pays for it from the level's budget. With 30 left, the first
// rule is out of reach, and the second hits one time in four and leaves 0. Failing that, the third
// hits one time in three and leaves 10.
std::int32_t PickTimeBonus() {
  std::int16_t& budget = LevelObjects.Params.BonusTime;
  struct Rule {
    int seconds, modulo, result;
    bool orEqual;
  };
  static constexpr Rule kRules[] = {
      {45, 5, 5, true}, {30, 4, 4, true}, {20, 3, 3, false}, {15, 2, 2, false}, {10, 2, 1, false}};
  for (const Rule& r : kRules) {
    const bool enough = r.orEqual ? budget >= r.seconds : budget > r.seconds;
    if (enough && os::Rand() % r.modulo == 1) {
      budget = static_cast<std::int16_t>(budget - r.seconds);
      return r.result;
    }
  }
  if (budget < 1) return -1;
  // The fallback costs 5 even when less is left: a budget of 3 drops to -2, and the next call
  // answers -1.
  budget = static_cast<std::int16_t>(budget - 5);
  return 0;
}

// The result is added to the slot in a position event, so slot 37 goes out as 10037 when the roll
// succeeds. Callers must add it to the event's slot only, never use the sum as an index.
std::int32_t RollRandomBonus(std::int32_t slot) {
  const Element* e = At(slot);
  const LevelObjectDef* obj = e ? ObjectFor(*e) : nullptr;
  if (!WorldOptions.SinglePlayer || level::LevelTraits().noRandomPickups || !obj || !obj->IsPickup) return 0;
  return os::Rand() % 10 == 0 ? kSubjectMark : 0;
}

void CopyElementFacing(std::int32_t dst, std::int32_t src) {
  Element* d = At(dst);
  const Element* s = At(src);
  if (!d || !s) return;
  d->Speed = s->Speed;
  SetMirror(*d);
  behaviour::SetSprite(*d, SpriteField::ClearCache, 0);
}

namespace {
// Above the queue's size every logic pass would say it again.
TraceLimit g_respawnQueueFull{"behaviour: respawn queue full"};
}  // namespace

void QueueRespawn(std::int32_t slot) {
  Element* e = At(slot);
  if (!e) return;
  // A slot queued twice would be spawned twice in a wave and use up two of its places.
  for (int i = 0; i < SpawnPassState.RespawnQueueCount; ++i)
    if (SpawnPassState.RespawnQueue[i] == slot) return;
  if (SpawnPassState.RespawnQueueCount >= kRespawnQueueSize) {
    // The element stays where it is, visible, rather than hidden with no way back.
    LimitedTrace(g_respawnQueueFull, "behaviour: respawn queue full (element %d, %d)", slot,
                 int(SpawnPassState.RespawnQueueCount));
    return;
  }
  // Hidden is set only once there is room in the queue, and ProcessRespawnQueue clears it again.
  e->Hidden = 1;
  SpawnPassState.RespawnQueue[SpawnPassState.RespawnQueueCount++] = static_cast<std::uint16_t>(slot);
}

void ProcessRespawnQueue() {
  // The wave works on a copy and empties the queue first, because QueueRespawn adds to the same
  // queue while the loop below runs. Without this, the duplicate check would find each waiting
  // slot still queued.
  std::uint16_t work[kRespawnQueueSize];
  const int n = SpawnPassState.RespawnQueueCount;
  for (int i = 0; i < n; ++i) {
    work[i] = SpawnPassState.RespawnQueue[i];
    if (Element* e = At(work[i])) e->Hidden = 0;
  }
  SpawnPassState.RespawnQueueCount = 0;

  SpawnPassState.OpenTakes = 0;
  if (LevelObjects.CurrentTakeSet && LevelObjects.CurrentTakeCount)
    for (int t = 0; t < *LevelObjects.CurrentTakeCount && t < kTakeEntryCount; ++t)
      SpawnPassState.OpenTakes += LevelObjects.CurrentTakeSet[t].Remaining;
  SpawnPassState.ActiveMustKill = 0;
  const bool phaseRuns = HasPhases() && level::LevelPhase() != 0;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    // ObjUp elements count only while a later phase runs, so those still to come do not hold back
    // the killers.
    if (e.MustBeKill && e.Active && (!e.ObjUp || phaseRuns)) ++SpawnPassState.ActiveMustKill;
  }
  // With KillerStart 5, three open takes and one active must-kill element release the killers. The
  // flag is only ever set here, so it outlasts a later rise of the sum.
  if (SpawnPassState.OpenTakes + SpawnPassState.ActiveMustKill < LevelObjects.Params.KillerStart)
    SpawnPassState.Round.KillersReleased = 1;

  int spawned = 0;
  for (int i = 0; i < n; ++i) {
    const int slot = work[i];
    const Element* e = At(slot);
    if (!e) continue;
    // Against the clock, killers are never brought back by a wave, even after their release.
    const bool killerWaits =
        e->KillerFlag && (PlayState.GameMode == kGameModeAgainstClock || !SpawnPassState.Round.KillersReleased);
    // With ten slots waiting and a GoCh of 3, three are spawned and the other seven go back into
    // the queue in their old order.
    if (killerWaits || spawned >= LevelObjects.Params.GoCh) {
      QueueRespawn(slot);
      continue;
    }
    // Called without `now`, so RespawnWaveOpen must be set during the wave; otherwise an ordinary
    // element would go straight back into the queue.
    SpawnElement(slot, false);
    ++spawned;
  }
}

void SpawnElement(std::int32_t slot, bool now) {
  Element* ep = At(slot);
  if (!ep) return;
  Element& e = *ep;
  const ActorDef* a = ActorFor(e);
  LevelObjectDef* obj = ObjectFor(e);
  if (!a || !obj || a->flyLevel == 0) return;
  // PassGroup draws the next member and resets timers, so it comes after the checks that can
  // reject the element for good.
  if (!PassGroup(e, *obj)) return;
  StopLoopSound(e);
  const bool carrier = e.CarrierIndex >= 0;
  // Only ordinary elements queue. Carriers and periodic ones have ticks of their own, which
  // SpawnPass watches.
  if (!now && !SpawnPassState.RespawnWaveOpen && !carrier && !e.Periodic) {
    QueueRespawn(slot);
    return;
  }
  if (carrier && e.Action != kActionNothing) {
    // A quarter of the clock either way of three quarters; a clock under 2 has no random part.
    const int clock = IsTimeBonusCarrier(e) ? LevelObjects.Params.Clock : LevelObjects.Params.Cart;
    // The sum is in seconds: a clock of 20 gives a base of 15 and a wait of 15 to 29, so 900 to
    // 1740 ticks.
    const int base = 3 * clock / 4;
    const int ticks = base > 0 ? base + os::Rand() % base : 0;
    e.SpawnTick = PlayState.LogicTick + static_cast<std::uint64_t>(ticks) * 60u;
    e.Action = kActionNothing;
    e.Active = 0;
  }
  // Without `now` such an element is only put to rest; SpawnPass calls again with `now` when its
  // tick has passed.
  if ((carrier || e.Periodic) && !now) {
    (void)play::QueueApplyEvent(kEventAction, slot, kActionNothing, kNoValue);
    return;
  }
  e.Active = 1;
  // FlyFall wins over FlyFront when both are set; with neither, the element enters from the side.
  if (e.FlyFall) {
    SpawnFalling(slot, e);
  } else if (e.FlyFront) {
    SpawnFromFront(slot, *a);
  } else {
    SpawnFlying(slot, e, *a, *obj);
  }
}

void SpawnPass() {
  for (int slot = 0; slot < Elements.ElementCount; ++slot) {
    Element& e = ElementTable[slot];
    if (e.ActorDefIndex < 0 || SkippedThisPass(e)) continue;
    if (e.CarrierIndex >= 0 && !e.Periodic) {
      // Only a resting element may start, which keeps one already in play from being spawned
      // again.
      if (PlayState.LogicTick > e.SpawnTick && e.Action == kActionNothing) {
        if (os::Rand() % 2 == 1) e.Speed = static_cast<std::int16_t>(-e.Speed);
        SetMirror(e);
        SpawnElement(slot, true);
      }
      continue;
    }
    LevelObjectDef* obj = ObjectFor(e);
    if (!e.Periodic || !obj || obj->MaxN <= 0 || e.Action != kActionNothing) continue;
    // A carrier of a pick-up of no use now waits, keeping its MaxN.
    if (PlayState.LogicTick > e.RespawnTick && !shooting::IsCartridgeUseless(slot)) PeriodicSpawn(slot, e, *obj);
  }
}

void RespawnFromPool(std::int32_t slot) {
  Element* self = At(slot);
  if (!self) return;
  const int g = self->TakeOnlyIndex;
  if (g < 0 || g >= LevelObjects.TakeOnlyCount || g >= kTakeOnlyCount || LevelObjects.TakeOnlyList[g].Spread < 1)
    return;
  Element* idle = nullptr;
  Element* other = nullptr;
  // The search goes on after finding an active candidate, because an idle element anywhere in the
  // group is preferred.
  for (int s = 0; s < Elements.ElementCount && !idle; ++s) {
    Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || e.TakeOnlyIndex != g) continue;
    if (!e.Active)
      idle = &e;
    else if (!other && s != slot && !e.MustBeKill)
      other = &e;
  }
  if (idle) {
    idle->Active = 1;
    idle->X = idle->StartX;
    idle->Y = idle->StartY;
    idle->FadeRamp = 0;
  } else {
    // With no idle element, another active one that need not be killed yet becomes a must-kill
    // target, and failing that the caller's own element. Its hits and power start afresh.
    Element& e = other ? *other : *self;
    e.MustBeKill = 1;
    e.FlyFrame = e.InsFrame = 0;
    e.HitsReceived = 0;
    e.Power = 20;
    e.FadeRamp = 0;
    e.X = e.StartX;
    e.Y = e.StartY;
    const LevelObjectDef* obj = ObjectFor(e);
    behaviour::SetSprite(e, SpriteField::Darkened, obj && obj->Transparency == 2 ? 1 : 0);
  }
  --LevelObjects.TakeOnlyList[g].Spread;
}

// Looks for a slot in steps of falling demand: twenty random tries, the first free slot, the first
// unreserved slot even if busy, and finally slot 0.
void PickFreeSpawnSlot(std::int32_t slot) {
  Element* ep = At(slot);
  if (!ep) return;
  Element& e = *ep;
  const auto freeSlot = [](int r) { return !BehaviourValues.ChBusy[r] && !BehaviourValues.ChReserved[r]; };
  int chosen = -1;
  for (int t = 0; t < 20 && chosen < 0; ++t) {
    int r = os::Rand() % kSpawnSlotCount;
    while (r == kUnusedSpawnSlot) r = os::Rand() % kSpawnSlotCount;
    if (freeSlot(r)) chosen = r;
  }
  for (int r = 0; r < kSpawnSlotCount && chosen < 0; ++r)
    if (r != kUnusedSpawnSlot && freeSlot(r)) chosen = r;
  for (int r = 0; r < kSpawnSlotCount && chosen < 0; ++r)
    if (r != kUnusedSpawnSlot && !BehaviourValues.ChReserved[r]) chosen = r;
  if (chosen < 0) chosen = 0;
  e.X = static_cast<float>(ChApproachLeft[chosen]);
  e.Y = 249.0f;
  e.FlyFrame = 15;
  e.InsFrame = 0;
  e.Depth = static_cast<std::int16_t>(behaviour::MainLayerDepth() - 2);
  if (e.Flip) {
    e.Flip = 0;
    behaviour::SetSprite(e, SpriteField::Mirror, 0);
    behaviour::SetSprite(e, SpriteField::ClearCache, 0);
  }
  const ActorDef* a = ActorFor(e);
  // The santa value is used as an index here, so only 0 and 1 are let through.
  if (a && a->santa >= 0 && a->santa < 2)
    BehaviourValues.WalkerCh[a->santa] = WalkerLastCh[a->santa] = static_cast<std::int16_t>(chosen);
  // Reserved at once, so that the next call picks another slot while one is left.
  BehaviourValues.ChReserved[chosen] = 1;
}

void StartFirstIdleOf3(const char* name1, const char* name2, const char* name3) {
  for (const char* name : {name1, name2, name3}) {
    Element* e = name ? At(FindElementByName(name)) : nullptr;
    // A FlyFrame of 0 marks an element as not started, and setting it to 1 makes the next call
    // move on to the following name. Null names are passed over.
    if (e && e->FlyFrame == 0) {
      e->FlyFrame = 1;
      e->InsFrame = 0;
      return;
    }
  }
}

// Empties the queue without touching Hidden on the elements that were in it.
void ResetSpawning() { RebuildInPlace(SpawnPassState); }

}  // namespace spawning
