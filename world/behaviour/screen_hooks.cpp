// The shootable step's rules of single levels: the mascot's screen elements, level 10's "MK0", level 12's menu
// scene, level 20's stage and level 21's launches.
#include "world/behaviour/screen_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/input.h"
#include "world/behaviour/common.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/play/mascot.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"

namespace behaviour {

namespace {

// Compared with an element's Power, which on these screen elements tells which picture they are.
constexpr std::int16_t kPictureTired = 851, kPictureFalling = 852;
// Far below the screen, so a hidden element is out of view by position as well as by its visible
// flag.
constexpr float kHiddenY = 10502.0f;
constexpr std::uint8_t kEscape = 1;

// An entry without an actor counts as absent, as does a slot outside the table or the part of it
// in use.
Element* Live(std::int32_t slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  Element& e = ElementTable[slot];
  return e.ActorDefIndex < 0 ? nullptr : &e;
}

void Hide(Element& e) {
  SetSprite(e, SpriteField::Visible, 0);
  e.Y = kHiddenY;
}

// Frank drops ever faster once his power has run out; squared in 64 bits, held inside the float range.
float FallDrop() {
  // After 40 ticks the drop is 1600 / 20 = 80, after 100 ticks 500. No ticks means no drop.
  if (LevelRules.FrankFallTicks <= 0) return 0.0f;
  const std::int64_t t = LevelRules.FrankFallTicks;
  return static_cast<float>(std::min<std::int64_t>(t * t / 20, 100000000));
}

// The first ten calls finish the round's display and count up. Later calls mark the round as over
// and open the overlay, unless it is already shown.
void FrankGone() {
  if (LevelRules.FrankGoneTicks < 10) {
    ++LevelRules.FrankGoneTicks;
    Hooks().finishRoundHud(1);
    return;
  }
  PlayState.Round.RoundOver = 1;
  if (!Hooks().roundOverShown()) Hooks().openRoundOverOverlay();
}

}  // namespace

void UpdateScreenElement(int slot) {
  Element& e = ElementTable[slot];
  if (PlayState.GameMode == kGameModeAgainstClock) {
    SetSprite(e, SpriteField::Visible, 0);
    e.Y = 10002.0f;
    return;
  }
  const bool collapsed = Mascot.Round.FrankState == kFrankCollapse;
  const bool resultShown = PlayState.Round.ResultHudShown != 0;
  if (e.Power == kPictureTired) {
    e.InsFrame = collapsed ? 1 : 0;
    if (resultShown) Hide(e);
  }
  if (e.Power == kPictureFalling) e.InsFrame = collapsed ? 1 : 0;
  // The -1 test makes this run once: the first meter element found registers itself and is
  // settled.
  if (e.Power == kFrankMeterPower && PlayState.GameMode == kGameModeScoreChase && Mascot.Round.FrankMeterActor == -1) {
    Mascot.Round.FrankMeterActor = slot;
    play::SettleFrankMeter();
  }
  if (e.Power == kFrankActorPower) Mascot.Round.FrankActor = slot;
  // Returns before any placing, so the position code below can't bring a hidden element back.
  if (PlayState.ShellFlags.RoundPaused || Combos.Round.WaveCleared || (e.Power == kFrankMeterPower && collapsed)) {
    Hide(e);
    return;
  }
  const float x = static_cast<float>(SpriteObjectSettings.ScreenWidth / 2 - 30),
              y = static_cast<float>(SpriteObjectSettings.ScreenHeight - 72);
  e.X = x;
  if (collapsed && (e.Power == kPictureFalling || e.Power == kFrankActorPower)) {
    // On a screen 600 high y is 528 and the limit below is 1840. The drop passes it at 163 ticks,
    // where it is 1328; until then the gone counter is held at 0.
    e.Y = y + FallDrop();
    if (e.Y <= static_cast<float>(SpriteObjectSettings.ScreenHeight + 1240))
      LevelRules.FrankGoneTicks = 0;
    else
      FrankGone();
  } else {
    e.Y = resultShown ? kHiddenY : y;
  }
  SetSprite(e, SpriteField::Parallax, 0);
}

// False tells the caller to abandon the step because a new game has begun.
bool RunLevelStepHooks(int slot) {
  Element& e = ElementTable[slot];
  if (level::LevelTraits().markerWobbles && slot == RoundPrep.LevelTenMarker) {
    if (e.FlyFrame == 10) LevelRules.WobblePhase = 0;
    if (e.FlyFrame > 4) {
      const int phase = LevelRules.WobblePhase;
      // X reads the sine table at twice the phase and a quarter of the strength, so the sideways
      // sway is quicker and narrower than the vertical one.
      e.X += static_cast<float>(SineTable[(2 * phase) % kSineTableSize]) / 40.0f;
      e.Y += static_cast<float>(SineTable[phase % kSineTableSize]) / 10.0f;
      LevelRules.WobblePhase = (phase + 3) % kSineTableSize;  // read only modulo 360
    }
  }
  if (level::LevelTraits().menuBackground) {
    if (std::strcmp(e.Name, "FRANK") == 0) LevelRules.MenuFrankPose = e.FlyFrame == 2 ? 1 : 0;
    if (BehaviourValues.IntroPlaying && (KeyPressed(kEscape) || PlayState.RawLeftButton)) {
      // Once: the elements after this one in the pass would start the game again.
      BehaviourValues.IntroPlaying = 0;
      Hooks().newGame();
      return false;
    }
  }
  return true;
}

// Takes a point 25 right and 50 down from the sprite on screen and projects it back at the
// element's depth, so the special starts at the same spot on the picture whatever the depth.
void LaunchShotJumpSpecial(int slot) {
  const Element& e = ElementTable[slot];
  const SpriteView v = ViewOf(e);
  std::int32_t wx = 0, wy = 0;
  Hooks().screenToWorld(v.screenX + 25, v.screenY + 50, e.Depth, &wx, &wy);
  Hooks().launchSpecial(wx + 10, wy + 5, e.Depth, 30, 1);
}

// --- Level 20 ---------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kRiser = 64, kThrownRight = 128, kThrownLeft = 256;

void StartNamed(const char* name) {
  // Acts only in recipe 0, so UpdateRiser can call this on every pass without restarting the
  // curtain.
  if (Element* t = Live(spawning::FindElementByName(name)); t && t->FlyFrame == 0) {
    t->FlyFrame = 1;
    t->InsFrame = 0;
  }
}

// One trip: wait below 600, reappear at 545, climb, stop at 158 behind the curtain, and go down to
// 1700 to wait again.
void UpdateRiser(Element& e) {
  if (e.Y >= 600.0f) {
    const Element* tasma = Live(RoundPrep.LevelTwentyBelt);
    // The shared draw stands last, so it is used up only when the other conditions hold.
    if (tasma && tasma->FlyFrame == 0 && PlayState.LogicTick > LevelRules.RiserTick && level::SharedRand(8) == 0) {
      e.X = static_cast<float>(505 + level::SharedRand(11));
      e.Y = 545.0f;
      LevelRules.RiserTick = PlayState.LogicTick + 120;
    }
  }
  // From 545 the climb passes 200 on its 173rd call, where Y is about 198.6.
  if (e.Y < 600.0f && !LevelRules.LevelEndStarted) e.Y -= 2.0025f;
  if (e.Y >= 200.0f) {
    e.Sort = 0;
    e.Destroyable = 1;
  } else {
    e.Y = std::max(e.Y, 158.0f);
    StartNamed("CURTAIN");
    if (const Element* c = Live(spawning::FindElementByName("CURTAIN"))) {
      if (c->FlyFrame == 2) {
        e.Sort = -5000;
        // Destroyable doubles as the marker for an unpaid bonus. It is cleared just below, so a
        // riser that gets through unhit pays once per trip; with InitialPower 20 that is 10060.
        if (e.Destroyable && e.FlyFrame < 5 && e.Power > 0) {
          const Layer* l =
              c->DistanceLayer >= 0 && c->DistanceLayer < Layers.LayerCount ? &LayerTable[c->DistanceLayer] : nullptr;
          const float lx = l ? l->ScrollX / 10.0f : 0.0f, ly = l ? l->ScrollY / 10.0f : 0.0f;
          scoring::AddPoints(3 * e.InitialPower + 10000, static_cast<int>(c->X - lx + 60.0f),
                             static_cast<int>(c->Y - ly + 65.0f));
        }
        e.Destroyable = 0;
      } else if (c->FlyFrame == 3) {
        e.Y = 1700.0f;
        e.Destroyable = 1;
      }
    }
  }
  if (e.FlyFrame == 5) e.Sort = 10010;
}

}  // namespace

// first stands for the earlier of the two flight recipes, which is the faster one for each hen.
int ThrownStepX(int hen, bool first) {
  switch (hen) {
    case 2: return first ? 3 : 2;
    case 3:
    case 4: return first ? 4 : 3;
    case 5:
    case 6: return first ? 6 : 4;
    case 7: return first ? 8 : 6;
    default: return first ? 5 : 3;
  }
}

// Returns the new fall speed, with extra steps to vary the curve. Hen 7 at speed 5 goes to 6,
// skips to 7, adds 1 for 8 and skips to 9; hen 5 at 9 goes to 10 and skips to 11.
int ThrownGravity(int hen, int x, int fallDy) {
  switch (hen) {
    case 2: return fallDy + ((x / 3) % 7 == 0 ? 1 : 0);
    case 3:
    case 4: return fallDy + ((x / 4) % 2 != 0 ? 1 : 0);
    case 5:
    case 6: {
      const int v = fallDy + 1;
      return v % 5 == 0 ? v + 1 : v;
    }
    case 7: {
      int v = fallDy + 1;
      if (v % 6 == 0) ++v;
      ++v;
      if (v % 8 == 0) ++v;
      return v;
    }
    default: return fallDy + 1;
  }
}

void UpdateLevelTwentyStage(int slot) {
  Element& e = ElementTable[slot];
  if ((e.LayerBits & kRiser) && e.FlyFrame < 6) UpdateRiser(e);
  const bool right = (e.LayerBits & kThrownRight) && (e.FlyFrame == 4 || e.FlyFrame == 5);
  const bool left = (e.LayerBits & kThrownLeft) && (e.FlyFrame == 2 || e.FlyFrame == 3);
  if (right || left) {
    const LevelObjectDef* o = play::ObjectOf(e);
    const int hen = o ? o->Hen : -1;
    const int step = ThrownStepX(hen, e.FlyFrame == (right ? 4 : 2));
    e.X += static_cast<float>(right ? step : -step);
    // Fall speed is in tenths with the rest cut off: 25 moves two units, and anything from -9 to 9
    // none.
    e.Y += static_cast<float>(e.FallSpeedY / 10);
    // Uses X after this pass's move, which matters for the hens whose gravity depends on position.
    e.FallSpeedY = static_cast<std::int16_t>(ThrownGravity(hen, static_cast<int>(e.X), e.FallSpeedY));
    // Only the first flight recipe is cut short at the edge; the second flies on. The left side
    // mirrors this at 385.
    if (right && e.FlyFrame == 4 && e.X > 734.0f) {
      e.FlyFrame = 6;
      e.InsFrame = 0;
    }
    if (left && e.FlyFrame == 2 && e.X < 385.0f) {
      e.FlyFrame = 4;
      e.InsFrame = 0;
    }
  }
  const bool landed =
      ((e.LayerBits & kThrownRight) && e.FlyFrame == 7) || ((e.LayerBits & kThrownLeft) && e.FlyFrame == 5);
  // Past 680 the thrown element is reset to recipe 0 with full power and no hits, ready for
  // another throw.
  if (landed && e.Y > 680.0f) {
    e.FlyFrame = 0;
    e.InsFrame = 0;
    e.HitsReceived = 0;
    e.Power = 20;
  }
}

}  // namespace behaviour
