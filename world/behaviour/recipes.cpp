// The recipe interpreter: the 62 step commands of shootable elements, the step advance and the end rules.
#include "world/behaviour/recipes.h"

#include <cstring>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/common.h"
#include "world/behaviour/extra.h"
#include "world/drawing/camera.h"
#include "world/drawing/sparkle.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

namespace behaviour {

namespace {

// Bounds the redraws in SeqChooseRnd. A list made up of egg-throwing recipes would otherwise loop
// without end while the egg limit is reached; after the tenth draw the last pick stands.
constexpr int kMaxChooseDraws = 10;

// All that one command needs. e refers to the live element, while r, flags and the arguments are
// fixed when the step begins. A command may therefore change e.FlyFrame, and later code can still
// ask which recipe the step belonged to.
struct Step {
  int slot;
  Element& e;
  ActorDef& a;
  int r;
  std::uint16_t flags;
  int frameSlot;
  int arg1, arg2, arg3;
};

// A recipe is usable when its number exists, it has at least one step and its frame list is
// present. The switching commands test this before they write FlyFrame.
bool RecipeOk(const ActorDef& a, int r) { return r >= 0 && r < a.insCount && a.insLength[r] > 0 && a.insFrames[r]; }

Element* Target(int slot) { return slot >= 0 && slot < Elements.ElementCount ? &ElementTable[slot] : nullptr; }

// The element a RunTargetNames entry names; null (with a trace) for a bad entry or a missing name.
Element* Named(const Step& s, int index) {
  if (index < 0 || index >= kRunTargetCount) {
    BehaviourTrace("run target out of range", s.slot, index);
    return nullptr;
  }
  // The local copy is closed with a terminator by force, so a name that fills its whole table
  // entry can't make the lookup read past the end.
  char name[kRunTargetNameSize];
  std::memcpy(name, ActorDefs.RunTargetNames[index], sizeof name);
  name[sizeof name - 1] = '\0';
  return Target(spawning::FindElementByName(name));
}

// "switch to n": the recipe must exist, else the element stays where it is.
bool SwitchTo(const Step& s, int n) {
  if (!RecipeOk(s.a, n)) {
    BehaviourTrace("recipe command names no recipe", s.slot, n);
    return false;
  }
  s.e.FlyFrame = static_cast<std::int16_t>(n);
  // The common advance in RunRecipeCommand still follows a switch, so the element goes on at step
  // 1 of the new recipe, not step 0.
  s.e.InsFrame = 0;
  // Elements without ShootsCount carry their hits over into the next recipe.
  if (s.e.ShootsCount) s.e.HitsReceived = 0;
  return true;
}

// e.Flip is the master value. The sprite's mirror field is written from it each time, so the two
// stay in agreement.
void Flip(const Step& s) {
  s.e.Flip = s.e.Flip ? 0 : 1;
  SetSprite(s.e, SpriteField::Mirror, s.e.Flip);
  SetSprite(s.e, SpriteField::ClearCache, 1);
}

// Starts another element on recipe k with a small upward hop. Unlike SwitchTo it makes no check
// that k exists in the target's actor; RunRecipeCommand returns without acting on a number that
// names no recipe.
void StartOn(Element& t, int k) {
  t.FlyFrame = static_cast<std::int16_t>(k);
  t.InsFrame = 0;
  t.FallSpeedY = -5;
}

// The margin is a thirtieth of the screen on each side. At 800 by 600 the point must lie strictly
// between 26 and 774 across and between 20 and 580 down.
bool InsideViewMargins(const Element& e) {
  const SpriteView v = ViewOf(e);
  const int mx = SpriteObjectSettings.ScreenWidth / 30, my = SpriteObjectSettings.ScreenHeight / 30;
  return v.screenX > mx && v.screenX < SpriteObjectSettings.ScreenWidth - mx && v.screenY > my &&
         v.screenY < SpriteObjectSettings.ScreenHeight - my;
}

// A list that comes back has a count from 1 up to the table's width, so callers may take a
// remainder by count and index choices with the result.
const ChooseListEntry* Choices(const Step& s) {
  if (s.arg1 < 0 || s.arg1 >= kChooseListCount) {
    BehaviourTrace("choice list out of range", s.slot, s.arg1);
    return nullptr;
  }
  const ChooseListEntry& c = ActorDefs.ChooseList[s.arg1];
  if (c.count <= 0 || c.count > kChooseListChoices) return nullptr;
  return &c;
}

// The choices are offsets from the running recipe: in recipe 4, a choice of 3 leads to recipe 7. A
// pick that throws an egg is drawn again while no egg can be thrown; other picks are taken at
// once.
void SeqChooseRnd(const Step& s) {
  const ChooseListEntry* c = Choices(s);
  if (!c) return;
  ChooseListEntry& list = ActorDefs.ChooseList[s.arg1];
  int target = s.r;
  for (int draw = 0; draw < kMaxChooseDraws; ++draw) {
    int k;
    // Alone, the pick is random. With several players it comes from the list's own cursor without
    // a random draw, so a list of three gives 0, 1, 2, 0 in turn.
    if (WorldOptions.SinglePlayer) {
      k = os::Rand() % list.count;
    } else {
      // The cursor stays below the count so that it never overflows.
      if (list.cursor < 0 || list.cursor >= list.count) list.cursor = 0;
      k = list.cursor;
      list.cursor = static_cast<std::int16_t>((list.cursor + 1) % list.count);
    }
    target = s.r + list.choices[k];
    if (!RecipeOk(s.a, target) || !(s.a.insFlags[target] & kInsThrEgg)) break;
    // The view test is left out with several players, because it depends on this machine's screen
    // size and view. The egg limit counts in both cases.
    bool redraw;
    if (WorldOptions.SinglePlayer)
      redraw = !InsideViewMargins(s.e) || Hooks().eggLimitReached();
    else
      redraw = Hooks().eggLimitReached();
    if (!redraw) break;
  }
  // The loop also stops on a target that doesn't exist, so the check is needed again here. The
  // element then stays in its recipe and simply advances.
  if (!RecipeOk(s.a, target)) {
    BehaviourTrace("choice names no recipe", s.slot, target);
    return;
  }
  s.e.FlyFrame = static_cast<std::int16_t>(target);
  s.e.InsFrame = 0;
  if (s.e.ShootsCount) s.e.HitsReceived = 0;
  s.e.FallSpeedY = 0;
}

// SEQ_CHOOSE_RND_DED and _TIMER1: the last choice when out, else one of the others.
void SeqChooseLast(const Step& s, bool out) {
  // With several players the command does nothing and the recipe moves on to its next step.
  if (!WorldOptions.SinglePlayer) return;
  const ChooseListEntry* c = Choices(s);
  if (!c) return;
  int k;
  // With four choices, out takes index 3 and otherwise 0 to 2 is drawn. A single choice must go
  // this way too, since the draw would take a remainder by zero.
  if (out || c->count == 1)
    k = c->count - 1;
  else
    k = os::Rand() % (c->count - 1);
  if (SwitchTo(s, s.r + c->choices[k])) s.e.FallSpeedY = 0;
}

void IsDead(const Step& s) {
  s.e.MustBeKill = 0;
  ++BehaviourValues.MustKillDeaths;
  // A marked death keeps the chain step and allows 240 ticks for the next one. An unmarked death
  // sets the chain back to 0 and allows 600.
  if (s.e.ChainMarked) {
    BehaviourValues.ChainTick = PlayState.LogicTick + 240;
    s.e.ChainMarked = 0;
  } else {
    BehaviourValues.ChainTick = PlayState.LogicTick + 600;
    BehaviourValues.Round.ChainStep = 0;
  }
  // An angel isn't respawned yet, because it still has to rise out of view. EndRule does it once
  // the top is passed.
  if (s.e.TakeOnlyIndex >= 0 && !(s.flags & kInsAngel)) Hooks().respawnFromPool(s.slot);
  if (WorldOptions.SinglePlayer)
    BehaviourValues.KillerTick =
        PlayState.LogicTick + 120 * static_cast<std::uint64_t>(LevelObjects.Params.KillerStart2);
}

// Layer scroll is held in tenths of a unit. An element at X 500 on a layer with ScrollX 1200
// appears at 380. Without a valid layer the world position is used as it is.
void ScreenPosition(const Element& e, float* sx, float* sy) {
  const Layer* l = e.DistanceLayer >= 0 && e.DistanceLayer < Layers.LayerCount ? &LayerTable[e.DistanceLayer] : nullptr;
  *sx = e.X - (l ? l->ScrollX / 10.0f : 0.0f);
  *sy = e.Y - (l ? l->ScrollY / 10.0f : 0.0f);
}

void DedForCombo(const Step& s) {
  if (level::LevelTraits().comboDeathsCountGoal) ++PlayState.LevelGoalCounters[kGoalComboDeaths];
  // Set before the members are walked, because this element is normally one of them and would
  // otherwise keep its own combo incomplete.
  s.e.DeadForCombo = 1;
  float sx, sy;
  ScreenPosition(s.e, &sx, &sy);
  // An element that belongs to no usable combo is paid its own points straight away.
  const int c = s.e.ComboIndex;
  if (c < 0 || c >= ComboDefTables.ComboCount || c >= kComboDefCount) {
    BehaviourTrace("DEDFORCOMBO without a combo", s.slot, c);
    scoring::AddRulePoints(s.e.InitialPower, static_cast<int>(sx + 50.0f), static_cast<int>(sy + 30.0f));
    return;
  }
  ComboDef& combo = ComboDefTables.ComboDefs[c];
  // The combo keeps a world position, whereas the points calls in this method take screen
  // positions from ScreenPosition.
  combo.PosX = static_cast<std::uint16_t>(static_cast<int>(s.e.X + 50.0f));
  combo.PosY = static_cast<std::uint16_t>(static_cast<int>(s.e.Y + 30.0f));
  bool complete = true;
  int shooter = PlayState.LocalPlayerId;
  const int members = combo.MemberCount < kComboMembers ? combo.MemberCount : kComboMembers;
  for (int i = 0; i < members; ++i) {
    const Element* m = Target(combo.Members[i]);
    // A member slot that names no element doesn't hold up the combo.
    if (!m) continue;
    if (!m->DeadForCombo) {
      complete = false;
      break;
    }
    // Among the members that were shot down, the last in list order names the shooter, which need
    // not be the latest shot.
    if (m->ShotDownTick > 0) shooter = m->LastShooter;
  }
  if (complete) {
    combo.Pending = 1;
    combo.DueTick = PlayState.LogicTick;
    // If another player finished the combo, it is closed here and taken off the pending state, so
    // this machine falls through to the element's own points below.
    if (!WorldOptions.SinglePlayer && shooter != PlayState.LocalPlayerId) {
      combo.Closed = 1;
      combo.Pending = 0;
    }
  }
  // While the combo is pending the element's single points are withheld. They are paid if members
  // are still alive or if the combo was closed for another player.
  if (!complete || !combo.Pending)
    scoring::AddRulePoints(s.e.InitialPower, static_cast<int>(sx + 50.0f), static_cast<int>(sy + 30.0f));
}

// Called again and again by the same recipe. While seconds remain in the clock mode, each call
// turns a slice of them into points and steps the recipe back; when none are left, or in another
// mode, the first branch finishes.
void ClassicOverCommand(const Step& s) {
  if (PlayState.RoundSeconds < 1 || PlayState.GameMode != kGameModeAgainstClock) {
    Timer.ClockRunning = 1;
    PlayState.Round.InputBlocked = 0;
    Hooks().setInfoPanelTexts();
    if (PlayState.GameMode == kGameModeAgainstClock) {
      BehaviourValues.ClassicOver = 1;
      s.e.LayerBits = 0;
      s.e.Destroyable = 0;
    } else if (PlayState.GameMode == kGameModeScoreChase) {
      Hooks().openInfoOverlay();
    }
    return;
  }
  Timer.ClockRunning = 0;
  PlayState.Round.InputBlocked = 1;
  if (GameMusic.AlarmPlaying) StopAlarmLoop();
  BehaviourValues.Round.MultiplierActive = 0;
  Hooks().triggerHudFlash();
  Hooks().stopSound(SharedResources.WhistleVoice + 0x200);
  static const int kBase[3] = {10, 20, 35};
  // A difficulty outside 0 to 2 is paid at the middle rate.
  int base = kBase[WorldOptions.Difficulty >= 0 && WorldOptions.Difficulty <= 2 ? WorldOptions.Difficulty : 1];
  const int left = PlayState.RoundSeconds;
  // Bigger slices go first, and the pay per second stays the same. At base 20, 27 seconds fall to
  // 17, 7, 2, 1 and 0 and pay 200, 200, 100, 20 and 20, which makes 540 or 27 times 20.
  if (left >= 11) {
    PlayState.RoundSeconds -= 10;
    base *= 10;
  } else if (left >= 6) {
    PlayState.RoundSeconds -= 5;
    base *= 5;
  } else {
    PlayState.RoundSeconds -= 1;
  }
  // Paid at "JAJO"; without it, at the element's own sprite.
  const Element* jajo = Target(spawning::FindElementByName("JAJO"));
  const SpriteView v = ViewOf(jajo ? *jajo : s.e);
  // The lock is lifted for this one payment and then put back as it was, so the time bonus counts
  // even while points are locked.
  const std::uint8_t locked = BehaviourValues.Round.PointsLocked;
  BehaviourValues.Round.PointsLocked = 0;
  scoring::AddRulePoints(base, v.screenX + 90, v.screenY);
  BehaviourValues.Round.PointsLocked = locked;
  Hooks().playVoice(SharedResources.BonusVoice, SoundSettings.SoundVolume, 127, 0);
  // With the advance that follows, the net move is four steps back: from step 9 the recipe resumes
  // at step 5 and comes round to this command again.
  s.e.InsFrame = static_cast<std::int16_t>(s.e.InsFrame - 5);
}

void Stars(const Step& s) {
  const Layer* main =
      Layers.MainLayer >= 0 && Layers.MainLayer < Layers.LayerCount ? &LayerTable[Layers.MainLayer] : nullptr;
  // The point is a world position on the main layer, less its scroll in tenths and a fixed offset.
  // With arg1 900 and ScrollX 2000, x is 900 - 200 - 100 = 600.
  const int x = static_cast<int>(static_cast<float>(s.arg1) - (main ? main->ScrollX / 10.0f : 0.0f) - 100.0f);
  const int y = static_cast<int>(static_cast<float>(s.arg2) - (main ? main->ScrollY / 10.0f : 0.0f) - 300.0f);
  if (s.arg3 >= 0 && s.arg3 <= 2) {
    drawing::ResetStarTrail(s.arg3, x, y);
  } else if (s.arg3 == 3) {
    // Kind 3 takes turns: an odd turn restarts trail 3, drawn 30 lower, and an even one trail 4.
    if (BehaviourValues.StarTrailTurn & 1)
      drawing::ResetStarTrail(3, x, y + 30);
    else
      drawing::ResetStarTrail(4, x, y);
    ++BehaviourValues.StarTrailTurn;
  }
}

void ThrEgg(const Step& s) {
  // Alone, an element outside the view margins throws nothing; with several players the throw goes
  // ahead wherever it is.
  if (WorldOptions.SinglePlayer && !InsideViewMargins(s.e)) return;
  std::int32_t wx = 0, wy = 0;
  // The camera's projection: a mirrored sprite's point lies a frame width further right.
  drawing::SpriteToWorld(s.e.SpriteObjectSlot, s.e.Depth, &wx, &wy);
  // The offset grows with the element and changes side when it is mirrored. At scale 1.5 an arg1
  // of 20 becomes 30, or -30 when mirrored.
  int ox = static_cast<int>(static_cast<float>(s.arg1) * s.e.SetScale);
  if (ViewOf(s.e).mirror) ox = -ox;
  const LevelObjectDef* o = play::ObjectOf(s.e);
  BehaviourValues.BossThrowing = s.e.ObjUp && o && o->EnergyKind == 3;
  // The boss's side of the view: a boss in the outer thirds aims its eggs across.
  if (BehaviourValues.BossThrowing) {
    const int sx = ViewOf(s.e).screenX;
    // With a screen 900 wide, a boss left of 300 gives -1, right of 600 gives 1, and between them
    // 0.
    LevelRules.BossSide = sx < SpriteObjectSettings.ScreenWidth / 3       ? -1
                          : sx > 2 * SpriteObjectSettings.ScreenWidth / 3 ? 1
                                                                          : 0;
  }
  Hooks().throwEgg(wx + ox, static_cast<int>(static_cast<float>(wy) + static_cast<float>(s.arg2) * s.e.SetScale),
                   s.e.Depth, false);
  // Both values are meant for the one throwEgg call above. They are cleared so that the next
  // thrower doesn't inherit them.
  BehaviourValues.BossThrowing = 0;
  LevelRules.BossSide = 0;
}

bool ChOk(const Step& s, int ch) {
  if (ch >= 0 && ch < kChSlots) return true;
  BehaviourTrace("CH slot out of range", s.slot, ch);
  return false;
}

// An actor whose santa is neither 0 nor 1 gets -1, which ChOk then turns away.
int WalkerSlot(const Step& s) {
  const int santa = s.a.santa;
  if (santa < 0 || santa > 1) return -1;
  return BehaviourValues.WalkerCh[santa];
}

// Returns false when the step must end without the advance (END_OF_INTRO).
bool Command(const Step& s, int code) {
  Element& e = s.e;
  switch (code) {
    case kCmdSeq: SwitchTo(s, s.r + s.arg1); break;
    // With several players arg1 is taken without a random draw.
    case kCmdSeqRnd: SwitchTo(s, s.r + (!WorldOptions.SinglePlayer || (os::Rand() & 1) ? s.arg1 : s.arg2)); break;
    case kCmdSeqChooseRnd: SeqChooseRnd(s); break;
    case kCmdSeqChooseRndDed: SeqChooseLast(s, e.Energy < 1); break;
    case kCmdSeqChooseRndTimer1: SeqChooseLast(s, Timer.RecipeTimer1 < 1); break;
    case kCmdStartTimer1: Timer.RecipeTimer1 = s.arg1; break;
    case kCmdIfShootSeq:
      if (e.HitsReceived >= s.arg1) {
        SwitchTo(s, s.r + s.arg2);
        e.FallSpeedY = 0;
        if (level::LevelTraits().shotSequencesCountKills && WorldOptions.SinglePlayer) level::CountLevelKill(s.slot);
      }
      break;
    case kCmdIfShootSeqSync:
    case kCmdIfShootSeqSyncRun:
      if (e.HitsReceived >= s.arg1) {
        // Unlike SwitchTo this leaves InsFrame alone, so the new recipe carries on in step with
        // the old one: hit at step 4, it goes on at step 5.
        if (RecipeOk(s.a, s.r + s.arg2))
          e.FlyFrame = static_cast<std::int16_t>(s.r + s.arg2);
        else
          BehaviourTrace("recipe command names no recipe", s.slot, s.r + s.arg2);
        if (e.ShootsCount) e.HitsReceived = 0;
        if (code == kCmdIfShootSeqSyncRun) {
          if (Element* t = Named(s, s.arg3)) {
            t->Power = 0;
            t->OwnerPlayer = e.OwnerPlayer;
          }
          if (Element* b = Target(spawning::FindElementByName("BOJA2_D"))) b->Y = 10000.0f;
        }
      }
      break;
    case kCmdFlipSeq:
      SwitchTo(s, s.r + s.arg1);
      Flip(s);
      break;
    case kCmdIfFlipSeq:
      // The side is read before Flip changes it, so repeated use alternates between the two
      // recipes.
      SwitchTo(s, s.r + (e.Flip ? s.arg2 : s.arg1));
      Flip(s);
      break;
    case kCmdZeroShoots: e.HitsReceived = 0; break;
    case kCmdReset:
      SwitchTo(s, 0);
      e.Power = 20;
      break;
    case kCmdResetSeq:
      SwitchTo(s, s.r + s.arg1);
      e.Power = 20;
      e.Drift = static_cast<std::int16_t>(level::SingleRandomRange(-50, 50));
      break;
    // The common advance adds one more step: a JMP of -3 at step 5 goes on at step 3.
    case kCmdJmp: e.InsFrame = static_cast<std::int16_t>(e.InsFrame + s.arg1); break;
    case kCmdRun:
      if (Element* t = Named(s, s.arg1)) {
        // Power 0 sets the target off, as a hit would. The RUN_REC commands instead need a target
        // with power left and pick its recipe.
        t->Power = 0;
        t->FallSpeedY = -5;
        if (level::LevelTraits().runningCiezCountsGoal && std::strcmp(t->Name, "CIEZ") == 0)
          BehaviourValues.LevelKillCounters[kKillLevelTwoCiez] = 1;
      }
      break;
    case kCmdSetDestroyable:
      if (Element* t = Named(s, s.arg1)) t->Destroyable = 1;
      break;
    case kCmdRunRec:
      if (Element* t = Named(s, s.arg1); t && t->Power > 0) StartOn(*t, s.arg2);
      break;
    case kCmdRunRecIfl:
      // The extra test on recipe 0 keeps a target that is already busy from being started over.
      if (Element* t = Named(s, s.arg1); t && t->Power > 0 && t->FlyFrame == 0) StartOn(*t, s.arg2);
      break;
    case kCmdRunRecAt: {
      Element* named = Named(s, s.arg1);
      if (!named) break;
      const int base = static_cast<int>(named - ElementTable);
      int t = base;
      int steps = 0;
      // Looks from the named element onward for one that isn't yet in recipe arg2, testing at most
      // 30. The bound on t comes before the table read; if the table ends first, Target gives null
      // and nothing starts.
      while (steps < 30 && t < Elements.ElementCount && ElementTable[t].FlyFrame == s.arg2) {
        ++t;
        ++steps;
      }
      // All 30 were busy, so one is picked by the shared draw and started again.
      if (steps >= 30) t = base + level::SharedRand(31);
      Element* target = Target(t);
      if (target && target->Power > 0) {
        target->FlyFrame = static_cast<std::int16_t>(s.arg2);
        // A drawn first step keeps elements started together from moving in unison.
        target->InsFrame = static_cast<std::int16_t>(level::SharedRand(5));
        target->FallSpeedY = -5;
        target->X = e.X;
        target->Y = e.Y;
        target->Depth = static_cast<std::int16_t>(e.Depth + 1);
      }
      break;
    }
    case kCmdMultiRunRec: {
      if (s.arg1 < 0 || s.arg1 >= kMultiRunCount) {
        BehaviourTrace("MULTI_RUN_REC out of range", s.slot, s.arg1);
        break;
      }
      const MultiRunEntry& m = ActorDefs.MultiRunRec[s.arg1];
      const int n = m.count < kMultiRunEntries ? m.count : kMultiRunEntries;
      for (int i = 0; i < n; ++i) {
        char name[kMultiRunNameSize];
        std::memcpy(name, m.names[i], sizeof name);
        name[sizeof name - 1] = '\0';
        Element* t = Target(spawning::FindElementByName(name));
        if (!t) continue;
        // A target on an inactive layer is set off by Power 0. One on an active layer is put into
        // the listed recipe, provided it still has power.
        if ((t->LayerBits & BehaviourValues.ActiveLayerMask) == 0) {
          t->Power = 0;
          t->FallSpeedY = -5;
        } else if (t->Power > 0) {
          StartOn(*t, m.values[i]);
        }
      }
      break;
    }
    case kCmdDist: e.Depth = static_cast<std::int16_t>(e.Depth + s.arg1); break;
    case kCmdSetDist:
      if (s.arg1 >= 0 && s.arg1 < Layers.LayerCount)
        e.Depth = static_cast<std::int16_t>(LayerTable[s.arg1].Depth + s.arg2);
      else
        BehaviourTrace("SETDIST names no layer", s.slot, s.arg1);
      break;
    case kCmdSetBaseDist:
      e.Depth = static_cast<std::int16_t>(MainLayerDepth() + s.arg1);
      e.Sort = 0;
      break;
    case kCmdSetSort: e.Sort = static_cast<std::int16_t>(s.arg1); break;
    case kCmdShift:
      e.X += static_cast<float>(s.arg1) * e.SetScale;
      e.Y += static_cast<float>(s.arg2) * e.SetScale;
      break;
    case kCmdFlipShift:
      Flip(s);
      e.X += static_cast<float>(s.arg1) * e.SetScale;
      e.Y += static_cast<float>(s.arg2) * e.SetScale;
      break;
    case kCmdFlip: Flip(s); break;
    case kCmdSetDy: e.FallSpeedY = static_cast<std::int16_t>(s.arg1); break;
    case kCmdSetPos:
      e.X = static_cast<float>(s.arg1);
      e.Y = static_cast<float>(s.arg2);
      break;
    case kCmdHide:
      // Moved far out of view. An element with a CH number also leaves its layers.
      e.X = 50000.0f;
      if (e.ChNr >= 0) e.LayerBits = 0;
      break;
    case kCmdEarthquake:
      BehaviourValues.Round.QuakeActive = 1;
      BehaviourValues.QuakeTicks = 60;
      break;
    case kCmdThrEgg: ThrEgg(s); break;
    case kCmdDedArea:
      // The blast runs only where the local player fired the last shot, so its kills are credited
      // to that player.
      if (e.LastShooter == PlayState.LocalPlayerId) {
        const SpriteView v = ViewOf(e);
        shooting::BlastElementsInRect(v.screenX - 320, v.screenY - 400, v.screenX + 320, v.screenY + 400, 1,
                                      PlayState.LocalPlayerId);
      }
      break;
    case kCmdIsDead: IsDead(s); break;
    case kCmdDecEnergy:
      if (e.Energy > 0) e.Energy = static_cast<std::int16_t>(e.Energy - 1);
      BehaviourValues.KillerTick =
          PlayState.LogicTick + 60 * static_cast<std::uint64_t>(LevelObjects.Params.KillerStart2);
      break;
    case kCmdPointsXY:
    case kCmdPointsXYAbs:
      if (WorldOptions.SinglePlayer) {
        float sx, sy;
        ScreenPosition(e, &sx, &sy);
        int fx = 0, fy = 0;
        // POINTS_XY adds the frame's cut offset to the position; the other form leaves it at zero.
        if (code == kCmdPointsXY) Hooks().frameCut(s.frameSlot, &fx, &fy);
        scoring::AddPoints(s.arg1, static_cast<int>(sx) + fx + s.arg2, static_cast<int>(sy) + fy + s.arg3);
      }
      break;
    case kCmdDedForCombo: DedForCombo(s); break;
    case kCmdStars: Stars(s); break;
    case kCmdClassicOver: ClassicOverCommand(s); break;
    case kCmdArcadeOver:
      if (PlayState.GameMode == kGameModeScoreChase) {
        BehaviourValues.ArcadeOver = 1;
        e.X = 16000.0f;
      }
      break;
    case kCmdBonusOver: BehaviourValues.BonusOver = 1; break;
    case kCmdBossDead: BehaviourValues.BossDead = 1; break;
    case kCmdHideInterface:
      if (PlayState.GameMode == kGameModeScoreChase) Hooks().finishRoundHud(0);
      break;
    case kCmdScrr: PlayState.ShellFlags.AutoScrollMode = 2; break;
    case kCmdPlayIntro:
      Hooks().requestMusic("INTMUS2.PCM");
      Hooks().setFrameRate(60);
      PlayState.Round.InputBlocked = 1;
      BehaviourValues.IntroPlaying = 1;
      break;
    // Returning false makes RunRecipeCommand stop at once, so the advance and end rule don't touch
    // the element after the new game has been set up.
    case kCmdEndOfIntro: Hooks().newGame(); return false;
    case kCmdExtra: RunExtraCommand(s.slot, s.arg1); break;
    case kCmdChBusy:
      if (!ChOk(s, e.ChNr)) break;
      BehaviourValues.ChBusy[e.ChNr] = 1;
      // A slot that was reserved when it became busy is flagged for a gift as well.
      if (BehaviourValues.ChReserved[e.ChNr]) BehaviourValues.ChGift[e.ChNr] = 1;
      if (e.ChNr == 5) {
        e.Depth = static_cast<std::int16_t>(MainLayerDepth());
        e.Sort = -901;
      } else {
        e.Depth = static_cast<std::int16_t>(MainLayerDepth() - 5);
      }
      break;
    case kCmdChFree: {
      if (!ChOk(s, e.ChNr)) break;
      BehaviourValues.ChBusy[e.ChNr] = 0;
      // A special is launched only if the slot is freed from a recipe below 12.
      if (e.FlyFrame < 12) {
        const SpriteView v = ViewOf(e);
        std::int32_t wx = 0, wy = 0;
        Hooks().screenToWorld(v.screenX + 25, v.screenY + 50, e.Depth, &wx, &wy);
        Hooks().launchSpecial(wx + 10, wy + 5, e.Depth, 30, 1);
      }
      e.Depth = static_cast<std::int16_t>(MainLayerDepth());
      if (e.ChNr == 5) e.Sort = -2000;
      ++Timer.KillRateCounter;
      break;
    }
    case kCmdChBusy2:
    case kCmdChFree2: {
      const int ch = WalkerSlot(s);
      if (ChOk(s, ch)) BehaviourValues.ChBusy2[ch] = code == kCmdChBusy2 ? 1 : 0;
      break;
    }
    default: break;  // ACTIVE, RUN_AT, DEDALL, STAY, UNFEATHER, 26, SCALE, CONST and ANGEL act elsewhere
  }
  return true;
}

// The flags are tried in order, so a cycle wins over an angel and an angel over a fall. The flags
// and step count are those of the recipe the step began in.
void EndRule(const Step& s) {
  Element& e = s.e;
  const int count = s.a.insLength[s.r];
  if (s.flags & kInsCycle) {
    e.InsFrame = 0;
  } else if (s.flags & kInsAngel) {
    e.InsFrame = 0;
    // An angel repeats its recipe until it is above the top of the view at its depth. Then it goes
    // back to its pool, or leaves its layers if it has none.
    if (static_cast<float>(Hooks().projectYMin(200, e.Depth)) > e.Y) {
      e.FlyFrame = 0;
      e.InsFrame = 0;
      e.Power = -1;
      e.HitsReceived = 0;
      if (e.TakeOnlyIndex >= 0)
        Hooks().respawnFromPool(s.slot);
      else
        e.LayerBits = 0;
    }
  } else if (s.flags & (kInsFallDown | kInsFallDownRnd)) {
    // A falling element holds its last step until it lands: with six steps InsFrame stays at 5,
    // and that step's command runs again on each pass.
    if (e.InsFrame >= count) e.InsFrame = static_cast<std::int16_t>(count - 1);
    if (e.Y > static_cast<float>(Hooks().projectYMax(200, e.Depth))) {
      // Below the bottom edge the next recipe follows; the last one wraps to 0.
      e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1 >= s.a.insCount ? 0 : e.FlyFrame + 1);
      e.InsFrame = 0;
      e.Power = -1;
      e.HitsReceived = 0;
      e.FlyFront = 0;
      // From here on the pool tests in IsDead and the angel rule no longer apply to this element.
      e.TakeOnlyIndex = -1;
      e.FlyFall = 0;
      if (s.a.santa >= 0) {
        Hooks().pickFreeSpawnSlot(s.slot);
        Hooks().playVoice(SharedResources.ParcelVoice, SoundSettings.SoundVolume, 127, 0);
      }
      const LevelObjectDef* o = play::ObjectOf(e);
      if (o && o->Cartridge >= 0) Hooks().playVoice(SharedResources.ParcelVoice, SoundSettings.SoundVolume, 127, 0);
    }
    if (level::LevelTraits().parcelsLandWithSound && e.Y > 570.0f && e.FlyFrame == 6) {
      Hooks().playVoice(SharedResources.ParcelVoice, SoundSettings.SoundVolume, 127, 0);
      e.FlyFrame = 7;
    }
  } else {
    if (s.r != s.a.insCount - 1) {
      e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
      // If the next recipe is unusable, the element starts again from recipe 0.
      if (!RecipeOk(s.a, e.FlyFrame)) e.FlyFrame = 0;
      e.InsFrame = 0;
      e.Power = 20;
      if (e.ShootsCount) e.HitsReceived = 0;
    } else {
      // After its last recipe a one-time element rests on the final step with Power -1, out of
      // sight if HideAfterUse is set. Others begin again at recipe 0 with fresh power.
      if (e.RecipesOnce) {
        e.Power = -1;
        e.InsFrame = static_cast<std::int16_t>(count - 1);
        if (e.ShootsCount) e.HitsReceived = 0;
        if (e.HideAfterUse) e.X = -10000.0f;
      } else {
        e.FlyFrame = 0;
        e.Power = 20;
        e.InsFrame = 0;
        if (e.ShootsCount) e.HitsReceived = 0;
      }
      // Reached in both cases, so a repeating element sets off its linked one at the end of each
      // full round.
      if (Element* c = Target(e.JoinedEndObject)) c->Power = 0;
    }
  }
}

}  // namespace

// Fetches the step's command and arguments, lets Command act, then advances and applies the end
// rule. The caller passes r because Command may already have changed FlyFrame by the time the end
// rule needs it.
void RunRecipeCommand(int slot, int r, std::uint16_t flags, int frameSlot) {
  if (slot < 0 || slot >= Elements.ElementCount) return;
  Element& e = ElementTable[slot];
  ActorDef& a = ActorRef(e);
  if (!RecipeOk(a, r)) return;
  int code = kCmdNone, arg1 = 0, arg2 = 0, arg3 = 0;
  const int step = e.InsFrame;
  // A step outside the recipe runs no command but still advances, so the end rule can bring it
  // back into range. A missing command or argument table reads as 0.
  if (step >= 0 && step < a.insLength[r]) {
    code = a.insCommand[r] ? a.insCommand[r][step] : 0;
    arg1 = a.insArg1[r] ? a.insArg1[r][step] : 0;
    arg2 = a.insArg2[r] ? a.insArg2[r][step] : 0;
    arg3 = a.insArg3[r] ? a.insArg3[r][step] : 0;
  }
  const Step s{slot, e, a, r, flags, frameSlot, arg1, arg2, arg3};
  if (!Command(s, code)) return;
  // A frame pushed below the start (CLASSIC_OVER, EXTRA, a JMP back) starts over at step 0.
  if (e.InsFrame < -1) e.InsFrame = -1;
  e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
  // JMP applies the end rule wherever it lands. A falling recipe that loops by jumping back never
  // reaches its last step, and this is what still tests it for landing.
  if (e.InsFrame >= a.insLength[r] || code == kCmdJmp) EndRule(s);
}

}  // namespace behaviour
