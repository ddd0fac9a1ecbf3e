// Spawning services of the behaviours: parking, TAKE credits, eggs thrown from the egg pool, special launches.
#include "world/spawning/spawning.h"

#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace spawning {

namespace {

// Serves the behaviours with parking, take credits and launches of eggs and special elements.
// Launches create nothing: they reuse a fixed run of slots, where Pool accepts only elements with
// the expected action and a clear Ballistic marks one as idle. The pool's ready flag must be set
// first, or the launch does nothing. ThrowEgg works out the depth speed, from it the number of
// ticks, and from those the speeds across the screen.
Element* Pool(int start, int size, int i, int action) {
  const int slot = start + i;
  if (i >= size || slot < 0 || slot >= Elements.ElementCount) return nullptr;
  Element& e = ElementTable[slot];
  return e.Action == action ? &e : nullptr;
}

// An egg counts while it is ballistic and its Loops is still 0; after that it no longer weighs on
// the limit.
int LiveEggs() {
  int n = 0;
  for (int i = 0; i < kEggPoolSize; ++i)
    if (const Element* e = Pool(BehaviourValues.EggPoolStart, kEggPoolSize, i, kActionEgg);
        e && e->Ballistic && e->Loops == 0)
      ++n;
  return n;
}

}  // namespace

void ParkElement(std::int32_t slot) {
  if (slot < 0 || slot >= Elements.ElementCount) return;
  Element& e = ElementTable[slot];
  e.X = 10000.0f;
  e.Y = 0.0f;
  e.Action = kActionNothing;
}

bool ConsumeTakeCount(std::int32_t slot) {
  if (PlayState.GameMode == kGameModeAgainstClock) return true;
  if (slot < 0 || slot >= Elements.ElementCount || !LevelObjects.CurrentTakeSet || !LevelObjects.CurrentTakeCount)
    return false;
  const int t = ElementTable[slot].TakeIndex;
  if (t < 0 || t >= *LevelObjects.CurrentTakeCount || t > kTakeEntryCount) return false;
  TakeEntry& entry = LevelObjects.CurrentTakeSet[t];
  // The two counters move apart: Remaining falls even when no credit is left, while Count decides
  // the answer. From Remaining 3 and Count 1, the first call leaves 2 and 0 and returns true, the
  // second leaves 1 and 0 and returns false.
  if (entry.Remaining > 0) --entry.Remaining;
  if (entry.Count <= 0) return false;
  --entry.Count;
  return true;
}

bool EggLimitReached() { return BehaviourValues.EggPoolReady && LiveEggs() >= LevelObjects.Params.EggLimit; }

void ThrowEgg(std::int32_t x, std::int32_t y, std::int32_t depth, std::int32_t, std::int32_t, std::int32_t, bool boss) {
  if (!BehaviourValues.EggPoolReady) return;
  if (!boss && LiveEggs() >= LevelObjects.Params.EggLimit) return;
  Element* egg = nullptr;
  for (int i = 0; i < kEggPoolSize && !egg; ++i)
    if (Element* e = Pool(BehaviourValues.EggPoolStart, kEggPoolSize, i, kActionEgg); e && !e->Ballistic) egg = e;
  // With every egg in use the throw is dropped, for a boss too.
  if (!egg) return;
  egg->X = static_cast<float>(x) * 10.0f;
  egg->Y = static_cast<float>(y) * 10.0f;
  egg->Depth = static_cast<std::int16_t>(depth);
  egg->DepthTenths = static_cast<std::int16_t>(10 * depth);
  egg->AltState = egg->DepthTenths;  // the egg keeps its fine depth here while thrown
  int speed;
  // BossThrowing decides before the `boss` argument does, and -30 stands in when the level gives
  // no boss speed.
  if (BehaviourValues.BossThrowing) {
    speed = LevelObjects.Params.BossEggSpeed > 0 ? -LevelObjects.Params.BossEggSpeed : -30;
  } else if (boss) {
    speed = -30;
  } else if (LevelObjects.Params.EggSpeed > 0 &&
             static_cast<float>(egg->DepthTenths / (LevelObjects.Params.EggSpeed * 60) * egg->Tempo) >=
                 LevelObjects.Params.EggMinTime) {
    speed = -LevelObjects.Params.EggSpeed;
  } else {
    const float minTime = LevelObjects.Params.EggMinTime > 0.0f ? LevelObjects.Params.EggMinTime : 1.0f;
    speed = static_cast<int>(-(static_cast<float>(egg->Tempo * egg->DepthTenths)) / (60.0f * minTime));
  }
  // The speed must stay negative, because a slow throw can round to 0 and the tick count below
  // divides by it.
  if (speed > -1) speed = -1;
  egg->DepthSpeed = static_cast<std::int16_t>(speed);
  egg->FrameHeight = static_cast<std::int16_t>(WorldOptions.SinglePlayer ? os::Rand() % 10 : 5);
  egg->Power = 20;
  egg->Destroyable = 1;
  egg->InsFrame = 0;
  // A throw from so near that no tick remains would divide by zero: it takes one tick.
  int n = (-3 * depth) / (2 * speed);
  if (n < 1) n = 1;
  // A boss standing at one side aims past the other side of the view.
  std::int32_t aimX = 0;
  if ((boss || BehaviourValues.BossThrowing) && LevelRules.BossSide != 0)
    aimX = LevelRules.BossSide < 0 ? Camera.CameraX + 800 : Camera.CameraX - 800;
  else
    aimX = Camera.CameraX + level::RandomRange(-400, 400);
  // The distance in tenths of a pixel is spread over the ticks. Depth 120 at speed -4 gives n =
  // 45, so a target 100 pixels away needs 1000 / 45 = 22 per tick.
  egg->FallSpeedX = static_cast<std::int16_t>((aimX - x) * 10 / n);
  egg->FallSpeedY =
      static_cast<std::int16_t>(((Camera.CameraY + level::RandomRange(-200, 200)) - y) * 10 / n - 5 * depth);
  egg->DropStep = 20;
  egg->Loops = 0;
  egg->Ballistic = 1;
  // A pooled egg may come back from a tinted throw.
  if (egg->SpriteObjectSlot >= 0 && egg->SpriteObjectSlot < kSpriteObjectCount &&
      SpriteObjectTable[egg->SpriteObjectSlot])
    SpriteObjectTable[egg->SpriteObjectSlot]->tinted = 0;
}

void LaunchSpecialElement(std::int32_t x, std::int32_t y, std::int32_t depth, std::int32_t power,
                          std::int32_t depthOffset) {
  if (!BehaviourValues.SpecialPoolReady) return;
  Element* chosen = nullptr;
  // A power of 0 skips the match and takes any idle element.
  if (power != 0) {
    for (int i = 0; i < kSpecialPoolSize && !chosen; ++i)
      if (Element* e = Pool(BehaviourValues.SpecialPoolStart, kSpecialPoolSize, i, kActionSpecial);
          e && !e->Ballistic && e->Power == power)
        chosen = e;
    // The offset applies only to a match: depth 50 with offset 8 becomes 42, while the fallback
    // below keeps 50.
    if (chosen) depth -= depthOffset;
  }
  for (int i = 0; i < kSpecialPoolSize && !chosen; ++i)
    if (Element* e = Pool(BehaviourValues.SpecialPoolStart, kSpecialPoolSize, i, kActionSpecial); e && !e->Ballistic)
      chosen = e;
  if (!chosen) return;
  // Placed in both cases: a launch without a position would appear where the element last was.
  chosen->X = static_cast<float>(x) * 10.0f;
  chosen->Y = static_cast<float>(y) * 10.0f;
  chosen->Depth = static_cast<std::int16_t>(depth);
  // Marks the element as in use, so the next launch passes over it.
  chosen->Ballistic = 1;
  chosen->FlyFrame = 0;
}

}  // namespace spawning
