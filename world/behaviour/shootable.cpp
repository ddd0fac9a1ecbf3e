// The shootable element step: placement, gauges, declarative motions, the run and step gates, then the recipe
// interpreter.
#include "world/behaviour/shootable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/common.h"
#include "world/behaviour/recipes.h"
#include "world/behaviour/screen_hooks.h"
#include "world/behaviour/walkers.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

namespace behaviour {

namespace {

bool RecipeOk(const ActorDef& a, int r) { return r >= 0 && r < a.insCount && a.insLength[r] > 0 && a.insFrames[r]; }

// A jump by a header offset; one that names no recipe is refused with a trace line.
void JumpTo(int slot, Element& e, const ActorDef& a, int target) {
  if (!RecipeOk(a, target)) {
    BehaviourTrace("recipe jump names no recipe", slot, target);
    return;
  }
  e.FlyFrame = static_cast<std::int16_t>(target);
  e.InsFrame = 0;
  if (e.ShootsCount) e.HitsReceived = 0;
}

void PlayRandom(const Element& e, int list) {
  const ActorSoundList& s = ActorRef(e).sounds[list];
  if (s.count <= 0) return;
  PlayListSound(e, list, os::Rand() % s.count);
}

const Layer* LayerOf(const Element& e) {
  return e.DistanceLayer >= 0 && e.DistanceLayer < Layers.LayerCount ? &LayerTable[e.DistanceLayer] : nullptr;
}

// A darkened element puffs smoke from its middle every sixth tick while it has puffs left.
void PuffBurnSmoke(Element& e, const SpriteView& view, int frameSlot) {
  if (!view.darkened || PlayState.LogicTick % 6 != 0 || e.SmokePuffs <= 0) return;
  int cx = 0, cy = 0;
  Hooks().frameCut(frameSlot, &cx, &cy);
  std::int32_t wx = 0, wy = 0;
  Hooks().screenToWorld(view.screenX + cx + view.width / 2, view.screenY + cy + view.height / 2, e.Depth, &wx, &wy);
  drawing::AddParticle(wx, wy, e.Depth, 1, 0, 0);
  e.SmokePuffs = static_cast<std::int16_t>(e.SmokePuffs - 1);
}

// MOVETO: toward the header's point at its speed (or the thrown arc of speed -1), the header's jump on arrival.
void MoveToward(int slot, Element& e, const ActorDef& a, int A) {
  const int v = a.insMoveToC[A];
  if (v == -1) {
    e.X += BehaviourValues.MoveStepX * 0.7f;
    e.Y += BehaviourValues.MoveStepY - 4.0f;
    BehaviourValues.MoveStepY += 0.4f;
    if (e.Y > 450.0f) JumpTo(slot, e, a, A + a.insMoveToD[A]);
  } else if (v != 0) {
    const int dx = static_cast<int>(static_cast<float>(a.insMoveToA[A]) - e.X);
    const int dy = static_cast<int>(static_cast<float>(a.insMoveToB[A]) - e.Y);
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const float s = static_cast<float>(v) / 15.0f;
    // d 0 is an arrival: the step would divide by it.
    if (d > 0.0f && std::fabs(d) >= s) {
      const float k = s / d;
      BehaviourValues.MoveStepX = static_cast<float>(dx) * k;
      BehaviourValues.MoveStepY = static_cast<float>(dy) * k;
      e.X += BehaviourValues.MoveStepX;
      e.Y += BehaviourValues.MoveStepY;
    } else {
      JumpTo(slot, e, a, A + a.insMoveToD[A]);
    }
  }
}

void ApplyHeaderShifts(Element& e, const ActorDef& a, int A) {
  if (a.insShiftX[A]) {
    if (level::LevelTraits().stageSlowsMotion) {
      e.X += static_cast<float>(a.insShiftX[A]) / 3.0f;
    } else {
      e.X += static_cast<float>(a.insShiftX[A]);
      BehaviourValues.MoveStepX = static_cast<float>(a.insShiftX[A]);
    }
  }
  if (a.insShiftY[A])
    e.Y += level::LevelTraits().stageSlowsMotion ? static_cast<float>(a.insShiftY[A]) / 3.0f : a.insShiftY[A];
  if (a.insShiftXD[A]) e.X += static_cast<float>(a.insShiftXD[A]) / 10.0f;
  if (a.insShiftYD[A]) e.Y += static_cast<float>(a.insShiftYD[A]) / 10.0f;
}

// The header's falls, drifts and fading rise; the answer is the recipe's flags as this call holds them.
std::uint16_t ApplyHeaderMotions(int slot, Element& e, ActorDef& a, int A, const LevelObjectDef* o) {
  std::uint16_t flags = a.insFlags[A];
  if (flags & kInsFallDownUp) {
    e.FallSpeedY = a.fallDownUp;
    flags = kInsFallDownRnd;
    a.insFlags[A] = kInsFallDownRnd;  // every later use by any element of the actor is a FALL_DOWN RND
  }
  if (flags & kInsFallDown) {
    if (o && o->Cartridge >= 50 && o->Cartridge <= 52)
      UpdateChDrop(slot);
    else if (level::LevelTraits().stageSlowsMotion)
      e.Y += static_cast<float>(e.FallSpeedY / 2);
    else
      e.Y += static_cast<float>(e.FallSpeedY) * e.FdSens;
  } else if (flags & kInsFallDownRnd) {
    e.Y += static_cast<float>(e.FallSpeedY) * e.FdSens;
    e.X += static_cast<float>(e.Drift) * e.FdSens;
  } else if (flags & kInsAngel) {
    if (WorldOptions.GameOptions.detail == 2 && !(o && o->Transparency == 1)) {
      SetSprite(e, SpriteField::Translucent, 1);
      const int alpha = 31 - e.FadeRamp / 3;
      SetSprite(e, SpriteField::Alpha, alpha < 22 ? 22 : alpha);
    }
    if (e.FadeRamp < 120) e.FadeRamp = static_cast<std::int16_t>(e.FadeRamp + 1);
    int rise =
        static_cast<int>(static_cast<float>(e.FadeRamp) * e.FdSens * static_cast<float>(80 - e.Depth) / 100.0f / 3.0f);
    if (rise < 1) rise = 1;
    e.Y -= static_cast<float>(rise);
  }
  return flags;
}

// The shot jump: the header's reaction once the element has taken its hits, with the shot sound of its kind.
void TakeShotJump(int slot, Element& e, const ActorDef& a, int A, const LevelObjectDef* o, const SpriteView& view) {
  int t = a.insShootJump[A].second;
  bool keepFrame = false;
  if (t > 1000) {
    t -= 1000;
    if (level::LevelTraits().shotJumpsLaunchSpecials) LaunchShotJumpSpecial(slot);
  } else if (t < -1000) {
    t += 1000;
    keepFrame = true;
  }
  // A jump to a recipe the actor lacks is refused; the reaction still plays.
  if (RecipeOk(a, A + t)) {
    if (!keepFrame) e.InsFrame = 0;
    e.FlyFrame = static_cast<std::int16_t>(A + t);
  } else {
    BehaviourTrace("SHOOT_JMP names no recipe", slot, A + t);
  }
  if (e.ShootsCount) e.HitsReceived = 0;
  e.FallSpeedY = 0;
  const int pan = PanFromScreenX(view.screenX);
  const VoiceSet* set = nullptr;
  if (level::LevelTraits().bossesRingMetal && e.ObjUp && o && o->EnergyKind == 3)
    set = &BehaviourValues.BossShotSfx;
  else if (a.insSoundOn[A])
    set = &BehaviourValues.ShotSfx;
  if (set) {
    const int n = set->last - set->first + 1;
    if (n > 0) {
      const int voice = set->first + os::Rand() % n;
      if (set->first >= 0) Hooks().playVoice(voice, GetSoundVolume(e.Depth), pan, 0);
    }
  }
}

// Explosive objects bring down their surroundings on every step.
void BringDownSurroundings(const SpriteView& view) {
  const int sx = view.screenX, sy = view.screenY;
  if (level::LevelTraits().explosivesBurn)
    shooting::BurnElementsInRect(sx - 50, sy - 50, sx + 50, sy + 50, 3);
  else
    shooting::BlastElementsInRect(sx - 80, sy - 80, sx + 80, sy + 80, 3, PlayState.LocalPlayerId);
}

// A chunked animation ends the element when it has played.
void StepChunkedAnimation(int slot, Element& e) {
  e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
  if (!drawing::StepElementFrameAnim(slot)) return;
  e.Power = -1;
  if (e.HideAfterUse) e.X = -10000.0f;
  if (e.JoinedEndObject >= 0 && e.JoinedEndObject < Elements.ElementCount) ElementTable[e.JoinedEndObject].Power = 0;
}

// The points of step InsFrame of recipe r, popped up at the frame's cut.
void PayStepPoints(const Element& e, const ActorDef& a, int r, int frameSlot) {
  const int points = a.insPoints[r] ? a.insPoints[r][e.InsFrame] : 0;
  if (points == 0) return;
  int cx = 0, cy = 0;
  Hooks().frameCut(frameSlot, &cx, &cy);
  const Layer* layer = LayerOf(e);
  const float lx = layer ? layer->ScrollX / 10.0f : 0.0f, ly = layer ? layer->ScrollY / 10.0f : 0.0f;
  if (level::LevelTraits().stepPointsForEveryPlayer)
    scoring::AddRulePoints(points, static_cast<int>(e.X - lx + static_cast<float>(cx) + 30.0f),
                           static_cast<int>(e.Y - ly + static_cast<float>(cy) + 65.0f));
  else if (WorldOptions.SinglePlayer && e.OwnerPlayer == PlayState.LocalPlayerId)
    scoring::AddPoints(points, static_cast<int>(e.X - lx + static_cast<float>(cx)),
                       static_cast<int>(e.Y - ly + static_cast<float>(cy) - 30.0f));
}

// The sound of step InsFrame of recipe r; 999 is the shared bomb, its second copy while the first plays.
void PlayStepSound(Element& e, const ActorDef& a, int r, const SpriteView& view) {
  int voice = a.insSound[r] ? a.insSound[r][e.InsFrame] : -1;
  if (voice == 999)
    voice = (Hooks().voiceStatus(SharedResources.BombVoices[0] + 0x200) & 0x40) ? SharedResources.BombVoices[1]
                                                                                : SharedResources.BombVoices[0];
  if (voice == -1) return;
  e.StepSoundOn = 1;
  e.StepSoundVoice = static_cast<std::int16_t>(voice);
  e.StepSoundVolume = a.insSoundParam1[r] ? a.insSoundParam1[r][e.InsFrame] : 100;
  e.StepSoundWidth = a.insSoundParam2[r] ? a.insSoundParam2[r][e.InsFrame] : 100;
  std::int32_t vol = 0, pan = 0;
  ComputePanVolume(e.StepSoundVolume, view.screenX, e.StepSoundWidth, &vol, &pan);
  Hooks().playVoice(voice, vol, pan, 20000 + os::Rand() % 4000);
}

}  // namespace

void UpdateShootableElement(int slot) {
  Element& e = ElementTable[slot];
  if (!e.Active) return;
  ActorDef& a = ActorRef(e);
  const int A = e.FlyFrame;
  if (!RecipeOk(a, A)) {
    BehaviourTrace("shootable element without a recipe", slot, A);
    return;
  }
  if (e.InsFrame < 0 || e.InsFrame >= a.insLength[A]) e.InsFrame = 0;
  const LevelObjectDef* o = play::ObjectOf(e);
  // The frame slot (a mirrored frame is placed by its number).
  int frameSlot = a.modelFrames && RecipeOk(a, 0) ? a.insFrames[0][0] : a.insFrames[A][e.InsFrame];
  frameSlot = std::abs(frameSlot);
  // The mascot's screen elements (the frame they set shows from the next call).
  if (e.LayerBits & 16) UpdateScreenElement(slot);
  SetSprite(e, SpriteField::Mirror, e.Flip);
  Hooks().placeElementSprite(slot, frameSlot, e.Flip != 0);
  // The boss gauge.
  if (o && e.Energy > 0 && o->EnergyKind >= 1 && o->EnergyKind <= 5 && e.InitialEnergy > 0)
    BehaviourValues.EnergyGauge[o->EnergyKind - 1] = e.Energy * 100 / e.InitialEnergy;
  if (PlayState.MenuOverlay || Timer.SceneFadeInCountdown > 0) return;
  // Level 10's wobble, level 12's pose and intro skip.
  if (!RunLevelStepHooks(slot)) return;
  const SpriteView view = ViewOf(e);
  PuffBurnSmoke(e, view, frameSlot);
  if (PlayState.ShellFlags.TickAdvanced) {
    MoveToward(slot, e, a, A);
    if (a.insWalkToA[A] != 0) UpdateWalker(slot, A);
    ApplyHeaderShifts(e, a, A);
  }
  // The run gate.
  if (e.Power != 0 && !(e.LayerBits & 8)) return;
  const std::uint16_t flags = ApplyHeaderMotions(slot, e, a, A, o);
  // The step gate.
  int p = a.insSpeed[A];
  if (p > 1000) p -= 1000;
  if (!AnimationStep(RatePeriod(e.Tempo, p))) return;
  if (level::LevelTraits().stage) UpdateLevelTwentyStage(slot);
  // FallDy counts steps since the last jump.
  e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedY + 1);
  if (e.HitsReceived >= a.insShootJump[A].first) TakeShotJump(slot, e, a, A, o, view);
  if (o && o->Kill == 1 && IsAuthority()) BringDownSurroundings(view);
  // The joined animation.
  if (o && o->JoinedAnimaCount > 0 && o->JoinedAnimaValue == e.InsFrame && o->JoinedAnimaObject >= 0 &&
      o->JoinedAnimaObject < Elements.ElementCount)
    ElementTable[o->JoinedAnimaObject].Power = 0;
  // Hit or death sound at step 1.
  if (e.InsFrame == 1) {
    if (e.FlyFrame == 0) PlayRandom(e, kSoundListHit);
    if (e.FlyFrame >= 1) PlayRandom(e, kSoundListDed);
  }
  if (a.modelFrames) {
    StepChunkedAnimation(slot, e);
    return;
  }
  const int r = e.FlyFrame;
  if (!RecipeOk(a, r) || e.InsFrame < 0 || e.InsFrame >= a.insLength[r]) return;
  PayStepPoints(e, a, r, frameSlot);
  PlayStepSound(e, a, r, view);
  // The hand-over: the entry recipe's command, with its flags as this call holds them.
  RunRecipeCommand(slot, A, flags, frameSlot);
}

}  // namespace behaviour
