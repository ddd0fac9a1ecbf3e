// The [LEVEL] records and level parameters, their defaults and resets.
#include "world/level_object.h"

#include <cstring>

namespace {

// The parameters with their defaults, restored before every level.
struct LevelParameterSet {
  // These initialisers are the one source of the defaults: gParams starts with them, and
  // ResetLevelParameters copies them back from a freshly built set. A number changed here
  // therefore takes effect both at start-up and at each reset.
  std::int32_t KwtMenu1[2] = {75, 100};
  std::int32_t KwtMenu2[2] = {75, 100};
  float EggMinTime = 1.5f;
  float EggMinTimeUp = 1.5f;
  std::int16_t Gravity = 15;
  std::int16_t Fall = 6;
  std::int32_t BossEggSpeed = 30;
  std::int16_t ChickenOnCh[2] = {4, 5};
  std::int16_t SantaPoints[3] = {50, 50, -200};
  std::int16_t MaxChDist = 450;
  std::int32_t EggSpeed = 5;
  std::int32_t EggSpeedUp = 5;
  std::int32_t EggLimit = 20;
  std::int32_t EggLimitUp = 20;
  std::int32_t Clock = 20;
  std::int32_t Cart = 20;
  std::int16_t WaitStart = 30;
  std::int16_t WaitStartUp = 30;
  std::int16_t GoCh = 5;
  std::int16_t GoTime = 3;
  std::int16_t KillerStart = 5;
  std::int32_t KillerStart2 = 30;
  std::int16_t EggPoints[3] = {5, 10, 15};
  std::int16_t EggPower[3] = {5, 10, 15};
  std::int16_t BonusTime = 0;
  std::int32_t MamaPar[5] = {};
  float Accuracy = 1.2f;
  std::int16_t KrgbUp = 0;
};

// Holds the live values of the parameters. The references further down are bound to its members,
// so writing through one of them changes this object.
LevelParameterSet gParams;

}  // namespace

LevelObjectDef LevelObjectDefs[kLevelObjectDefCount];
std::int32_t LevelObjectCount = 0;
ObjectGroup ObjectGroups[kObjectGroupCount];
LayoutDef LayoutDefs[kLayoutDefCount];
std::int32_t LayoutCount = 0;
CarryMultiList CarryMultiLists[kCarryMultiListCount];
std::int32_t CarryMultiCount = 0;
std::int32_t KillerCount = 0;
std::int32_t IncludeFirstObject = -1, IncludeLastObject = -1;

char TemplateName[kTemplateNameSize];
char TemplateNumberText[16];
float ObjectDensity = 1.0f;

TakeEntry TakeSet[kTakeEntryCount + 1];
TakeEntry TakeSetUp[kTakeEntryCount + 1];
std::int32_t TakeCount = 0, TakeCountUp = 0;
// This pointer and CurrentTakeCount must be switched together. TakeListConsume reads the length
// through one and the entries through the other, so a mixed pair would search one list with the
// other's length.
TakeEntry* CurrentTakeSet = TakeSet;
std::int32_t* CurrentTakeCount = &TakeCount;
TakeOnlyEntry TakeOnlyList[kTakeOnlyCount];
std::int32_t TakeOnlyCount = 0;

// These references are bound once and cannot be pointed elsewhere. They stay valid over a reset
// because the reset assigns into gParams and does not replace the object.
std::int32_t (&LevelKwtMenu1)[2] = gParams.KwtMenu1;
std::int32_t (&LevelKwtMenu2)[2] = gParams.KwtMenu2;
float& LevelEggMinTime = gParams.EggMinTime;
float& LevelEggMinTimeUp = gParams.EggMinTimeUp;
std::int16_t& LevelGravity = gParams.Gravity;
std::int16_t& LevelFall = gParams.Fall;
std::int32_t& LevelBossEggSpeed = gParams.BossEggSpeed;
std::int16_t (&LevelChickenOnCh)[2] = gParams.ChickenOnCh;
std::int16_t (&LevelSantaPoints)[3] = gParams.SantaPoints;
std::int16_t& LevelMaxChDist = gParams.MaxChDist;
std::int32_t& LevelEggSpeed = gParams.EggSpeed;
std::int32_t& LevelEggSpeedUp = gParams.EggSpeedUp;
std::int32_t& LevelEggLimit = gParams.EggLimit;
std::int32_t& LevelEggLimitUp = gParams.EggLimitUp;
std::int32_t& LevelClock = gParams.Clock;
std::int32_t& LevelCart = gParams.Cart;
std::int16_t& LevelWaitStart = gParams.WaitStart;
std::int16_t& LevelWaitStartUp = gParams.WaitStartUp;
std::int16_t& LevelGoCh = gParams.GoCh;
std::int16_t& LevelGoTime = gParams.GoTime;
std::int16_t& LevelKillerStart = gParams.KillerStart;
std::int32_t& LevelKillerStart2 = gParams.KillerStart2;
std::int16_t (&LevelEggPoints)[3] = gParams.EggPoints;
std::int16_t (&LevelEggPower)[3] = gParams.EggPower;
std::int16_t& LevelBonusTime = gParams.BonusTime;
std::int32_t (&LevelMamaPar)[5] = gParams.MamaPar;
float& LevelAccuracy = gParams.Accuracy;
std::int16_t& KrgbUpValue = gParams.KrgbUp;

void SetObjectDensity(std::int32_t number) {
  // A higher number gives a lower density: 31 gives 19 / 38 + 0.1 = 0.6, and 50 gives 0.1. The
  // formula leaves the range at both ends, as 12 gives 1.1, so the result is clamped before it is
  // stored.
  float d = static_cast<float>((50 - number) / 38.0 + 0.1);
  if (d < 0.1f) d = 0.1f;
  if (d > 1.0f) d = 1.0f;
  ObjectDensity = d;
}

std::int32_t TakeListConsume(const char* name) {
  const std::int32_t count = *CurrentTakeCount;
  for (std::int32_t i = 0; i < count; ++i) {
    TakeEntry& e = CurrentTakeSet[i];
    if (std::strcmp(e.Name, name) != 0) continue;
    // Count is used up first, and Remaining drops only once Count is already zero. With Count 2
    // and Remaining 3, two calls bring Count to 0, and the third puts it back to 0 and lowers
    // Remaining to 2.
    if (--e.Count < 0) {
      e.Count = 0;
      --e.Remaining;
    }
    return i;
  }
  // The count is one past the last used entry, so a caller can index the list with the answer even
  // when the name was not found.
  return count;
}

void ResetLevelParameters() {
  // Assigning the whole set restores each parameter at once, including those changed through the
  // references.
  gParams = LevelParameterSet{};
  // Zeroed past the counts too: index TakeCount stands for "no entry".
  for (TakeEntry& e : TakeSet) e = TakeEntry{};
  for (TakeEntry& e : TakeSetUp) e = TakeEntry{};
  TakeCount = TakeCountUp = 0;
  CurrentTakeSet = TakeSet;
  CurrentTakeCount = &TakeCount;
  for (TakeOnlyEntry& e : TakeOnlyList) e = TakeOnlyEntry{};
  TakeOnlyCount = 0;
  // Only the count is cleared here. The old grids stay in LayoutDefs until ResetLevelObjects or a
  // new definition overwrites them, so readers must go by LayoutCount.
  LayoutCount = 0;
  IncludeFirstObject = IncludeLastObject = -1;
}

// Covers what ResetLevelParameters leaves alone: the object, group, layout and carry records with
// their counts, and the template state.
void ResetLevelObjects() {
  ResetLevelParameters();
  for (LevelObjectDef& d : LevelObjectDefs) d = LevelObjectDef{};
  LevelObjectCount = 0;
  for (ObjectGroup& g : ObjectGroups) g = ObjectGroup{};
  for (LayoutDef& l : LayoutDefs) l = LayoutDef{};
  for (CarryMultiList& c : CarryMultiLists) c = CarryMultiList{};
  CarryMultiCount = 0;
  KillerCount = 0;
  TemplateName[0] = 0;
  TemplateNumberText[0] = 0;
  ObjectDensity = 1.0f;
}
