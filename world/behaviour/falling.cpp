// Falling and dying: the death fall by recipe kind with its frame events and end test, and the rising angel.
#include "world/behaviour/falling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/common.h"
#include "world/drawing/snow.h"
#include "world/play/game_event.h"
#include "world/play/state.h"

namespace behaviour {

namespace {

float Near(const Element& e) { return static_cast<float>(100 - e.Depth); }

void GravityFall(Element& e, int fallKind, int gravityAdd) {
  if (fallKind == 0 || fallKind == 2) {
    e.X += static_cast<float>(e.FallSpeedX) * PlayState.ShellFlags.TickScale;
    e.Y += static_cast<float>(e.FallSpeedY) * PlayState.ShellFlags.TickScale * Near(e) / 100.0f;
    e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedYTenths / 10);
    e.FallSpeedYTenths = static_cast<std::int16_t>(e.FallSpeedYTenths + LevelObjects.Params.Gravity + gravityAdd);
  } else if (fallKind == 1) {
    e.Y += static_cast<float>(LevelObjects.Params.Fall + gravityAdd) * Near(e) / 40.0f;
  }
}

void RunAt(const Element& e, int arg1, int arg2) {
  if (arg1 < 0 || arg1 >= kRunTargetCount) {
    BehaviourTrace("RUN_AT names no target", static_cast<int>(&e - ElementTable), arg1);
    return;
  }
  // Room for any entry and number: a name longer than an element's never matches.
  char name[kRunTargetNameSize + 16];
  const int number = static_cast<int>((e.SetScale * 100.0f + 0.5f) / 2.0f);
  std::snprintf(name, sizeof name, "%.*s%.2d", static_cast<int>(kRunTargetNameSize - 1), ActorDefs.RunTargetNames[arg1],
                number);
  if (std::strncmp(name, "ROCKET", 6) == 0) {
    BehaviourValues.RocketLaunched = 1;
    PlayState.LevelGoalCounters[kGoalRocketStarted] = 1;
  }
  const int t = spawning::FindElementByName(name);
  if (t < 0) return;
  (void)play::QueueApplyEvent(kEventNewPosition, t, static_cast<int>(e.X + static_cast<float>(arg2 / 256)),
                              static_cast<int>(e.Y + static_cast<float>(arg2 & 0xFF)));
  (void)play::QueueApplyEvent(kEventAction, t, kActionFly, e.Speed * 100 / 70);
}

void DeathCries(const Element& e, const ActorDef& a, int d) {
  const ActorSoundList& ded = a.sounds[kSoundListDed];
  const int pan = PanFromScreenX(ViewOf(e).screenX);
  if (ded.count > 0) {
    const int i = os::Rand() % ded.count;
    if (i < kActorSoundEntries) Hooks().playVoice(ded.ids[i], GetSoundVolume(e.Depth), pan, 0);
  }
  if (a.dedSoundOn[d]) {
    const VoiceSet& set = a.dedKind[d] == kDedStay ? BehaviourValues.StaySfx : BehaviourValues.FallSfx;
    const int n = set.last - set.first + 1;
    if (set.first >= 0 && n > 0) Hooks().playVoice(set.first + os::Rand() % n, GetSoundVolume(e.Depth), pan, 0);
  }
}

// The death recipe's step of this tick, with the recipe's kind and threshold as the tick began.
struct DeathStep {
  int d;
  int kind;
  int threshold;
  int f;         // the frame shown
  bool hasStep;  // the recipe has a frame to show
};

// The last frame holds; an element past the end of a STAY recipe, or of one it never reached the threshold of,
// leaves the screen.
int HoldDeathFrame(Element& e, int length, int kind, int threshold) {
  if (e.DeathFrame < 0) e.DeathFrame = 0;
  int f = e.DeathFrame;
  if (length > 0 && f >= length) {
    f = length - 1;
    e.DeathFrame = static_cast<std::int16_t>(f);
    if (kind == kDedStay || f < threshold) e.Y = 50000.0f;
  }
  return f;
}

// A glider sails on, trailing smoke every other tick when it has any, and climbs past the threshold.
void GliderMotion(Element& e, const ActorDef& a, const DeathStep& s) {
  e.X += static_cast<float>(e.Speed) * PlayState.ShellFlags.TickScale;
  if ((PlayState.LogicTick & 1) && a.smokeA != 10000) {
    if (s.f > s.threshold) e.Y -= static_cast<float>(std::abs(e.Speed)) * 0.1f;
    const bool left = e.Speed < 0;
    const float sx = left ? e.X + a.smokeA : e.X - a.smokeA;
    const int jx = os::Rand() % 20 - 10;
    const int jy = os::Rand() % 20 - 10;
    drawing::AddParticle(static_cast<int>(sx + static_cast<float>(jx)),
                         static_cast<int>(e.Y + a.smokeB + 15.0f + static_cast<float>(jy)), e.Depth, 0,
                         static_cast<int>(left ? e.SetScale * 140.0f : -(e.SetScale * 140.0f)), 0);
  } else if (s.f > s.threshold) {
    e.Y -= static_cast<float>(std::abs(e.Speed / 2));
  }
}

// The fall by recipe kind: the kinds ending in 0 drift until the threshold step and fall from there.
void DeathMotion(Element& e, const ActorDef& a, const DeathStep& s) {
  const int kind = s.kind;
  const int add = a.dedGravityAdd[s.d];
  const int fallKind = a.dedFallKind[s.d];
  const bool pastThreshold = s.f >= s.threshold;
  if (kind == kDedNormal || kind == kDedAngel || kind == kDedUnfeather || kind == kDedShaken ||
      ((kind == kDedUnfeather0 || kind == kDedShaken0 || kind == kDedNormal0) && pastThreshold)) {
    GravityFall(e, fallKind, add);
  } else if (kind == kDedUnfeather0 || kind == kDedShaken0 || kind == kDedNormal0) {
    e.X += static_cast<float>(e.FallSpeedX) * PlayState.ShellFlags.TickScale;
  }
  const float constant = static_cast<float>(LevelObjects.Params.Fall + add) * Near(e) / 40.0f;
  if (kind == kDedConst || (kind == kDedConst0 && pastThreshold)) {
    e.Y += constant;
  } else if (kind == kDedGlass) {
    if (s.f > s.threshold) e.Y += 2.0f;
  } else if (kind == kDedGlider) {
    GliderMotion(e, a, s);
  } else if (kind == kDedPlane) {
    e.X += static_cast<float>(e.Speed) * PlayState.ShellFlags.TickScale;
    if (s.f > s.threshold) e.Y += static_cast<float>(std::abs(e.Speed / 4));
    if (PlayState.LogicTick % 6 == 0)
      drawing::AddParticle(static_cast<int>(e.X), static_cast<int>(e.Y + 30.0f), e.Depth, 0, 0, 0);
  }
  if (PlayState.LogicTick % 5 == 0 && e.FallSpeedX != 0)
    e.FallSpeedX = static_cast<std::int16_t>(e.FallSpeedX + (e.FallSpeedX > 0 ? -1 : 1));
}

// The step's own sound, or the running one follows the element.
void DeathStepSound(Element& e, const ActorDef& a, const DeathStep& s) {
  const int d = s.d;
  if (s.hasStep && a.dedSound[d] && a.dedSound[d][s.f] >= 0) {
    PlayPositional(e, a.dedSound[d][s.f], a.dedSoundParam1[d] ? a.dedSoundParam1[d][s.f] : 100, 300);
  } else {
    SteerPositional(e, 300);
  }
}

// The command of the step a death recipe stands on; a few change the recipe's kind for the rest of the fall.
void RunDeathCommand(Element& e, ActorDef& a, int d) {
  const int cmd = a.dedCommand[d][e.DeathFrame];
  const int arg1 = a.dedArg1[d] ? a.dedArg1[d][e.DeathFrame] : 0;
  const int arg2 = a.dedArg2[d] ? a.dedArg2[d][e.DeathFrame] : 0;
  switch (cmd) {
    case kCmdActive:
      if (e.AltState == 0) {
        int dx = arg1 * (100 - e.Depth) / 100;
        if (ViewOf(e).mirror) dx = -dx;
        const int dy = arg2 * (100 - e.Depth) / 100;
        Hooks().launchSpecial(static_cast<int>(e.X + static_cast<float>(dx)),
                              static_cast<int>(e.Y + static_cast<float>(dy)), e.Depth,
                              e.FlyFront ? (100 - e.Depth) / 2 : a.takeScale, 0);
      }
      break;
    case kCmdRunAt: RunAt(e, arg1, arg2); break;
    case kCmdJmp:
      e.DeathFrame = static_cast<std::int16_t>(e.DeathFrame + arg1);
      if (e.DeathFrame < 0) e.DeathFrame = 0;
      break;
    case kCmdHide: e.Y = 50000.0f; break;
    case kCmdStay: a.dedKind[d] = kDedStay; break;
    case kCmdUnfeather: a.dedKind[d] = kDedUnfeather; break;
    case kCmdConst: a.dedKind[d] = kDedConst; break;
    default: break;
  }
}

// A darkened faller smokes from its cut point every other tick.
void DarkenedSmoke(const Element& e, const ActorDef& a, const DeathStep& s) {
  int cx = 0, cy = 0;
  Hooks().frameCut(std::abs(a.dedFrames[s.d][s.f]), &cx, &cy);
  const float x = e.Speed > 0 ? e.X - static_cast<float>(cx) : e.X + static_cast<float>(cx);
  drawing::AddParticle(static_cast<int>(x), static_cast<int>(e.Y + static_cast<float>(cy)), e.Depth, 0, 0, 0);
}

// Off the screen the faller is done: a periodic one ends, another comes back when it has a credit, or is parked.
void EndFallOffScreen(int slot, Element& e, const ActorDef& a, int d) {
  const bool glassFront = e.FlyFront && (a.dedKind[d] == kDedGlass || e.GlassHit);
  if (e.Periodic) {
    if (e.TakePending) {
      e.TakePending = 0;
      Hooks().consumeTakeCount(slot);
    }
    if (e.Y > static_cast<float>(Hooks().projectYMax(200, e.Depth) + 200) ||
        e.Y < static_cast<float>(Hooks().projectYMin(200, e.Depth)))
      (void)play::QueueApplyEvent(kEventAction, slot, kActionNothing, kNoValue);
  } else {
    if (e.TakePending) {
      e.TakePending = 0;
      if (!glassFront) e.RespawnCredit = Hooks().consumeTakeCount(slot) ? 1 : 0;
    }
    if (e.Y > static_cast<float>(Hooks().projectYMax(200, e.Depth) + 100) ||
        e.Y < static_cast<float>(Hooks().projectYMin(200, e.Depth))) {
      if (glassFront || e.RespawnCredit)
        Hooks().spawnElement(slot);
      else
        Hooks().parkElement(slot);
    }
  }
}

}  // namespace

void UpdateFallDown(int slot) {
  Element& e = ElementTable[slot];
  ActorDef& a = ActorRef(e);
  const int d = e.DeathRecipe;
  if (d < 0 || d >= a.dedCount || d >= kDedRecipeCount) return;
  const int length = a.dedLength[d];
  DeathStep s{d, a.dedKind[d], a.dedParam[d], 0, false};
  s.f = HoldDeathFrame(e, length, s.kind, s.threshold);
  // A recipe without steps keeps the motion and the end test, without a frame.
  s.hasStep = length > 0 && a.dedFrames[d];
  if (s.hasStep) PlaceFlyer(e, std::abs(a.dedFrames[d][s.f]) + FrontBankOffset(e));
  if (PlayState.MenuOverlay) return;
  const LevelObjectDef* o = play::ObjectOf(e);
  if (s.kind == kDedAngel && !(o && o->Transparency == 1)) SetSprite(e, SpriteField::Translucent, 1);
  DeathMotion(e, a, s);

  if (!AnimationStep(RatePeriod(6, a.dedSpeed[d]))) return;
  DeathStepSound(e, a, s);
  if (s.hasStep && a.dedCommand[d]) RunDeathCommand(e, a, d);
  if (ViewOf(e).darkened && (PlayState.LogicTick % 2 == 0) && s.hasStep) DarkenedSmoke(e, a, s);
  if (e.DeathFrame == 2) DeathCries(e, a, d);
  if (IsAuthority()) EndFallOffScreen(slot, e, a, d);
  e.DeathFrame = static_cast<std::int16_t>(e.DeathFrame + 1);
}

void UpdateAngel(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  // Recipe 1 is the angel's; an actor with one death recipe shows recipe 0.
  const int d = a.dedCount > 1 && a.dedLength[1] > 0 ? 1 : 0;
  const bool hasStep = d < a.dedCount && a.dedLength[d] > 0 && a.dedFrames[d];
  if (hasStep) {
    if (e.DeathFrame < 0 || e.DeathFrame >= a.dedLength[d]) e.DeathFrame = 0;
    PlaceFlyer(e, std::abs(a.dedFrames[d][e.DeathFrame]));
  }
  SetSprite(e, SpriteField::Translucent, 1);
  if (PlayState.MenuOverlay) return;
  e.X += static_cast<float>(e.FallSpeedX) * PlayState.ShellFlags.TickScale;
  e.Y -= static_cast<float>(e.FallSpeedY) / 3.0f * PlayState.ShellFlags.TickScale;
  if (!(PlayState.ShellFlags.TickAdvanced && PlayState.LogicTick % 2 == 0)) return;
  e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedY + 4);
  if (e.AngelFrame == 10) PlaySetCry(e, BehaviourValues.FallSfx);
  e.AngelFrame = static_cast<std::int16_t>(e.AngelFrame + 1);
  // One credit asked per death, as the fall does: asking every tick would drain the wave's TAKE count.
  if (IsAuthority() && e.Y < -1700.0f && e.TakePending) {
    e.TakePending = 0;
    if (Hooks().consumeTakeCount(slot)) Hooks().spawnElement(slot);
  }
  if (hasStep) {
    e.DeathFrame = static_cast<std::int16_t>(e.DeathFrame + 1);
    if (e.DeathFrame >= a.dedLength[d]) e.DeathFrame = 0;
  }
}

}  // namespace behaviour
