// Special elements: snow and smoke registration, the cross-hair and its mask, the interface, eggs, special pools,
// SYNCHRO_TO.
#include "world/behaviour/pools.h"

#include <cstdlib>

#include "os/rand.h"
#include "platform/input.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/drawing/camera.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"

namespace behaviour {

namespace {

// Drives helper elements: some just publish their sprite and frame numbers in BehaviourValues, the
// cross-hair and its mask follow the mouse, and eggs and specials run as pools of reusable slots.
// A pool slot is free while Ballistic is 0, and PoolDone puts it back in that state. An egg's
// Loops field is its state: 0 flying, 1 stuck, 2 bursting. UpdateEgg places the picture first and
// then lets FlyEgg, SlidOffView or BurstEgg change the state. Egg and special positions are kept
// in tenths and divided by 10 for placing.
void PoolDone(Element& e) {
  e.Active = 0;
  e.Ballistic = 0;
}

int EggSet(int kind) { return kind >= 5 && kind <= 7 ? 1 : (kind >= 8 && kind <= 9 ? 2 : 0); }

// Returns -1 when the recipe is absent or empty. A step outside the recipe is held at its nearest
// end, so step 9 of a 4-step recipe shows step 3. The sign of a stored frame number is dropped.
int InsFrame(const ActorDef& a, int r, int s) {
  if (r >= a.insCount || a.insLength[r] <= 0 || !a.insFrames[r]) return -1;
  if (s < 0) s = 0;
  if (s >= a.insLength[r]) s = a.insLength[r] - 1;
  return std::abs(a.insFrames[r][s]);
}

void Stick(Element& e) {
  e.Loops = 1;
  e.Depth = 5;
  // UpdateEgg recomputes Depth as AltState / 10 on each call, so 50 is what keeps the stuck egg at
  // depth 5.
  e.AltState = 50;
  const SpriteView v = ViewOf(e);
  // One random number picks both cry and reaction: 0 gives voice 0 and state 1 or 2 by the half of
  // the screen hit, 1 gives voice 1 and state 5, while 2 and 3 share voice 2 with states 9 and 10.
  const int pick = os::Rand() % 4;
  static const int kFrank[4] = {0, 5, 9, 10};
  const int voice = SharedResources.EggVoices[pick == 0 ? 0 : (pick == 1 ? 1 : 2)];
  Hooks().playVoice(voice, SoundSettings.SoundVolume, 127, 0);
  play::SetFrankState(pick == 0 ? (v.screenX < SpriteObjectSettings.ScreenWidth / 2 ? 1 : 2) : kFrank[pick]);
  // Against the clock a hit costs points; in other modes it costs power, which stops at 0, and
  // only while damage is on and the statistics aren't showing.
  if (PlayState.GameMode == kGameModeAgainstClock) {
    scoring::AddPoints(-drawing::EggPenalty(e.FrameHeight), v.screenX, v.screenY);
  } else if (!PlayState.ShellFlags.StatsShowing && BehaviourValues.EggDamageOn) {
    BehaviourValues.FrankPower -= drawing::EggDamage(e.FrameHeight);
    if (BehaviourValues.FrankPower < 0) BehaviourValues.FrankPower = 0;
  }
}

}  // namespace

void UpdateSnow(int slot) {
  Element& e = ElementTable[slot];
  // The first element to arrive registers and later ones change nothing, so the published sprite
  // stays the same until the flag is cleared.
  if (BehaviourValues.SnowRegistered) return;
  BehaviourValues.SnowRegistered = 1;
  BehaviourValues.SnowSprite = e.SpriteObjectSlot;
  BehaviourValues.SnowFrame = ActorRef(e).flyFrames[0];
}

void UpdateBurnSmoke(int slot) {
  Element& e = ElementTable[slot];
  if (BehaviourValues.SmokeRegistered) return;
  BehaviourValues.SmokeRegistered = 1;
  BehaviourValues.SmokeSprite = e.SpriteObjectSlot;
  BehaviourValues.SmokeFrame = ActorRef(e).flyFrames[0];
  e.Active = 0;
}

void UpdateInterface(int slot) {
  Element& e = ElementTable[slot];
  if (BehaviourValues.InterfaceRegistered) return;
  BehaviourValues.InterfaceSprite = e.SpriteObjectSlot;
  SetSprite(e, SpriteField::Parallax, 0);
  BehaviourValues.InterfaceRegistered = 1;
}

void UpdateSight(int slot) {
  Element& e = ElementTable[slot];
  BehaviourValues.SightSprite = e.SpriteObjectSlot;
  SetSprite(e, SpriteField::Shadow, 1);
  // Mouse movement tilts the sight by 6 per call; at rest it returns by 3 and snaps to 90 once
  // within 85 to 95, so 100 goes to 97, 94 and then 90. At a limit the recentring branches take
  // over even while the mouse moves on: 30 becomes 33, then 27.
  if (InputLayer.MouseX < BehaviourValues.SightLastMouseX && BehaviourValues.SightTilt > 30)
    BehaviourValues.SightTilt -= 6;
  else if (InputLayer.MouseX > BehaviourValues.SightLastMouseX && BehaviourValues.SightTilt < 157)
    BehaviourValues.SightTilt += 6;
  else if (BehaviourValues.SightTilt < 85)
    BehaviourValues.SightTilt += 3;
  else if (BehaviourValues.SightTilt <= 95)
    BehaviourValues.SightTilt = 90;
  else
    BehaviourValues.SightTilt -= 3;
  // Stored after the comparison, so the next call measures movement since this one.
  BehaviourValues.SightLastMouseX = InputLayer.MouseX;
  if (PlayState.CurrentWeapon == 5) {
    // The phase counts down once every 4 ticks and is held within 0 to 9, because it is used
    // directly as the frame number.
    if (BehaviourValues.LaserSightPhase > 0 && PlayState.LogicTick % 4 == 0) --BehaviourValues.LaserSightPhase;
    if (BehaviourValues.LaserSightPhase < 0) BehaviourValues.LaserSightPhase = 0;
    if (BehaviourValues.LaserSightPhase > 9) BehaviourValues.LaserSightPhase = 9;
    Hooks().placeHudSprite(BehaviourValues.SightSprite, InputLayer.MouseX, InputLayer.MouseY, HudPicture::WeaponFrame,
                           5, BehaviourValues.LaserSightPhase, false);
    return;
  }
  if (PlayState.CurrentWeapon == 6) {
    if (PlayState.LogicTick % 6 == 0) ++BehaviourValues.FlameSightFrame;
    // The counter itself runs on; the remainder makes the 7 frames repeat, one step every 6 ticks.
    const int f = BehaviourValues.FlameSightFrame % 7;
    // Near upright the weapon's own frames serve. Outside 86 to 94 the tilted pictures take over,
    // mirrored for the right side so that one set covers both.
    if (BehaviourValues.SightTilt >= 86 && BehaviourValues.SightTilt <= 94)
      Hooks().placeHudSprite(BehaviourValues.SightSprite, InputLayer.MouseX, InputLayer.MouseY, HudPicture::WeaponFrame,
                             6, f, false);
    else
      Hooks().placeHudSprite(BehaviourValues.SightSprite, InputLayer.MouseX, InputLayer.MouseY, HudPicture::FlameTilt,
                             0, f, BehaviourValues.SightTilt > 94);
  } else {
    // Ten degrees of tilt share a table entry: 90 gives 9 and 156 gives 15. The clamp keeps the
    // index inside the 20 entries used.
    int t = BehaviourValues.SightTilt / 10;
    t = t < 0 ? 0 : (t > 19 ? 19 : t);
    Hooks().placeHudSprite(BehaviourValues.SightSprite, InputLayer.MouseX, InputLayer.MouseY, HudPicture::WeaponFrame,
                           PlayState.CurrentWeapon, SightTiltFrames[t], BehaviourValues.SightTilt > 90);
  }
  SetSprite(e, SpriteField::ClearCache, 1);
}

void UpdateSightMask(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  BehaviourValues.SightMaskSprite = e.SpriteObjectSlot;
  // Weapon n uses fly frame n - 1. The set of -1 below tells placeHudSprite to treat that number
  // as a sprite slot.
  const int i = PlayState.CurrentWeapon - 1;
  if (i >= 0 && i < a.flyCount)
    Hooks().placeHudSprite(BehaviourValues.SightMaskSprite, InputLayer.MouseX, InputLayer.MouseY,
                           HudPicture::WeaponFrame, -1, a.flyFrames[i], false);
  SetSprite(e, SpriteField::Shadow, 0);
  BehaviourValues.SightReady = 1;
}

namespace {

// Flying eggs pick their picture by set and size (nearer is bigger), stuck ones by set, bursting ones by step.
int EggPicture(const Element& e, const ActorDef& a) {
  const int set = EggSet(e.FrameHeight);
  int frame = -1;
  if (e.Loops == 1) {
    frame = InsFrame(a, 0, e.InsFrame);
    if (frame >= 0) frame += 8 * set;  // the stuck pictures of each set follow one another by 8 slots
  } else if (e.Loops == 2) {
    frame = InsFrame(a, 1, e.InsFrame);
  } else {
    // Depth 5 gives size 94 and offset 0; depth 50 gives 60 - 20 = 40, which is class 9 and so 36
    // slots further on.
    int size = (100 - e.Depth) * 6 / 5 - 20;
    size = size < 4 ? 4 : (size > 94 ? 94 : size);
    // The sets and the size classes lie further on among the sprite slots.
    if (e.FlyFrame >= 0 && e.FlyFrame < a.flyCount && e.FlyFrame < kFlyStepCount)
      frame = a.flyFrames[e.FlyFrame] + 64 * set + 4 * ((94 - size) / 6);
  }
  return frame;
}

// A stuck egg slides down the glass, faster and faster: true once it left the view and went back to the pool.
bool SlidOffView(Element& e) {
  // Whole-number division makes the slide start in steps: a DropStep of 25 adds 2 tenths, and 30
  // adds 3.
  e.Y += static_cast<float>(e.DropStep / 10);
  e.DropStep = static_cast<std::int16_t>(e.DropStep + 1);
  const bool gone = e.Y / 10.0f > static_cast<float>(Hooks().projectYMax(200, 5));
  if (gone) PoolDone(e);
  return gone;
}

// A shot egg bursts with a cry, plays its burst recipe once and goes back to the pool.
void BurstEgg(Element& e, const ActorDef& a) {
  if (e.Loops == 2) {
    e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
    // An actor without a second recipe ends its burst at the first step after the cry.
    if (a.insCount < 2 || e.InsFrame >= a.insLength[1]) {
      PoolDone(e);
      // Power is 0 after the shot; restoring it keeps the slot's next egg from bursting at once.
      e.Power = 20;
    }
  } else {
    e.Loops = 2;
    e.InsFrame = 0;
    Hooks().playVoice(SharedResources.EggVoices[(os::Rand() & 1) ? 3 : 4], SoundSettings.SoundVolume, 127, 0);
  }
}

// A flying egg comes nearer on its arc; at the glass it sticks, or is gone when it missed the view.
void FlyEgg(Element& e, const ActorDef& a) {
  // AltState is the depth in tenths, so a negative DepthSpeed brings the egg nearer. Subtracting
  // the same value from FallSpeedY bends the arc downward: with -10, AltState 500 becomes 490 and
  // a fall speed of 0 becomes 10.
  e.AltState = static_cast<std::int16_t>(e.AltState + e.DepthSpeed);
  e.X += static_cast<float>(e.FallSpeedX / 10);
  e.Y += static_cast<float>(e.FallSpeedY / 10);
  e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedY - e.DepthSpeed);
  e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
  if (e.FlyFrame >= a.flyCount) e.FlyFrame = 0;
  // Depth was computed before this step moved AltState, so the egg reaches the glass one animation
  // step after AltState does.
  if (e.Depth > 5) return;
  const SpriteView v = ViewOf(e);
  if (v.screenX < -v.width || v.screenX > SpriteObjectSettings.ScreenWidth || v.screenY < -v.height ||
      v.screenY > SpriteObjectSettings.ScreenHeight)
    PoolDone(e);
  else
    Stick(e);
}

}  // namespace

void UpdateEgg(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  // Registration comes before the test for a free slot, since the pool's start must be known while
  // all its slots are still idle.
  if (!BehaviourValues.EggPoolReady) {
    BehaviourValues.EggPoolReady = 1;
    BehaviourValues.EggPoolStart = slot;
  }
  if (e.Ballistic == 0) return;
  // The picture is chosen before Depth is refreshed, so a flying egg's size follows the depth of
  // the previous call.
  const int frame = EggPicture(e, a);
  e.Depth = static_cast<std::int16_t>(e.AltState / 10);
  if (frame >= 0)
    Hooks().placeSprite(e.SpriteObjectSlot, static_cast<int>(e.X / 10.0f), static_cast<int>(e.Y / 10.0f), e.Depth,
                        frame, false);
  e.Active = 1;
  // Under the menu overlay the egg stays visible but frozen. Past this point sliding runs on every
  // call, whereas the rest waits for AnimationStep.
  if (PlayState.MenuOverlay) return;
  if (e.Loops == 1 && SlidOffView(e)) return;
  if (!AnimationStep(e.Tempo)) return;
  // Tested ahead of the flight and stuck states, so a shot egg bursts from either.
  if (e.Power == 0) {
    BurstEgg(e, a);
    return;
  }
  if (e.Loops == 1) {
    e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
    // Once the stuck recipe reaches its last step it repeats from step 15: with 20 steps, 19 turns
    // back to 15.
    if (a.insCount > 0 && e.InsFrame >= a.insLength[0] - 1) e.InsFrame = 15;
    return;
  }
  if (e.Loops == 0) FlyEgg(e, a);
}

void UpdateSpecial(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  if (!BehaviourValues.SpecialPoolReady) {
    BehaviourValues.SpecialPoolReady = 1;
    BehaviourValues.SpecialPoolStart = slot;
  }
  if (e.Ballistic == 0) return;
  if (e.FlyFrame >= 0 && e.FlyFrame < a.flyCount)
    Hooks().placeSprite(e.SpriteObjectSlot, static_cast<int>(e.X / 10.0f), static_cast<int>(e.Y / 10.0f), e.Depth,
                        a.flyFrames[e.FlyFrame], false);
  e.Active = 1;
  if (PlayState.MenuOverlay || !AnimationStep(e.Tempo)) return;
  e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
  // A special ends after its last fly frame or below 900 units, whichever comes first; each step
  // drops it by 10 units.
  if (e.FlyFrame >= a.flyCount) PoolDone(e);
  e.Y += 100.0f;
  if (e.Y > 9000.0f) PoolDone(e);
}

void UpdateSynchroTo(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const LevelObjectDef* o = play::ObjectOf(e);
  if (!o || o->SynchroElement < 0 || o->SynchroElement >= Elements.ElementCount) return;
  // The step comes from the partner element but the picture from this actor's own first recipe; if
  // that recipe is shorter, its last frame is held.
  const int frame = InsFrame(a, 0, ElementTable[o->SynchroElement].InsFrame);
  if (frame >= 0) Hooks().placeElementSprite(slot, frame, false);
}

}  // namespace behaviour
