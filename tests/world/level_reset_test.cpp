// The level modules' resets: each brings back its whole record byte for byte as
// a fresh process has it, so a field added to a record cannot escape the reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "world/level/combo_def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/section.h"
#include "world/level/surfaces.h"
#include "world/shooting/shots.h"
#include "world/spawning/spawn_pass.h"

namespace {

// The records are rebuilt value-initialised, so their padding is zero as well.
template <class Record>
bool MatchesFresh(const Record& live, void (*adjust)(Record&, const Record&) = nullptr) {
  const auto fresh = std::make_unique<Record>();
  if (adjust) adjust(*fresh, live);
  return std::memcmp(&live, fresh.get(), sizeof(Record)) == 0;
}

void NoStep(const char*) {}
void NoSwitch() {}

// A fresh record's take cursors point into that record: compare them apart.
void SameTakeCursors(LevelObjectValues& fresh, const LevelObjectValues& live) {
  fresh.CurrentTakeSet = live.CurrentTakeSet;
  fresh.CurrentTakeCount = live.CurrentTakeCount;
}

TEST(LevelReset, EachResetBringsBackItsWholeRecord) {
  ComboCount = 4;
  ComboDefs[3].Points = 50;
  BackgroundSfx[19].Width = 250;
  RespawnQueue[199] = 7;
  RespawnQueueCount = 3;
  Level11MiddleHeight = 1;
  LayoutCopyY = -12;
  DensityFactor = 2.0f;
  InNetBlock = 1;
  DensityBookmark.size = 99;
  LevelObjectDefs[999].Speed = 8;
  LevelObjectCount = 5;
  ObjectGroups[2].MemberCount = 3;
  std::snprintf(TemplateName, sizeof TemplateName, "%s", "KURY");
  ObjectDensity = 0.5f;
  TakeSetUp[kTakeEntryCount].Count = 2;
  CurrentTakeSet = TakeSetUp;
  CurrentTakeCount = &TakeCountUp;
  LevelGravity = 3;
  LevelMamaPar[4] = 6;
  SpriteSlotHotspotX[kSpriteSlotCount - 2] = 4;
  FrameSlotMap[kFrameSlotMapSize - 1] = 3;
  std::snprintf(SpecialSoundName, sizeof SpecialSoundName, "%s", "BOMBA.WAV");
  std::snprintf(LoadingItemName, sizeof LoadingItemName, "%s", "K1.SPR");
  SetLoadingProgressStepHook(NoStep);
  AllocLevelBlock(16);
  FirstLevelSoundId = NextSoundSlot = 3;
  std::snprintf(LevelMusicName, sizeof LevelMusicName, "%s", "LEVEL05.MUZ");
  LevelScript = 2;
  LevelObjectsSpawned = 1;
  LevelOneCycleCount = 9;
  LevelLoadHooks hooks{};
  hooks.prepare_level_switch = NoSwitch;
  SetLevelLoadHooks(hooks);
  MakeLevelFileNames("levels/LEVEL05");
  SpriteSurfaceTable[kSurfacePoolSize - 1].height = 8;
  SpriteSurfaceCount = 2;
  LevelSurfaceBytes = 512;

  ResetComboDefs();
  ResetSpawning();
  ResetLevelSection();
  ResetLevelObjects();
  ResetLevelLoad();
  ResetLevelResources();
  ResetLevelSurfaces();

  EXPECT_TRUE(MatchesFresh(ComboDefTables));
  EXPECT_TRUE(MatchesFresh(SpawnPassState));
  EXPECT_TRUE(MatchesFresh(LevelSectionState));
  EXPECT_TRUE(MatchesFresh(LevelObjects, SameTakeCursors));
  EXPECT_TRUE(MatchesFresh(LevelLoad));
  EXPECT_TRUE(MatchesFresh(LevelResources));
  EXPECT_TRUE(MatchesFresh(LevelSurfaces));
  EXPECT_EQ(CurrentTakeSet, TakeSet) << "the cursor points at the rebuilt record's own list";
  EXPECT_EQ(CurrentTakeCount, &TakeCount);
  EXPECT_EQ(LevelGravity, 15);
  EXPECT_EQ(IncludeFirstObject, -1);
  EXPECT_EQ(LevelObjectDefs[999].Speed, 1);
  EXPECT_STREQ(SpecialSoundName, "XXX");
  EXPECT_EQ(NextSoundSlot, 1);
  EXPECT_EQ(LevelScript, -1);
}

// Between levels only the parameters and lists go; the objects stay for the next
// section to overwrite.
TEST(LevelReset, TheLevelParametersResetKeepsTheObjects) {
  LevelObjectDefs[0].Speed = 8;
  LevelObjectCount = 1;
  LevelEggLimit = 3;
  TakeCountUp = 2;
  CurrentTakeSet = TakeSetUp;
  CurrentTakeCount = &TakeCountUp;

  ResetLevelParameters();

  EXPECT_EQ(LevelObjectDefs[0].Speed, 8);
  EXPECT_EQ(LevelObjectCount, 1);
  EXPECT_EQ(LevelEggLimit, 20);
  EXPECT_EQ(TakeCountUp, 0);
  EXPECT_EQ(CurrentTakeSet, TakeSet);
  EXPECT_EQ(CurrentTakeCount, &TakeCount);
}

// The surface build clears the decals itself; a test's reset once left every
// later level build with its decals uncleared through an emptied link.
TEST(LevelReset, TheSurfaceBuildAfterAResetClearsTheDecals) {
  ResetLevelSurfaces();
  SceneryDecals[3].used = 1;
  BuildLevelSurfaces(1);
  EXPECT_EQ(SceneryDecals[3].used, 0);
  ResetShots();
}

}  // namespace
