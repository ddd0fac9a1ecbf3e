// EXTRA n: the chimneys of the walkers' slots, the pipes, the hen houses, the thousand bonus, the mother hen and the
// goal counters.
#include "world/behaviour/extra.h"

#include <cstdio>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/level/rules.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/spawning/spawn_pass.h"

namespace behaviour {

namespace {

// EXTRA 9 draws until a slot element lies inside the band; a level with none would draw for ever.
constexpr int kBonusDraws = 64;

// A negative slot gives null, so the result of a failed name lookup can be passed straight in. An
// entry with no actor counts as not live.
Element* Live(std::int32_t slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  Element& e = ElementTable[slot];
  return e.ActorDefIndex < 0 ? nullptr : &e;
}
Element* Named(const char* name) { return Live(spawning::FindElementByName(name)); }

// The range test must come first, since r indexes both arrays. A recipe without length or frames
// counts as missing.
bool RecipeOk(const ActorDef& a, int r) { return r >= 0 && r < a.insCount && a.insLength[r] > 0 && a.insFrames[r]; }

// The CH slot of the element's walker, -1 when it has none.
int WalkerSlotOf(const Element& e) {
  const int w = ActorRef(e).santa;
  if (w < 0 || w > 1) return -1;
  const int h = BehaviourValues.WalkerCh[w];
  return h >= 0 && h < kChSlots ? h : -1;
}

// Slots count from 0 and names from 1: slot 0 is KOMIN1, slot 5 is KOMIN6. A slot of -1 gives
// null, so callers need no check of their own.
Element* Chimney(int h) {
  if (h < 0) return nullptr;
  char name[16];
  std::snprintf(name, sizeof name, "KOMIN%d", h + 1);
  return Named(name);
}

void Chimney34(int h, int anim, int santa) {
  Element* k = Chimney(h);
  if (!k) return;
  k->FlyFrame = static_cast<std::int16_t>(anim);
  k->InsFrame = 0;
  // The animation starts with or without a gift. The flag is cleared before paying, so one gift
  // pays once, and it is looked up by the chimney's own ChIdx, not by h.
  if (k->ChIdx >= 0 && k->ChIdx < kChSlots && BehaviourValues.ChGift[k->ChIdx]) {
    BehaviourValues.ChGift[k->ChIdx] = 0;
    const SpriteView v = ViewOf(*k);
    scoring::AddRulePoints(LevelObjects.Params.SantaPoints[santa], v.screenX + 50, v.screenY + 30);
  }
}

void Advance(int slot, Element& e, int by) {
  // FlyFrame serves here as the recipe number. If the target recipe is missing it stays as it was,
  // and resetting InsFrame is left to the caller.
  const int r = e.FlyFrame + by;
  if (!RecipeOk(ActorRef(e), r)) {
    BehaviourTrace("EXTRA names no recipe", slot, r);
    return;
  }
  e.FlyFrame = static_cast<std::int16_t>(r);
}

constexpr std::int64_t kThousandGapMost = 999;

// The largest portion that fits the gap is chosen: a gap of 237 gives 100, 37 gives 10, 7 gives 5
// and 3 gives 1. The steps therefore shrink as the score nears the thousand.
int BonusPortion(std::int32_t missing) {
  if (missing >= 100) return 100;
  if (missing >= 50) return 50;
  if (missing >= 10) return 10;
  if (missing >= 5) return 5;
  return 1;
}

// One portion toward the next whole thousand; the step repeats three ticks later while the score still moves there.
void ThousandBonusStep(Element& e, bool atSlot) {
  const Element* at = nullptr;
  if (atSlot) {
    for (int draw = 0; draw < kBonusDraws; ++draw) {
      const Element* c = Live(Elements.ChIdxElements[os::Rand() % 8]);
      if (!c) continue;
      // The latest live element is kept even when it lies outside the band, so running out of
      // draws still leaves a place to pay at, unless no draw found a live one.
      at = c;
      const int sx = ViewOf(*c).screenX;
      if (sx >= 51 && sx < SpriteObjectSettings.ScreenWidth - 100) break;
    }
  } else {
    at = Named("NAK1");
  }
  // Without an element to pay at, the call ends before it touches the score or InsFrame, so it
  // does not ask for a repeat.
  if (!at) return;
  BehaviourValues.Round.MultiplierActive = 0;
  Hooks().triggerHudFlash();
  Hooks().stopSound(SharedResources.WhistleVoice + 0x200);
  // A score of 4763 gives 5000 - 4763 = 237. A score already on a thousand gives a full 1000, not
  // 0.
  const std::int32_t missing = (Points.Score / 1000 + 1) * 1000 - Points.Score;
  LevelRules.ThousandBonus = BonusPortion(missing);
  const SpriteView v = ViewOf(*at);
  // Each machine closes its own player's gap, in steps of its own: a step here
  // allows the whole gap (below 1,000) to the others.
  if (atSlot)
    scoring::AddRulePoints(LevelRules.ThousandBonus, v.screenX + 30, v.screenY - 50, kThousandGapMost);
  else
    scoring::AddRulePoints(LevelRules.ThousandBonus, v.screenX + 60, v.screenY + 60, kThousandGapMost);
  Hooks().playVoice(SharedResources.BonusVoice, SoundSettings.SoundVolume, 127, 0);
  const std::int32_t after = (Points.Score / 1000 + 1) * 1000 - Points.Score;
  // A score off the grid of five, or locked points, would never reach the thousand: stop once it stops closing in.
  const bool closer = Points.Score % 1000 == 0 || after < missing;
  // Moving InsFrame back makes the recipe reach this command again. From 4763 to 4863 the gap
  // falls from 237 to 137 and the step repeats; landing on 5000 ends it, and so does jumping past
  // to 5003, where the gap grows to 997.
  if (Points.Score % 1000 != 0 && closer) e.InsFrame = static_cast<std::int16_t>(e.InsFrame - 3);
}

void EggIntoPipe(const Element& e) {
  const LevelObjectDef* o = play::ObjectOf(e);
  const int hen = o ? o->Hen : -1;
  if (hen < 1 || hen > 24) return;
  // Six hens share a pipe, and pipes 2 and 4 number their recipes in reverse. Hen 8 gives pipe 2,
  // i = 1, recipe 5; hen 14 gives pipe 3, i = 1, recipe 2.
  const int pipe = (hen - 1) / 6 + 1, i = (hen - 1) % 6;
  const int recipe = pipe == 1 || pipe == 3 ? i + 1 : 6 - i;
  Element* part = nullptr;
  for (const char c : {'A', 'B', 'C'}) {
    char name[8];
    std::snprintf(name, sizeof name, "PIPE%d%c", pipe, c);
    part = Named(name);
    // The first part on recipe 0 takes the egg. If none is, part holds the lookup of C, which is
    // restarted if it exists.
    if (part && part->FlyFrame == 0) break;
  }
  if (!part) return;
  part->FlyFrame = static_cast<std::int16_t>(recipe);
  part->InsFrame = 0;
}

// The house must be 1 to 6, as it picks a row of the table; the case labels of RunExtraCommand
// ensure that.
void LayEgg(int house) {
  static const char* const kEggs[6][3] = {{"EGG_HHA", "EGG_HHB", "EGG_HHC"},    {"EGG_HH2A", "EGG_HH2B", "EGG_HH2C"},
                                          {"EGG_HH3A", "EGG_HH3B", "EGG_HH3C"}, {"EGG_HH4A", "EGG_HH4B", "EGG_HH4C"},
                                          {"EGG_HH5A", "EGG_HH5B", "EGG_HH5C"}, {"EGG_HH6A", "EGG_HH6B", "EGG_HH6C"}};
  const char* const* egg = kEggs[house - 1];
  const int r = level::SharedRand(3);
  // All three names are passed, rotated to begin at the drawn one: r = 2 gives the order C, A, B.
  spawning::StartFirstIdleOf3(egg[r], egg[(r + 1) % 3], egg[(r + 2) % 3]);
}

// The mother hen's energy in percent; false without her or without an energy to compare with.
bool MotherPercent(Element** mother, int* q) {
  Element* m = Live(RoundPrep.LevelTenMother);
  // The energy test also guards the division below. The outputs are written only when the answer
  // is true.
  if (!m || m->InitialEnergy <= 0) return false;
  *mother = m;
  *q = m->Energy * 100 / m->InitialEnergy;
  return true;
}

void MotherDecides(int slot, Element& e) {
  Element* m = nullptr;
  int q = 0;
  if (!MotherPercent(&m, &q)) return;
  const std::int32_t p1 = LevelObjects.Params.MamaPar[0],
                     p2 = LevelObjects.Params.MamaPar[1] < 1 ? 1 : LevelObjects.Params.MamaPar[1],
                     p4 = LevelObjects.Params.MamaPar[3];
  // Three cases lead to the jump of two recipes: a won draw below p1, energy below p4, or
  // Ballistic still 0. The shared draw is taken only when q < p1, so reordering these tests
  // changes how many draws are used.
  if ((q < p1 && level::SharedRand(p2) == 0) || q < p4 || e.Ballistic == 0) {
    Advance(slot, e, 2);
    // Setting this keeps the third case from forcing the same choice next time.
    e.Ballistic = 1;
    m->FlyFrame = 14;
    m->InsFrame = 0;
  } else {
    Advance(slot, e, 1);
  }
  e.InsFrame = 0;
  if (e.ShootsCount) e.HitsReceived = 0;
}

void MotherHeals() {
  Element* m = nullptr;
  int q = 0;
  if (!MotherPercent(&m, &q)) return;
  // The sum is made in 64 bits so that it cannot overflow before it is limited. Below the
  // MamaPar[3] percentage, the same threshold that forces the choice in MotherDecides, MamaPar[4]
  // is added instead of MamaPar[2].
  const std::int64_t healed =
      static_cast<std::int64_t>(m->Energy) +
      (q < LevelObjects.Params.MamaPar[3] ? LevelObjects.Params.MamaPar[4] : LevelObjects.Params.MamaPar[2]);
  // Healing stops at the initial energy: 480 + 50 with an initial 500 gives 500. The lower limit
  // keeps a large negative parameter within 16 bits.
  m->Energy = static_cast<std::int16_t>(healed > m->InitialEnergy ? m->InitialEnergy
                                        : healed < -32768         ? -32768
                                                                  : healed);
}

}  // namespace

void RunExtraCommand(int slot, int n) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return;
  Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return;
  // This is -1 for an element without a walker slot, so each case that uses h has to cope with
  // that.
  const int h = WalkerSlotOf(e);
  switch (n) {
    case kExtraChimneyOne: Chimney34(h, 1, 0); break;
    case kExtraChimneyTwo: Chimney34(h, 2, 1); break;
    case kExtraWaitForSlot:
      if (h < 0) break;
      if (BehaviourValues.ChBusy[h]) {
        // While the slot is busy, InsFrame is set back so that the recipe comes round to this
        // command again and waits.
        e.InsFrame = static_cast<std::int16_t>(e.InsFrame - 3);
        // The chimney is put back to the start of recipe 3 on each tick that gets here, except
        // multiples of 70.
        if (PlayState.LogicTick % 70 != 0) {
          if (Element* k = Chimney(h)) {
            k->FlyFrame = 3;
            k->InsFrame = 0;
          }
        }
      } else {
        // The slot is free: the element goes on to its next recipe from the first frame, with its
        // hit count cleared.
        Advance(slot, e, 1);
        e.InsFrame = 0;
        e.HitsReceived = 0;
      }
      break;
    case kExtraChimneyDepth:
      // Slot 5, the chimney KOMIN6, alone uses the main layer's own depth and a changed Sort.
      // Elsewhere the depth is 2 less and Sort is left alone.
      if (h == 5) {
        e.Depth = static_cast<std::int16_t>(MainLayerDepth());
        e.Sort = -1005;
      } else {
        e.Depth = static_cast<std::int16_t>(MainLayerDepth() - 2);
      }
      break;
    case kExtraLeaveSlot:
      e.Depth = static_cast<std::int16_t>(MainLayerDepth());
      e.Sort = -900;
      // Only the reservation is given up here; ChBusy is not changed.
      if (h >= 0) BehaviourValues.ChReserved[h] = 0;
      break;
    case kExtraSantaPoints: {
      const SpriteView v = ViewOf(e);
      scoring::AddRulePoints(LevelObjects.Params.SantaPoints[2], v.screenX + 50, v.screenY + 30);
      break;
    }
    case kExtraThousandAtSlot: ThousandBonusStep(e, true); break;
    case kExtraThousandAtNest: ThousandBonusStep(e, false); break;
    case kExtraEggIntoPipe: EggIntoPipe(e); break;
    case kExtraTrapLeft: level::PostTrapRequest(0); break;
    case kExtraTrapRight: level::PostTrapRequest(1); break;
    case kExtraHenHouse1:
    case kExtraHenHouse2:
    case kExtraHenHouse3:
    case kExtraHenHouse4:
    case kExtraHenHouse5:
    // The house follows from the code: 15 - 13 + 1 = 3.
    case kExtraHenHouse6: LayEgg(n - kExtraHenHouse1 + 1); break;
    case kExtraLevelTwoMark: BehaviourValues.LevelKillCounters[kKillLevelTwoExtra] = 1; break;
    case kExtraCheckCombos: scoring::CheckCombos(); break;
    case kExtraMotherDecides: MotherDecides(slot, e); break;
    case kExtraMotherHeals: MotherHeals(); break;
    case kExtraLevelFive1:
    case kExtraLevelFive2:
    // These are marks, so running one twice changes nothing. The offset needs the three goal
    // indices to be consecutive, as the codes are: 27 sets the index two after the first.
    case kExtraLevelFive3: PlayState.LevelGoalCounters[kGoalLevelFive1 + (n - kExtraLevelFive1)] = 1; break;
    // Unlike the marks above, these count each run. Codes 28 to 31 do not follow the order of the
    // goal names, so each case names its counter instead of using an offset.
    case kExtraLevelSeven1: ++PlayState.LevelGoalCounters[kGoalLevelSeven1]; break;
    case kExtraLevelSeven2: ++PlayState.LevelGoalCounters[kGoalLevelSeven2]; break;
    case kExtraLevelSeven3: ++PlayState.LevelGoalCounters[kGoalLevelSeven3]; break;
    case kExtraLevelSeven4: ++PlayState.LevelGoalCounters[kGoalLevelSeven4]; break;
    default: break;  // kExtraToShootOne means something only to a prop that steps by hits; the rest are not defined
  }
}

}  // namespace behaviour
