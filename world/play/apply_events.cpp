// Applying game events: element actions, positions, hits and the network records.
#include "world/play/apply_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/rand.h"
#include "os/text.h"
#include "platform/trace.h"
#include "world/behaviour/action_start.h"
#include "world/level/layers.h"
#include "world/play/access.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"

namespace play {

namespace {

// Reports a record that cannot be applied. It returns void so that a handler can leave with
// "return Drop(...)", and all reasons share one trace limit.
void Drop(const GameEvent& ev, const char* why) {
  static TraceLimit drops{"event dropped"};
  LimitedTrace(drops, "event %u (%d, %d, %d) dropped: %s", ev.type, ev.a, ev.b, ev.c, why);
}

// Clamps instead of letting the cast wrap: 40000 becomes 32767, where a plain cast would turn it
// negative.
std::int16_t I16(std::int32_t v) { return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The subject of an element event with its mark taken off.
Element* Subject(const GameEvent& ev, bool* marked) {
  // The sender adds kSubjectMark to the slot to pass one extra flag, so slot 5 with the mark
  // arrives as kSubjectMark + 5. What the flag means depends on the event: ten hits instead of
  // one, an alternative state, or the heading. The result is null when the slot left after taking
  // off the mark names no element in use.
  std::int32_t slot = ev.a;
  *marked = slot >= kSubjectMark;
  if (*marked) slot -= kSubjectMark;
  return ElementAt(slot);
}

// The start values live with the behaviours that rely on them.
void ApplyAction(const GameEvent& ev) {
  if (!ElementAt(ev.a)) return Drop(ev, "no such element");
  behaviour::StartAction(ev.a, ev.b, ev.c);
}

void ApplyChangeState(const GameEvent& ev) {
  // This state must be handled before Subject is called, because here ev.a is a layer index and
  // not an element slot.
  if (ev.b == kStateHitLayer) {
    if (ev.a < 0 || ev.a >= Layers.LayerCount || ev.a >= kLayerCount) return Drop(ev, "no such layer");
    LayerTable[ev.a].ShotState = 1;
    LayerTable[ev.a].HitValue = ev.c;
    return;
  }
  bool marked = false;
  Element* e = Subject(ev, &marked);
  if (!e) return Drop(ev, "no such element");
  std::int32_t c = ev.c;
  switch (ev.b) {
    case kStateEgg:
      e->Power = 0;
      e->InsFrame = 0;
      break;
    case kStateShotDown: {
      // A pick-up's stop carries no value: the shooter, side and speed stay.
      const bool stop = c == kNoValue;
      // The shooter is taken from the value while it still has its sign; the sign is read again
      // for FallSide and then removed for the speed.
      if (!stop) e->LastShooter = I16(c);
      e->ShotDownTick = static_cast<std::uint32_t>(PlayState.LogicTick);
      e->Power = 0;
      if (!stop) e->FallSide = c < 0;
      // Negating INT32_MIN would overflow, so it becomes the largest positive value instead.
      if (c < 0) c = c == INT32_MIN ? INT32_MAX : -c;
      // For this action the hit adds to the present speed, up to the object's SpeedUpB. With speed
      // 10, a value of -5 and SpeedUpB 12, the sum 15 is cut to 12. Other actions take the value
      // itself as their new speed.
      if (e->Action == kActionByShootSpeedupDec && !stop) {
        const LevelObjectDef* o = ObjectOf(*e);
        std::int32_t speed = e->Speed + c;
        if (o && speed > o->SpeedUpB) speed = o->SpeedUpB;
        e->Speed = I16(speed);
      } else if (!stop) {
        e->Speed = I16(c);
      }
      e->FallSpeedX = 0;
      // For a non-negative random number the remainder is 0 to 4, which gives a sideways drift of
      // -2 to 2.
      e->Drift = static_cast<std::int16_t>(os::Rand() % 5 - 2);
      // By this call the element already carries the tick, the zero power and, unless this is a
      // stop, the shooter of this hit.
      scoring::CheckCombos();
      e->FallSpeedY = 0;
      e->FallSpeedYTenths = 0;
      // An element that is shot down step by step keeps its frame, so its animation goes on from
      // where it was; the others start from frame 0.
      if (e->Action != kActionByShootByStep) e->InsFrame = 0;
      break;
    }
    // The steps add up over repeated events until ApplyNewPosition sets the factor back to 1.
    case kStateSpeedUp: e->SpeedFactor += 0.2f; break;
    case kStateShot:
      e->HitsReceived = I16(e->HitsReceived + (marked ? 10 : 1));
      e->LastShooter = I16(c);
      break;
    case kStateBurnHit: {
      e->HitsReceived = I16(e->HitsReceived + 1);
      e->LastShooter = I16(c);
      const ActorDef* a = ActorOf(*e);
      // The hit itself counts for any element, but the smoke and the darkened sprite need both the
      // element's MustBeKill flag and a burnable actor.
      if (e->MustBeKill && a && a->burnable) {
        e->SmokePuffs = 2;
        if (SpriteObject* s = SpriteOf(*e)) s->darkened = 1;
      }
      break;
    }
    default: break;
  }
}

// Puts an element back into flight at a new place and undoes what earlier hits left on it, such as
// zero power, a raised speed factor and a darkened sprite.
void ApplyNewPosition(const GameEvent& ev) {
  bool marked = false;
  Element* e = Subject(ev, &marked);
  if (!e) return Drop(ev, "no such element");
  // The mark counts only for an element without a carrier; a carried one gets 0 in both fields
  // even when marked.
  const std::int16_t alt = marked && e->CarrierIndex == -1 ? 1 : 0;
  e->AltState = alt;
  e->RemoteRespawn = alt;
  const ActorDef* a = ActorOf(*e);
  const std::int32_t flyCount = a ? a->flyCount : 0;
  // A random first frame keeps elements of the same actor from flapping in step. The test on
  // flyCount also prevents a remainder by zero when there is no actor or no fly frame.
  e->FlyFrame = flyCount > 0 ? static_cast<std::int16_t>(os::Rand() % flyCount) : 0;
  e->Action = kActionFly;
  e->X = static_cast<float>(ev.b);
  e->Hidden = 0;
  e->RoseAbove = 0;
  // Without a height in the event the element keeps both its Y and its StartY; otherwise both move
  // together.
  if (ev.c != kNoValue) {
    e->Y = static_cast<float>(ev.c);
    e->StartY = e->Y;
  }
  // ApplyChangeState sets Power to 0 when an element is shot down, so the value kept in
  // InitialPower has to be put back here.
  e->Power = e->InitialPower;
  e->TurnSoundPending = 0;
  e->SpeedFactor = 1.0f;
  e->DropStep = 0;
  e->GlassHit = 0;
  if (e->FlyFront && a) {
    e->Depth = a->distance;
    // The same depth in tenths, so a distance of 12 is stored as 120; both fields must be set
    // together.
    e->DepthTenths = I16(a->distance * 10);
  }
  if (SpriteObject* s = SpriteOf(*e)) {
    const LevelObjectDef* o = ObjectOf(*e);
    s->tinted = o && o->Transparency == 2;
    s->darkened = 0;
  }
}

// The mark gives the heading: marked means a mirrored sprite and a positive speed, unmarked a
// negative one. A client does not jump to the position but stores small steps towards it.
void ApplySetPosition(const GameEvent& ev) {
  bool marked = false;
  Element* e = Subject(ev, &marked);
  if (!e) return Drop(ev, "no such element");
  if (SpriteObject* s = SpriteOf(*e)) s->mirror = marked;
  const std::int16_t mag = static_cast<std::int16_t>(e->Speed < 0 ? -e->Speed : e->Speed);
  // The sign has to be set before the steps are worked out, because the limits below depend on the
  // heading.
  e->Speed = marked ? mag : static_cast<std::int16_t>(-mag);
  if (!PlayState.IsNetClient) {
    e->X = static_cast<float>(ev.b);
    e->Y = static_cast<float>(ev.c);
    return;
  }
  // Steered over 60 ticks; the speed keeps its heading within 2..25.
  float step = (static_cast<float>(ev.b) - e->X) / 60.0f;
  const float speed = e->Speed;
  if (speed < 0) {
    // The step is cut so that speed plus step stays inside the limits. With speed 10 and 1200
    // units to go, the step of 20 would give 30, so it becomes 15. With speed -10 the same step
    // would turn the element round, so it becomes 8 and leaves -2. A speed of 0 has no heading,
    // and its step is not limited.
    if (speed + step > -2.0f) step = -2.0f - speed;
    if (speed + step < -25.0f) step = -25.0f - speed;
  } else if (speed > 0) {
    if (speed + step < 2.0f) step = 2.0f - speed;
    if (speed + step > 25.0f) step = 25.0f - speed;
  }
  e->NetStepX = step;
  float stepY = (static_cast<float>(ev.c) - e->Y) / 60.0f;
  // The vertical step has no speed to respect and is simply held within -2 to 2 per tick, so a
  // large height difference is not closed in 60 ticks.
  if (stepY > 2.0f) stepY = 2.0f;
  if (stepY < -2.0f) stepY = -2.0f;
  e->NetStepY = stepY;
}

void ApplyPauseState(const GameEvent& ev) {
  // A slot of -1 stands for the last of the indices used here, 3, which lies outside the host's
  // rows 0 to 2.
  const std::int32_t slot = ev.a == -1 ? 3 : ev.a;
  if (slot < 0 || slot >= kPlayerSlotCount) return Drop(ev, "no such player slot");
  PlayerPaused[slot] = ev.b != 0;
  PlayState.MenuOverlay = 0;
  // The overlay is worked out again from all slots, so it stays up while anyone is still paused,
  // even if this event ended one player's pause.
  for (std::uint32_t p : PlayerPaused) PlayState.MenuOverlay |= p != 0;
  if (WorldOptions.SinglePlayer && PlayState.PlayPaused) PlayState.MenuOverlay = 1;
  // The host shows rows for slots 0 to 2 only, and a client for each slot but its own.
  const bool showRow = (PlayState.IsNetHost && slot <= 2) || (PlayState.IsNetClient && slot != PlayState.LocalPlayerId);
  if (showRow) {
    const PlayHooks& h = GetPlayHooks();
    // State 1 is a pause and wins over ev.c; state 2 is given only when ev.b is zero and ev.c is
    // set, the same case that drops the score below.
    h.setHudPlayerState(PlayerHudRow[slot], ev.b ? 1 : ev.c ? 2 : 0);
    h.updateHudPanel(0);
    // A player who left takes no part in the round's result: its points go with it.
    if (!ev.b && ev.c && slot < kPeerCount) PeerScores[slot] = -1;
  }
}

void ApplyPoints(const GameEvent& ev) {
  std::int32_t* score;
  std::int32_t row;
  const char* name;
  if (ev.a == kHostPlayerId) {
    score = &PlayState.HostScore;
    row = 1;
    name = "Host";
  } else if (ev.a >= 0 && ev.a < kPeerCount) {
    score = &PeerScores[ev.a];
    row = PlayerHudRow[ev.a];
    name = PeerNames[ev.a];
  } else {
    return;
  }
  // The event carries the new total, not a gain, so the difference is worked out for the display
  // before the old score is overwritten: 40 followed by 55 shows a change of 15. The subtraction
  // is done in 64 bits so that it cannot overflow.
  const std::int32_t change = static_cast<std::int32_t>(static_cast<std::int64_t>(ev.b) - *score);
  *score = ev.b;
  char text[kPeerNameSize];
  // The precision stops the read after kPeerNameSize - 1 characters, so a name that fills its
  // array without a terminator is not read past its end.
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(kPeerNameSize - 1), name);
  const PlayHooks& h = GetPlayHooks();
  h.setHudPlayerName(row, text);
  h.setHudScore(*score, change, row);
  h.updateHudPanel(0);
  // Only a strictly higher score replaces the record, so on a tie the earlier holder's name stays.
  if (*score > PlayState.BestNetScore) {
    PlayState.BestNetScore = *score;
    os::CopyText(PlayState.BestNetScoreName, sizeof PlayState.BestNetScoreName, text);
  }
}

void ApplyImReady(const GameEvent& ev) {
  // Once everybody is ready, later reports change nothing here.
  if (PlayState.AllPeersReady) return;
  if (ev.a < 0 || ev.a >= kPeerCount) return Drop(ev, "no such peer");
  PeerReady[ev.a] = 1;
  // Assumes that all are ready and takes it back for any peer that is present but has not
  // reported; absent peers do not hold up the start.
  PlayState.AllPeersReady = 1;
  for (int p = 0; p < kPeerCount; ++p)
    if (PeerPresent[p] && !PeerReady[p]) PlayState.AllPeersReady = 0;
}

void Apply(const GameEvent& ev) {
  switch (ev.type) {
    case kEventAction: ApplyAction(ev); break;
    case kEventNewPosition: ApplyNewPosition(ev); break;
    case kEventSetPosition: ApplySetPosition(ev); break;
    case kEventChangeState: ApplyChangeState(ev); break;
    case iChangePauseState: ApplyPauseState(ev); break;
    case iActionPoints: ApplyPoints(ev); break;
    case iActionImReady: ApplyImReady(ev); break;
    case iActionStartGame:
      // The start and clock records steer clients only, so a host that receives one drops it and
      // keeps its own state.
      if (PlayState.IsNetHost) return Drop(ev, "the host starts the game itself");
      PlayState.WaitingForPeers = 0;
      PlayState.WaitingForPeers = 0;  // the shell's name of the same wait
      PlayState.MenuOverlay = 0;
      break;
    case iActionPC:
      if (PlayState.IsNetHost) return Drop(ev, "the host keeps its own clock");
      PlayState.TargetTick = static_cast<std::uint64_t>(static_cast<std::int64_t>(ev.b));
      PlayState.RoundSeconds = ev.c;
      break;
    default: break;
  }
}

// What waits of the merged records moves whole into the deferred queue.
static_assert(kDeferredEventCapacity >= kApplyQueueCapacity);

// Puts `n` records in front of the deferred queue's own. Past its room, element
// records go first, newest first: later positions and states set those right
// again, while a lost start, pause, clock or score record is never sent again.
void HoldInFront(const GameEvent* first, std::int32_t n) {
  constexpr std::int32_t kMost = kApplyQueueCapacity + kDeferredEventCapacity;
  static GameEvent all[kMost];
  static bool gone[kMost];
  GameEventQueue<kDeferredEventCapacity>& d = GameEvents.DeferredEventQueue;
  const std::int32_t kept = std::clamp(d.count, 0, kDeferredEventCapacity);
  n = std::clamp(n, 0, kApplyQueueCapacity);
  // Everything is copied out first, because the deferred queue is emptied and refilled below while
  // its old records are still needed.
  std::memcpy(all, first, sizeof(GameEvent) * static_cast<std::size_t>(n));
  std::memcpy(all + n, d.events, sizeof(GameEvent) * static_cast<std::size_t>(kept));
  const std::int32_t total = n + kept;
  std::int32_t excess = total - kDeferredEventCapacity;
  const std::int32_t lost = std::max(excess, 0);
  std::int32_t lostOther = 0;
  std::fill(gone, gone + total, false);
  // The first pass removes element records only, and the second takes other kinds if that was not
  // enough. With an excess of 3 and two element records, both go, and then the newest of the
  // others.
  for (int pass = 0; pass < 2 && excess > 0; ++pass)
    for (std::int32_t i = total - 1; i >= 0 && excess > 0; --i) {
      // This test relies on the element events having the lowest type numbers, up to
      // kEventChangeState; a new element event numbered above that would be treated as one to
      // keep.
      const bool element = all[i].type <= kEventChangeState;
      if (gone[i] || (pass == 0 && !element)) continue;
      gone[i] = true;
      --excess;
      if (!element) ++lostOther;
    }
  d.count = 0;
  // Walking forward keeps the surviving records in their old order, with the held ones ahead of
  // those that were already deferred.
  for (std::int32_t i = 0; i < total; ++i)
    if (!gone[i]) (void)DeferEvent(all[i].type, all[i].a, all[i].b, all[i].c);
  // A client far behind overflows pass after pass: the first lines, then a count a second.
  static TraceLimit overflows{"DeferredEventQueue full"};
  if (lost > 0)
    LimitedTrace(overflows,
                 "DeferredEventQueue full: %d records of later doses dropped, %d of them not element records", lost,
                 lostOther);
}

}  // namespace

// Applies records up to the first end-of-dose mark and keeps the rest for a later call, so one
// call handles at most one dose.
void ApplyEvents() {
  // Records merged since the deferred doses that found no room behind them
  // wait at the front of the deferred queue: they are applied in this call
  // unless a dose ends first.
  std::int32_t waiting = 0;
  if (GameEvents.DeferredEventQueue.count > 0) {
    // The deferred doses came in earlier packets than what was merged since:
    // they go first, or a client applies the host's ticks out of order.
    static GameEventQueue<kApplyQueueCapacity> merged;
    // The merged records are set aside because the deferred ones are about to be written over the
    // front of the same queue.
    merged = GameEvents.ApplyQueue;
    const std::int32_t mergedCount = std::clamp(merged.count, 0, kApplyQueueCapacity);
    const std::int32_t deferred = std::clamp(GameEvents.DeferredEventQueue.count, 0, kDeferredEventCapacity);
    std::memcpy(GameEvents.ApplyQueue.events, GameEvents.DeferredEventQueue.events,
                sizeof(GameEvent) * static_cast<std::size_t>(deferred));
    GameEvents.ApplyQueue.count = deferred;
    const std::int32_t fit = std::min(mergedCount, kApplyQueueCapacity - deferred);
    std::memcpy(GameEvents.ApplyQueue.events + deferred, merged.events,
                sizeof(GameEvent) * static_cast<std::size_t>(fit));
    GameEvents.ApplyQueue.count += fit;
    // What did not fit goes to the deferred queue: if ten merged records find room for six, the
    // last four wait there.
    waiting = mergedCount - fit;
    std::memcpy(GameEvents.DeferredEventQueue.events, merged.events + fit,
                sizeof(GameEvent) * static_cast<std::size_t>(waiting));
    GameEvents.DeferredEventQueue.count = waiting;
  }
  for (;;) {
    // The count is read afresh: applying an event may queue more.
    std::int32_t i = 0;
    for (; i < GameEvents.ApplyQueue.count && i < kApplyQueueCapacity; ++i) {
      if (GameEvents.ApplyQueue.events[i].type == iEndOfDose) break;
      Apply(GameEvents.ApplyQueue.events[i]);
    }
    if (i < GameEvents.ApplyQueue.count && i < kApplyQueueCapacity) {
      const std::int32_t last = std::min(GameEvents.ApplyQueue.count, kApplyQueueCapacity);
      // The mark itself is not kept. The records after it go in front of those still waiting in
      // the deferred queue, which came later, so the order holds for the next call.
      HoldInFront(GameEvents.ApplyQueue.events + i + 1, last - i - 1);
      break;
    }
    // The queue ran out without an end mark, so the dose goes on in the waiting records. They are
    // loaded once, after which waiting is 0 and the loop must end.
    if (waiting == 0) break;
    std::memcpy(GameEvents.ApplyQueue.events, GameEvents.DeferredEventQueue.events,
                sizeof(GameEvent) * static_cast<std::size_t>(waiting));
    GameEvents.ApplyQueue.count = waiting;
    GameEvents.DeferredEventQueue.count = 0;
    waiting = 0;
  }
  // Each record was either applied or moved to the deferred queue by now, so clearing the count
  // keeps it from being applied twice.
  GameEvents.ApplyQueue.count = 0;
}

}  // namespace play
