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
  ComboDefTables.ComboCount = 4;
  ComboDefTables.ComboDefs[3].Points = 50;
  ComboDefTables.BackgroundSfx[19].Width = 250;
  SpawnPassState.RespawnQueue[199] = 7;
  SpawnPassState.RespawnQueueCount = 3;
  SpawnPassState.Level11MiddleHeight = 1;
  SpawnPassState.LayoutCopyY = -12;
  LevelSectionState.DensityFactor = 2.0f;
  LevelSectionState.InNetBlock = 1;
  LevelSectionState.DensityBookmark.size = 99;
  LevelObjects.LevelObjectDefs[999].Speed = 8;
  LevelObjects.LevelObjectCount = 5;
  LevelObjects.ObjectGroups[2].MemberCount = 3;
  std::snprintf(LevelObjects.TemplateName, sizeof LevelObjects.TemplateName, "%s", "KURY");
  LevelObjects.ObjectDensity = 0.5f;
  LevelObjects.TakeSetUp[kTakeEntryCount].Count = 2;
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSetUp;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCountUp;
  LevelObjects.Params.Gravity = 3;
  LevelObjects.Params.MamaPar[4] = 6;
  LevelResources.SpriteSlotHotspotX[kSpriteSlotCount - 2] = 4;
  LevelResources.FrameSlotMap[kFrameSlotMapSize - 1] = 3;
  std::snprintf(LevelResources.SpecialSoundName, sizeof LevelResources.SpecialSoundName, "%s", "BOMBA.WAV");
  std::snprintf(LevelResources.LoadingItemName, sizeof LevelResources.LoadingItemName, "%s", "K1.SPR");
  level::SetLoadingProgressStepHook(NoStep);
  level::AllocLevelBlock(16);
  LevelResources.FirstLevelSoundId = LevelResources.NextSoundSlot = 3;
  std::snprintf(LevelLoad.LevelMusicName, sizeof LevelLoad.LevelMusicName, "%s", "LEVEL05.MUZ");
  LevelLoad.LevelScript = 2;
  LevelLoad.LevelObjectsSpawned = 1;
  LevelLoad.LevelOneCycleCount = 9;
  LevelLoadHooks hooks{};
  hooks.prepareLevelSwitch = NoSwitch;
  level::SetLevelLoadHooks(hooks);
  level::MakeLevelFileNames("levels/LEVEL05");
  LevelSurfaces.SpriteSurfaceTable[kSurfacePoolSize - 1].height = 8;
  LevelSurfaces.SpriteSurfaceCount = 2;
  LevelSurfaces.LevelSurfaceBytes = 512;

  level::RenewComboDefs();
  spawning::ResetSpawning();
  level::RenewLevelSection();
  level::RenewLevelObjects();
  level::RenewLevelLoad();
  level::RenewLevelResources();
  level::ResetLevelSurfaces();

  EXPECT_TRUE(MatchesFresh(ComboDefTables));
  EXPECT_TRUE(MatchesFresh(SpawnPassState));
  EXPECT_TRUE(MatchesFresh(LevelSectionState));
  EXPECT_TRUE(MatchesFresh(LevelObjects, SameTakeCursors));
  EXPECT_TRUE(MatchesFresh(LevelLoad));
  EXPECT_TRUE(MatchesFresh(LevelResources));
  EXPECT_TRUE(MatchesFresh(LevelSurfaces));
  EXPECT_EQ(LevelObjects.CurrentTakeSet, LevelObjects.TakeSet) << "the cursor points at the rebuilt record's own list";
  EXPECT_EQ(LevelObjects.CurrentTakeCount, &LevelObjects.TakeCount);
  EXPECT_EQ(LevelObjects.Params.Gravity, 15);
  EXPECT_EQ(LevelObjects.IncludeFirstObject, -1);
  EXPECT_EQ(LevelObjects.LevelObjectDefs[999].Speed, 1);
  EXPECT_STREQ(LevelResources.SpecialSoundName, "XXX");
  EXPECT_EQ(LevelResources.NextSoundSlot, 1);
  EXPECT_EQ(LevelLoad.LevelScript, -1);
}

// Between levels only the parameters and lists go, but for the four the game keeps;
// the objects stay for the next section to overwrite.
TEST(LevelReset, TheLevelParametersResetKeepsTheObjects) {
  LevelObjects.LevelObjectDefs[0].Speed = 8;
  LevelObjects.LevelObjectCount = 1;
  LevelObjects.Params.EggLimit = 3;
  LevelObjects.Params.ChickenOnCh[1] = 9;
  LevelObjects.Params.SantaPoints[2] = 70;
  LevelObjects.Params.MaxChDist = 120;
  LevelObjects.Params.MamaPar[0] = 4;
  LevelObjects.TakeCountUp = 2;
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSetUp;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCountUp;

  level::ResetLevelParameters();

  EXPECT_EQ(LevelObjects.LevelObjectDefs[0].Speed, 8);
  EXPECT_EQ(LevelObjects.LevelObjectCount, 1);
  EXPECT_EQ(LevelObjects.Params.EggLimit, 20);
  EXPECT_EQ(LevelObjects.Params.ChickenOnCh[1], 9);
  EXPECT_EQ(LevelObjects.Params.SantaPoints[2], 70);
  EXPECT_EQ(LevelObjects.Params.MaxChDist, 120);
  EXPECT_EQ(LevelObjects.Params.MamaPar[0], 4);
  EXPECT_EQ(LevelObjects.TakeCountUp, 0);
  EXPECT_EQ(LevelObjects.CurrentTakeSet, LevelObjects.TakeSet);
  EXPECT_EQ(LevelObjects.CurrentTakeCount, &LevelObjects.TakeCount);
}

// The surface build clears the decals itself; a test's reset once left every
// later level build with its decals uncleared through an emptied link.
TEST(LevelReset, TheSurfaceBuildAfterAResetClearsTheDecals) {
  level::ResetLevelSurfaces();
  Shots.SceneryDecals[3].used = 1;
  level::BuildLevelSurfaces(1);
  EXPECT_EQ(Shots.SceneryDecals[3].used, 0);
  shooting::RenewShots();
}

}  // namespace
