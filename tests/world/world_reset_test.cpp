// The world's named values: a fresh record holds what the module's reset gives,
// and the reset brings back what a test left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/drawing/sparkle.h"
#include "world/level/layers.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/mascot.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

namespace {

// The start-up values once came from a reset run at static initialisation;
// the records hold them themselves now.
TEST(WorldReset, FreshRecordsHoldTheValuesTheResetsGave) {
  // New objects are examined here instead of the globals, which another test may have changed.
  // What they hold comes from construction alone, with no reset call in between.
  const auto snow = std::make_unique<SnowValues>();
  EXPECT_EQ(snow->SnowFalling, 1);
  EXPECT_EQ(snow->SnowShiftX, 10);
  EXPECT_EQ(snow->SnowFactorX, 10);
  for (const Particle& p : snow->Particles) EXPECT_EQ(p.life, -1) << "a particle starts free";
  const auto shots = std::make_unique<ShotValues>();
  EXPECT_EQ(shots->AimAssistStep, 4);
  // Here -1 means that nothing is chosen. A record merely filled with zeros would fail this check.
  EXPECT_EQ(shots->AimTarget, -1);
  EXPECT_EQ(shots->AimLastTarget, -1);
  const auto scene = std::make_unique<SceneDrawValues>();
  EXPECT_EQ(scene->DetailLayerShadows, 1);
  EXPECT_EQ(scene->BossGaugeWatched, -1);
  const auto behaviour = std::make_unique<BehaviourStateValues>();
  EXPECT_EQ(behaviour->ActiveLayerMask, 8u);
  EXPECT_EQ(behaviour->SightTilt, 90);
  const auto points = std::make_unique<PointValues>();
  // The round nested in the full record differs on purpose from a round made on its own: 0 targets
  // against 110. The multiplier has to agree in both, so a new default for it must reach the two
  // alike.
  EXPECT_EQ(points->Round.TargetsLeft, 0) << "no round has begun at start-up";
  EXPECT_EQ(PointsRound{}.TargetsLeft, 110) << "a round begins with 110";
  EXPECT_EQ(points->Round.ScoreMultiplier, PointsRound{}.ScoreMultiplier);
  const auto prep = std::make_unique<RoundPrepValues>();
  EXPECT_EQ(prep->ShotSfxFirst, -1);
  EXPECT_EQ(prep->LevelTwoProps[10], -1);
  EXPECT_EQ(prep->SnowLevelValue, 10);
}

TEST(WorldReset, EachResetBringsBackItsWholeRecord) {
  // Every value checked below is first moved away from its fresh one, so a reset that skips a
  // field leaves the wrong value behind, such as AimTarget at 7 instead of -1.
  ActorDefs.ChooseListCount = 3;
  ActorDefs.RunTargetCount = 2;
  ActorDefs.ScaleFactor = 2.0f;
  BehaviourValues.ActiveLayerMask = 0;
  BehaviourValues.ChBusy[2] = 1;
  Snow.Particles[4].life = 5;
  Snow.SnowFalling = 0;
  Shots.AimTarget = 7;
  SceneDraw.BossGaugeWatched = 2;
  RoundPrep.LevelTenEgg = 4;
  RicochetVoices[1] = 9;
  SharedResources.BonusVoice = 3;

  actors::RenewActorDefs();
  behaviour::ResetBehaviourState();
  drawing::RenewSnow();
  shooting::RenewShots();
  drawing::RenewSceneDraw();
  play::RenewRoundPrep();
  RenewSharedResources();

  EXPECT_EQ(ActorDefs.ChooseListCount, 0);
  EXPECT_EQ(ActorDefs.RunTargetCount, 0);
  // The fresh scale is 1, so clearing the record to zero bytes would not be a correct reset.
  EXPECT_EQ(ActorDefs.ScaleFactor, 1.0f);
  EXPECT_EQ(BehaviourValues.ActiveLayerMask, 8u);
  EXPECT_EQ(BehaviourValues.ChBusy[2], 0);
  // A free particle has life -1, not 0, so the reset has to restore the mark in the particle array
  // as well.
  EXPECT_EQ(Snow.Particles[4].life, -1);
  EXPECT_EQ(Snow.SnowFalling, 1);
  EXPECT_EQ(Shots.AimTarget, -1);
  EXPECT_EQ(SceneDraw.BossGaugeWatched, -1);
  EXPECT_EQ(RoundPrep.LevelTenEgg, -1);
  EXPECT_EQ(RicochetVoices[1], 0);
  EXPECT_EQ(SharedResources.BonusVoice, 0);
}

// The options block started zeroed while its reset gave the defaults; the
// mascot's power started at 0 while its reset filled it.
TEST(WorldReset, FreshPlayRecordsHoldTheGameStartValues) {
  const GameOptionValues options;
  const GameOptionsBlock defaults = play::DefaultGameOptions(1);
  // The blocks are compared byte by byte, so a field whose initial value and default are not
  // changed together fails here even if no line names it.
  EXPECT_EQ(std::memcmp(&options.GameOptions, &defaults, sizeof defaults), 0);
  EXPECT_EQ(options.GameOptions.musicVolume, 64);
  EXPECT_EQ(options.Difficulty, 1);
  EXPECT_EQ(options.SinglePlayer, 1);
  const BehaviourStateValues behaviour;
  const MascotValues mascot;
  // The power and its full value live in two different records, and nothing copies one to the
  // other at this point. Their initial values must therefore be changed together.
  EXPECT_EQ(behaviour.FrankPower, mascot.FrankPowerFull);
  EXPECT_EQ(mascot.Round.FrankState, -1);
  const WeaponValues weapons;
  for (int w = 0; w < kWeaponRows; ++w) {
    // Column 0 of the table is the splash without an upgrade, and the working values repeat it. A
    // base of 30 gives 30 and a half of 15, so an edit to the table alone would break the pair.
    EXPECT_EQ(weapons.WeaponSplash[w], weapons.SplashUpgradeTable[w][0]) << w;
    EXPECT_EQ(weapons.WeaponSplashHalf[w], weapons.SplashUpgradeTable[w][0] / 2) << w;
  }
  EXPECT_EQ(weapons.ClipUpgradeTable[2][1], 8);
  EXPECT_EQ(weapons.SplashUpgradeTable[6][2], -15);
  const PlayStateValues play;
  EXPECT_EQ(play.CurrentLevel, -1);
  EXPECT_EQ(play.LocalPlayerId, -1);
  EXPECT_EQ(play.NetSpeedPercent, 100);
  EXPECT_EQ(play.ShellFlags.TickScale, 1.0f);
}

// Spoils values in all the play records, runs the resets one after another and then compares with
// fresh records or zero.
TEST(WorldReset, PlayResetsBringBackFreshRecords) {
  Mascot.Round.FrankState = 11;
  Mascot.FrankPowerFull = 250;
  Mascot.FrankExhausted = 1;
  Layers.LayerCount = 4;
  Layers.MainLayer = 2;
  LayerTable[3].Depth = 70;
  Layers.WorldScrollWidth = 9000;
  // The reset frees this picture, so it must come from new[] and carry the owned mark. The byte
  // count matches the eight bytes allocated.
  Layers.LayerPictures[1] = new std::uint8_t[8]{};
  Layers.LayerPictureOwned[1] = 1;
  Layers.LayerPictureBytes[1] = 8;
  Points.Score = 5000;
  Points.CheerThreshold = 7;
  Points.Round.ChainList.count = 3;
  Camera.CameraX = 1200;
  Camera.ScrollSpeed = 4;
  Camera.PrePlayScrollHint = 2;
  // The upgrade table can be changed while the program runs, so it has to be restored along with
  // the working splash values derived from it.
  SplashUpgradeTable[2][0] = 99;
  Weapons.ClipUpgradeOwned[3][1] = 1;
  WeaponSplash[2] = 99;
  Weapons.WeaponSwitchTick = 77;
  PlayState.LogicTick = 900;
  PlayState.TargetTick = 901;
  PlayState.RoundSeconds = 33;
  PlayState.CurrentLevel = 7;
  PlayState.Round.RoundOver = 1;
  PlayState.ShellFlags.TickScale = 0.5f;
  PlayState.RawLeftButton = 1;
  PlayState.LevelGoalCounters[kGoalLevelFive3] = 6;
  PeerNames[3][0] = 'X';
  PlayState.BestNetScore = 40;
  Combos.Round.WaveCleared = 1;
  Combos.ForceWaveCleared = 1;
  (void)play::QueueEvent(kEventAction, 1, 2, 3);
  // These two counts are raised with no entries written behind them, which is enough because only
  // the counts are checked after the reset.
  GameEvents.ApplyQueue.count = 5;
  GameEvents.DeferredEventQueue.count = 2;
  WorldOptions.Difficulty = 2;
  WorldOptions.SinglePlayer = 0;
  WorldOptions.NetPlayerCount = 3;
  WorldOptions.GameOptions.musicVolume = 1;
  WorldOptions.GameOptions.bindings[3] = 0;

  play::RenewMascot();
  level::RenewLayers();
  scoring::RenewPoints();
  drawing::RenewCamera();
  shooting::RenewWeapons();
  play::RenewPlayState();
  scoring::RenewCombos();
  play::RenewGameEvents();
  play::ResetGameOptions();

  // The expected values are read from a fresh record, so a changed default needs no edit here.
  // Comparing with a plain 0 is kept for fields whose fresh value is zero.
  const MascotValues mascot;
  EXPECT_EQ(Mascot.Round.FrankState, mascot.Round.FrankState);
  EXPECT_EQ(Mascot.FrankPowerFull, mascot.FrankPowerFull);
  EXPECT_EQ(Mascot.FrankExhausted, 0);
  EXPECT_EQ(Layers.LayerCount, 0);
  EXPECT_EQ(Layers.MainLayer, 0);
  EXPECT_EQ(LayerTable[3].Depth, 0);
  EXPECT_EQ(Layers.WorldScrollWidth, 0);
  // The pointer has to be cleared as well as freed, or a later reset could free the same picture
  // twice.
  EXPECT_EQ(Layers.LayerPictures[1], nullptr) << "freed, then cleared";
  EXPECT_EQ(Layers.LayerPictureOwned[1], 0);
  const PointValues points;
  EXPECT_EQ(Points.Score, points.Score);
  EXPECT_EQ(Points.CheerThreshold, points.CheerThreshold);
  EXPECT_EQ(Points.Round.ChainList.count, 0);
  const CameraValues camera;
  EXPECT_EQ(Camera.CameraX, camera.CameraX);
  EXPECT_EQ(Camera.ScrollSpeed, camera.ScrollSpeed);
  EXPECT_EQ(Camera.PrePlayScrollHint, 0);
  const WeaponValues weapons;
  // The size is taken from the global name, which must stay an array or a reference to one. As a
  // pointer it would give the size of the pointer, and only the first few bytes would be compared.
  EXPECT_EQ(std::memcmp(SplashUpgradeTable, weapons.SplashUpgradeTable, sizeof SplashUpgradeTable), 0);
  EXPECT_EQ(std::memcmp(Weapons.ClipUpgradeOwned, weapons.ClipUpgradeOwned, sizeof Weapons.ClipUpgradeOwned), 0);
  EXPECT_EQ(std::memcmp(WeaponSplash, weapons.WeaponSplash, sizeof WeaponSplash), 0);
  EXPECT_EQ(Weapons.WeaponSwitchTick, 0u);
  const auto play = std::make_unique<PlayStateValues>();
  EXPECT_EQ(PlayState.LogicTick, 0u);
  // The target tick and the round seconds are read with load() so that plain values are handed to
  // the comparison.
  EXPECT_EQ(PlayState.TargetTick.load(), 0u);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 0);
  EXPECT_EQ(PlayState.CurrentLevel, play->CurrentLevel);
  EXPECT_EQ(PlayState.Round.RoundOver, 0);
  EXPECT_EQ(PlayState.ShellFlags.TickScale, play->ShellFlags.TickScale);
  EXPECT_EQ(PlayState.RawLeftButton, 0u);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelFive3], 0u);
  EXPECT_EQ(PeerNames[3][0], 0);
  EXPECT_EQ(PlayState.BestNetScore, 0);
  EXPECT_EQ(Combos.Round.WaveCleared, 0);
  EXPECT_EQ(Combos.ForceWaveCleared, 0);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
  EXPECT_EQ(GameEvents.ApplyQueue.count, 0);
  EXPECT_EQ(GameEvents.DeferredEventQueue.count, 0);
  EXPECT_EQ(WorldOptions.Difficulty, 1);
  EXPECT_EQ(WorldOptions.SinglePlayer, 1);
  EXPECT_EQ(WorldOptions.NetPlayerCount, 0u);
  const GameOptionsBlock defaults = play::DefaultGameOptions(1);
  EXPECT_EQ(std::memcmp(&WorldOptions.GameOptions, &defaults, sizeof defaults), 0);
}

// The element tables got their first values from a reset run at static
// start-up, and the star trails had no reset at all.
TEST(WorldReset, ElementsAndStarTrailsComeBackFresh) {
  const auto fresh = std::make_unique<ElementValues>();
  // A free slot is marked -1 because 0 is a usable actor definition index. A table cleared to
  // zeros would look fully occupied by definition 0.
  EXPECT_EQ(fresh->ElementTable[999].ActorDefIndex, -1) << "a slot starts free";
  EXPECT_EQ(fresh->ChNrElements[0], -1);
  EXPECT_EQ(fresh->ChIdxElements[999], -1);
  // Claiming a slot first gives the element count something to fall back from, and the test stops
  // here if none could be had.
  ASSERT_GE(spawning::AllocElement(), 0);
  ElementTable[0].ActorDefIndex = 3;
  Elements.ChNrElements[5] = 2;
  StarTrails[2].posX = 50;
  StarTrails[2].active = 1;
  StarTrails[2].randState = 77;
  StarTrails[2].frames[3][10] = 9;

  // This call serves as the reset of the whole element record: the count, the slots and also the
  // ChNrElements entries, which return to -1.
  spawning::FreeAllElements();
  drawing::RenewStarTrails();

  EXPECT_EQ(Elements.ElementCount, 0);
  EXPECT_EQ(ElementTable[0].ActorDefIndex, -1);
  EXPECT_EQ(Elements.ChNrElements[5], -1);
  EXPECT_EQ(StarTrails[2].posX, 0);
  EXPECT_EQ(StarTrails[2].active, 0);
  // The random state starts again at 1 and not at 0, unlike the other trail fields checked here,
  // so clearing the trails to zero would not do.
  EXPECT_EQ(StarTrails[2].randState, 1u);
  EXPECT_EQ(StarTrails[2].frames[3][10], 0);
}

}  // namespace
