// Combination payment, layout sets and the wave-cleared test.
#include "world/scoring/combos.h"

#include <algorithm>

#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/state.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/access.h"
#include "world/play/game_options.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"

// Decides when group rewards are due and whether the wave is over. RunComboChecks drives it on
// every 30th logic tick. A combination goes from open to pending to closed, or straight to closed
// when another player's machine pays it, while a layout set goes to GridDone; both pay through
// AddPoints. The wave test reads the elements, the current take set and the score and behaviour
// values, and leaves its answer in Combos.Round.WaveCleared.
ComboValues Combos;

namespace scoring {

namespace {

// Besides spent power and the DeadForCombo mark, a member counts as down while its current fly
// frame carries kInsAngel in its actor's recipe. The range test on FlyFrame guards the insFlags
// index.
bool IsDownForCombo(const Element& e) {
  if (e.Power <= 0 || e.DeadForCombo) return true;
  const ActorDef* a = play::ActorOf(e);
  return a && e.FlyFrame >= 0 && e.FlyFrame < kInsRecipeSlots && (a->insFlags[e.FlyFrame] & kInsAngel);
}

// Clamps a count from loaded tables to the array's capacity, so the loops cannot index past it:
// with room for 10, -3 gives 0 and 14 gives 10.
std::int32_t Bounded(std::int32_t count, std::int32_t room) { return count < 0 ? 0 : count > room ? room : count; }

// A paid set stays complete whatever its cells say. Otherwise the master's mark and every cell are
// needed; with a CellCount of 0 the master alone completes the set.
bool LayoutComplete(const LayoutDef& l) {
  if (l.GridDone) return true;
  if (!l.RefDone) return false;
  for (std::int32_t k = 0; k < Bounded(l.CellCount, kLayoutCells); ++k)
    if (!l.CellDone[k]) return false;
  return true;
}

void PlayAt(std::int32_t voice, std::int32_t volumePercent, std::int32_t x, std::int32_t widthPercent) {
  std::int32_t volume = 0, pan = 128;
  ComputePanVolume(volumePercent, x, widthPercent, &volume, &pan);
  (void)PlayVoice(voice, volume, pan, 0);
}

}  // namespace

void CheckCombos() {
  for (std::int32_t i = 0; i < Bounded(ComboDefTables.ComboCount, kComboDefCount); ++i) {
    ComboDef& c = ComboDefTables.ComboDefs[i];
    if (c.Closed || c.Pending) continue;
    bool complete = true;
    std::uint32_t latest = 0;
    std::int32_t completer = PlayState.LocalPlayerId;
    for (std::int32_t m = 0; m < Bounded(c.MemberCount, kComboMembers); ++m) {
      const Element* e = play::ElementAt(c.Members[m]);
      if (!e || !IsDownForCombo(*e)) {
        complete = false;
        break;
      }
      // The shooter of the member shot down last is the completer. The comparison is strict, so
      // with ticks 100, 140 and 140 the second member's shooter keeps it.
      if (m == 0 || e->ShotDownTick > latest) {
        latest = e->ShotDownTick;
        completer = e->LastShooter;
      }
    }
    if (!complete) continue;
    if (play::InNetGame() && completer != PlayState.LocalPlayerId) {
      c.Closed = 1;  // each machine pays only its own player's combinations
    } else {
      c.Pending = 1;
      // Completed at tick 300, it is due at 320. PayCombos runs on multiples of 30 only, so the
      // payment comes at 330.
      c.DueTick = PlayState.LogicTick + kComboPayDelay;
    }
  }
}

void PayCombos() {
  for (std::int32_t i = 0; i < Bounded(ComboDefTables.ComboCount, kComboDefCount); ++i) {
    ComboDef& c = ComboDefTables.ComboDefs[i];
    if (!c.Pending || PlayState.LogicTick <= c.DueTick) continue;
    c.Pending = 0;
    c.Closed = 1;
    float lx = 0.0f, ly = 0.0f;
    // Scroll values are in tenths of a pixel: PosX 500 with ScrollX 1200 gives x = 500 - 120 =
    // 380. A layer index at or past either count leaves the position unscrolled.
    if (c.LayerIndex < Layers.LayerCount && c.LayerIndex < kLayerCount) {
      lx = LayerTable[c.LayerIndex].ScrollX;
      ly = LayerTable[c.LayerIndex].ScrollY;
    }
    const auto x = static_cast<std::int32_t>(static_cast<float>(c.PosX) - lx / 10.0f);
    const auto y = static_cast<std::int32_t>(static_cast<float>(c.PosY) - ly / 10.0f);
    AddPoints(c.Points, x, y);
    PlayAt(c.SoundId, c.SoundParam1, x, c.SoundParam2);
    play::SetFrankState(7);
  }
}

void CheckLayoutSets() {
  for (std::int32_t i = 0; i < Bounded(LevelObjects.LayoutCount, kLayoutDefCount); ++i) {
    LayoutDef& l = LevelObjects.LayoutDefs[i];
    if (l.GridDone || !LayoutComplete(l)) continue;
    PlayState.LevelGoalCounters[kGoalLayoutPaid] = 1;
    // HitAllowance counts on 300 as the highest value here, so a larger payment must be raised
    // there too.
    l.GridValue = WorldOptions.Difficulty <= 0 ? 100 : WorldOptions.Difficulty == 1 ? 200 : 300;
    l.GridDone = 1;
    AddPoints(l.GridValue, l.LastHitX, l.LastHitY);
    PlayAt(SharedResources.LayoutBonusVoice, 100, l.LastHitX, 300);
  }
}

bool MarkLayoutHit(std::int32_t slot) {
  const Element* e = play::ElementAt(slot);
  const LevelObjectDef* o = e ? play::ObjectOf(*e) : nullptr;
  if (!o || !(o->LayoutMaster || o->LayoutCopy) || o->LayoutIndex < 0 ||
      o->LayoutIndex >= Bounded(LevelObjects.LayoutCount, kLayoutDefCount))
    return true;
  LayoutDef& l = LevelObjects.LayoutDefs[o->LayoutIndex];
  // Completeness is read before this hit is marked, so the hit that fills the last cell still
  // returns true and only later hits return false. The position stored below is where
  // CheckLayoutSets shows the bonus.
  const bool complete = LayoutComplete(l);
  if (o->LayoutMaster)
    l.RefDone = 1;
  else if (o->LayoutCopy && o->LayoutCell >= 0 && o->LayoutCell < Bounded(l.CellCount, kLayoutCells))
    l.CellDone[o->LayoutCell] = 1;
  play::SpriteScreenPos(*e, &l.LastHitX, &l.LastHitY);
  return !complete;
}

// Starts from cleared and looks for anything that still stands: a required element or a take entry
// with kills left. The overrides below can then declare the wave cleared anyway, and a lost score
// chase is tested last so that it wins over all of them.
void CheckWaveCleared() {
  const bool phase = PlayState.Level10Phase != 0 || PlayState.Level11Phase != 0;
  bool cleared = true;
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount && cleared; ++i) {
    const Element* e = play::ElementAt(i);
    // Outside the level 10 and 11 phases an element with ObjUp set does not hold the wave open;
    // during a phase it does.
    if (e && e->MustBeKill && e->Active && (!e->ObjUp || phase)) cleared = false;
  }
  if (cleared && LevelObjects.CurrentTakeSet && LevelObjects.CurrentTakeCount) {
    for (std::int32_t k = 0; k < Bounded(*LevelObjects.CurrentTakeCount, kTakeEntryCount); ++k)
      if (LevelObjects.CurrentTakeSet[k].Remaining > 0) cleared = false;
  }
  // A recipe's ARCADE_OVER ends the wave for the rest of the game, whatever still stands.
  Combos.Round.WaveCleared =
      cleared || Points.Round.TargetsLeft == 0 || Combos.ForceWaveCleared || BehaviourValues.ArcadeOver;
  if (PlayState.GameMode == kGameModeScoreChase && BehaviourValues.FrankPower <= 0)
    Combos.Round.WaveCleared = 0;  // the round is lost, not won
  if (Combos.Round.WaveCleared && phase) PlayState.Round.RoundOver = 1;
}

void RunComboChecks(bool roundEnded) {
  if (PlayState.LogicTick % kComboCheckPeriod != 0) return;
  // Paying comes before checking, so a combination found complete in this pass waits at least
  // until the next one.
  PayCombos();
  CheckCombos();
  CheckLayoutSets();
  if (PlayState.LogicTick > kWaveCheckStart && !roundEnded) CheckWaveCleared();
}

// The bonus is the larger of the layout and combination payments, not their sum. If the dearest
// combination normalises to 1200, MostPaid gives 3600 and the allowance is 9900 + 3600 = 13500.
std::int64_t HitAllowance() {
  // A layout set pays its GridValue, 300 at the most.
  std::int64_t bonus = LevelObjects.LayoutCount > 0 ? MostPaid(300) : 0;
  for (std::int32_t i = 0; i < Bounded(ComboDefTables.ComboCount, kComboDefCount); ++i)
    bonus = std::max(bonus, MostPaid(ComboDefTables.ComboDefs[i].Points));
  return kCheerOnly - 1 + bonus;
}

void RenewCombos() { Combos = ComboValues{}; }

}  // namespace scoring
