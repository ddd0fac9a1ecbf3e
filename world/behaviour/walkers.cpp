// CH slots: walkers that visit the eight slots on their way, and drops that steer into the nearest free one.
#include "world/behaviour/walkers.h"

#include <cmath>
#include <cstdlib>

#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/drawing/camera.h"
#include "world/level/rules.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/spawning/spawn_pass.h"

const std::int16_t ChApproachRight[8] = {379, 581, 1005, 1294, 1462, 1637, 1934, 2126};
const std::int16_t JumpPointsLeft[3] = {975, 1333, 1955};
const std::int16_t JumpPointsRight[3] = {760, 1200, 1700};
const std::int16_t JumpShifts[3] = {-6, -4, -7};

namespace behaviour {

namespace {

constexpr int kSlotNoLeftApproach = 5;

bool RecipeOk(const ActorDef& a, int r) { return r >= 0 && r < a.insCount && a.insLength[r] > 0 && a.insFrames[r]; }

// A recipe the walker actor lacks is refused: the walker keeps what it plays.
bool Play(int slot, Element& e, const ActorDef& a, int r, bool clearHits) {
  if (!RecipeOk(a, r)) {
    BehaviourTrace("walker recipe missing", slot, r);
    return false;
  }
  e.FlyFrame = static_cast<std::int16_t>(r);
  e.InsFrame = 0;
  if (clearHits) e.HitsReceived = 0;
  return true;
}

int Near(float point, float x) { return std::abs(static_cast<int>(point - x)); }

void Jump(int slot, Element& e, ActorDef& a, int recipe, int shiftRecipe, int shift) {
  if (!Play(slot, e, a, recipe, true)) return;
  if (shiftRecipe < a.insCount) a.insShiftX[shiftRecipe] = static_cast<std::int16_t>(shift);
}

void Enter(int slot, Element& e, const ActorDef& a, int w, int i) {
  BehaviourValues.WalkerCh[w] = WalkerLastCh[w] = static_cast<std::int16_t>(i);
  BehaviourValues.ChReserved[i] = 1;
  Play(slot, e, a, 14, true);
}

void Face(Element& e, bool right) {
  if ((e.Flip != 0) == right) return;
  e.Flip = right ? 1 : 0;
  SetSprite(e, SpriteField::Mirror, e.Flip);
  SetSprite(e, SpriteField::ClearCache, 1);
}

void WalkLeft(int slot, Element& e, ActorDef& a, int w) {
  e.X -= 2.0f;
  for (int i = 0; i < 3; ++i)
    if (Near(JumpPointsLeft[i], e.X) < 4) Jump(slot, e, a, 12, 13, JumpShifts[i]);
  const int other = 1 - w;
  for (int i = 0; i < kChSlots; ++i) {
    if (i == kSlotNoLeftApproach) continue;  // its approach x is 0: never reached from the right
    const int d = Near(ChApproachLeft[i], e.X);
    if (d < 4) {
      if (BehaviourValues.ChBusy[i] && !BehaviourValues.ChReserved[i] && !LevelRules.WalkerMark[other][i] &&
          LevelRules.WalkerVisits[w][i] < 3) {
        if (level::SharedRand(4) == 0) {
          LevelRules.WalkerMark[w][i] = 0;
          LevelRules.WalkerVisits[w][i] = 0;
        } else if (RecipeOk(a, 26)) {
          e.FlyFrame = 26;
          e.InsFrame = 0;
          LevelRules.WalkerMark[w][i] = 1;
          ++LevelRules.WalkerVisits[w][i];
        }
      } else if (!BehaviourValues.ChBusy[i] && !BehaviourValues.ChReserved[i] && WalkerLastCh[w] != i &&
                 (level::SharedRand(20) == 0 || LevelRules.WalkerMark[w][i])) {
        BehaviourValues.ChGift[i] = LevelRules.WalkerMark[w][i];
        LevelRules.WalkerMark[w][i] = 0;
        LevelRules.WalkerVisits[w][i] = 0;
        Enter(slot, e, a, w, i);
      }
    }
    if (d > 10) LevelRules.WalkerVisits[w][i] = 0;
  }
  Face(e, false);
}

void WalkRight(int slot, Element& e, ActorDef& a, int w) {
  e.X += 2.0f;
  for (int i = 0; i < 3; ++i)
    if (Near(JumpPointsRight[i], e.X) < 4) Jump(slot, e, a, 6, 7, -JumpShifts[i]);
  for (int i = 0; i < kChSlots; ++i) {
    if (BehaviourValues.ChBusy[i] || BehaviourValues.ChReserved[i] || WalkerLastCh[w] == i) continue;
    if (level::SharedRand(10) == 0 && Near(ChApproachRight[i], e.X) < 4) Enter(slot, e, a, w, i);
  }
  Face(e, true);
}

}  // namespace

void UpdateWalker(int slot, int recipe) {
  Element& e = ElementTable[slot];
  ActorDef& a = ActorRef(e);
  const int w = a.santa;
  // Only walkers 0 and 1 have slot records.
  if (w < 0 || w > 1 || recipe < 0 || recipe >= kInsRecipeSlots) return;
  const int d = static_cast<int>(static_cast<float>(a.insWalkToA[recipe]) - e.X);
  if (std::abs(d) < 3) {
    Play(slot, e, a, recipe + a.insWalkToC[recipe], true);
    return;
  }
  if (d < 0)
    WalkLeft(slot, e, a, w);
  else
    WalkRight(slot, e, a, w);
}

namespace {

// No stand point below (or already turned away): the drop keeps its own course.
void FallFree(Element& e, std::int32_t sx) {
  if (!e.FlyFront)
    e.X -= static_cast<float>(sx - e.LastSoundX);
  else
    e.X += static_cast<float>(e.FallSpeedX);
  e.Y += static_cast<float>(e.FallSpeedY);
}

// Drifts toward the stand point by at least 25 and at most 50 pixels' worth of steering;
// the answer is the offset as steered.
int SteerDrop(Element& e, int dx) {
  if (dx == 0) return 0;
  int steer = dx;
  if (steer > 0 && steer < 25) steer = 25;
  if (steer < 0 && steer > -25) steer = -25;
  if (steer > 50) steer = 50;
  if (steer < -50) steer = -50;
  e.X += std::trunc(static_cast<float>(steer) / 6.0f + 0.5f);
  return steer;
}

// A taken stand point throws the drop off to one side, in front of the scene.
void GlanceOff(Element& e) {
  e.FallSpeedY = -4;
  e.FallSpeedX = static_cast<std::int16_t>(2 + level::SharedRand(3));
  if (level::SharedRand(0x8000) & 1) e.FallSpeedX = static_cast<std::int16_t>(-e.FallSpeedX);
  e.FlyFront = 1;
}

// Caught on a free stand point: pay its power, wake the point's owner, leave the scene.
void CatchDrop(Element& e, int k) {
  const SpriteView v = ViewOf(e);
  scoring::AddRulePoints(e.InitialPower, v.screenX + 20, v.screenY);
  Hooks().playVoice(SharedResources.BonusVoice, SoundSettings.SoundVolume, 127, 0);
  const int owner = Elements.ChIdxElements[k];
  if (owner >= 0 && owner < Elements.ElementCount && owner < kElementCount) {
    ElementTable[owner].FlyFrame = 1;
    ElementTable[owner].InsFrame = 3;
  }
  e.Y = 10000.0f;
  e.InsFrame = 0;
  e.Power = -1;
  e.HitsReceived = 0;
}

}  // namespace

void UpdateChDrop(int slot) {
  Element& e = ElementTable[slot];
  std::int32_t sx = 0, sy = 0;
  drawing::WorldToScreen(std::trunc(e.X), std::trunc(e.Y), e.Depth, &sx, &sy);
  if (!e.FlyFall) {
    e.LastSoundX = static_cast<std::int16_t>(sx);
    e.FlyFall = 1;
  }
  const int main = MainLayerDepth();
  e.Depth = static_cast<std::int16_t>(main - 6);
  std::int32_t k = -1, dx = 0;
  drawing::NearestStandPoint(sx, sy, &k, &dx);
  if (e.FlyFront) k = -1;
  if (k < 0 || k >= kStandPointCount) return FallFree(e, sx);
  const bool free = !BehaviourValues.ChBusy[k] && !BehaviourValues.ChBusy2[k];
  if (free && k == kSlotNoLeftApproach) {
    e.Depth = static_cast<std::int16_t>(main);
    e.Sort = -1005;  // drawn by this key, not the scene's remembered one
  } else {
    e.Depth = static_cast<std::int16_t>(free ? main - 2 : main - 4);
  }
  dx = SteerDrop(e, dx);
  const int py = StandPoints[k][1];
  if (sy < py) {
    e.Y += static_cast<float>(e.FallSpeedY);
    if (!free && sy > py - (k == kSlotNoLeftApproach ? 110 : 135)) GlanceOff(e);
  } else if (sy < py + 100 && free && std::abs(dx) < 40) {
    CatchDrop(e, k);
  } else if (sy < py + 100 && !free) {
    e.Y += static_cast<float>(e.FallSpeedY);
  } else {
    e.FlyFront = 1;
  }
}

}  // namespace behaviour
