// The level modules' resets: each brings back its whole record byte for byte as
// a fresh process has it, so a field added to a record cannot escape the reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "world/combo_def.h"
#include "world/level_object.h"
#include "world/level_section.h"
#include "world/spawning.h"

namespace {

// The records are rebuilt value-initialised, so their padding is zero as well.
template <class Record>
bool MatchesFresh(const Record& live, void (*adjust)(Record&, const Record&) = nullptr) {
  const auto fresh = std::make_unique<Record>();
  if (adjust) adjust(*fresh, live);
  return std::memcmp(&live, fresh.get(), sizeof(Record)) == 0;
}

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

  ResetComboDefs();
  ResetSpawning();
  ResetLevelSection();
  ResetLevelObjects();

  EXPECT_TRUE(MatchesFresh(ComboDefTables));
  EXPECT_TRUE(MatchesFresh(SpawnPassState));
  EXPECT_TRUE(MatchesFresh(LevelSectionState));
  EXPECT_TRUE(MatchesFresh(LevelObjects, SameTakeCursors));
  EXPECT_EQ(CurrentTakeSet, TakeSet) << "the cursor points at the rebuilt record's own list";
  EXPECT_EQ(CurrentTakeCount, &TakeCount);
  EXPECT_EQ(LevelGravity, 15);
  EXPECT_EQ(IncludeFirstObject, -1);
  EXPECT_EQ(LevelObjectDefs[999].Speed, 1);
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

}  // namespace
