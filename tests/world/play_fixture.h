// A small play field for the play-core tests: elements written straight into
// the table, a fake weapon board and HUD behind the play hooks, every module reset.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

// Gives play-core tests a clean field with a recording board in place of the weapon board and HUD.
// InstallFakeBoard points the play hooks at the global TestBoard, since the hook lambdas capture
// nothing and need shared state to write to. PlayField renews the modules before and after each
// test, and its helpers put elements straight into the tables. The fixture owns the sprite objects
// behind those elements and deletes them when the test ends.
struct FakeBoard {
  std::uint32_t owned = 1;
  std::int32_t clips[7] = {};
  // Indexed by weapon number, like clips; a test that expects an unchanged pistol clip looks for
  // the 5 at index 1.
  std::int32_t size[7] = {0, 5, 4, 10, 20, 15, 15};
  std::vector<std::uint32_t> commands;
  std::int32_t emptyClicksCleared = 0;
  struct Popup {
    std::int32_t x, y, points;
  };
  std::vector<Popup> popups;
  std::vector<std::int32_t> hudScores;  // the score each SetHudScore showed
  struct RowState {
    std::int32_t row, state;
  };
  std::vector<RowState> rowStates;
  std::int32_t relayouts = 0;
  std::int32_t phaseTimerClears = 0;
};
inline FakeBoard TestBoard;

inline void InstallFakeBoard() {
  // Replaces the whole board, so counts and recorded calls from an earlier install are gone.
  TestBoard = FakeBoard{};
  PlayHooks h{};
  h.setHudScore = [](std::int32_t score, std::int32_t, std::int32_t) { TestBoard.hudScores.push_back(score); };
  h.setHudPlayerState = [](std::int32_t row, std::int32_t state) { TestBoard.rowStates.push_back({row, state}); };
  h.relayoutHud = [](std::int32_t) { ++TestBoard.relayouts; };
  h.spawnScorePopup = [](std::int32_t x, std::int32_t y, std::int32_t p, std::int32_t) {
    TestBoard.popups.push_back({x, y, p});
  };
  h.ownedWeapons = [] { return TestBoard.owned; };
  h.setOwnedWeapons = [](std::uint32_t m) { TestBoard.owned = m; };
  h.setPendingClipSize = [](std::int32_t w, std::int32_t s) {
    // Writes reach weapons 1 to 4 only, while reads accept 0 to 6, so the sizes at 0, 5 and 6 keep
    // their starting values.
    if (w >= 1 && w < 5) TestBoard.size[w] = s;
  };
  h.clipSize = [](std::int32_t w) { return w >= 0 && w < 7 ? TestBoard.size[w] : 0; };
  h.getClipCount = [](std::int32_t w) { return w >= 0 && w < 7 ? TestBoard.clips[w] : 0; };
  h.setClipCount = [](std::int32_t w, std::int32_t c) {
    // Caps the count at 9, so setting 12 stores 9; there is no lower bound. A weapon outside 0 to
    // 6 is ignored.
    if (w >= 0 && w < 7) TestBoard.clips[w] = c > 9 ? 9 : c;
  };
  h.weaponBoardCommand = [](std::uint32_t word) { TestBoard.commands.push_back(word); };
  h.clearEmptyClick = [] { ++TestBoard.emptyClicksCleared; };
  h.clearLevelPhaseTimer = [] { ++TestBoard.phaseTimerClears; };
  play::SetPlayHooks(h);
}

struct PlayField : ::testing::Test {
  void SetUp() override { ResetAll(); }
  void TearDown() override {
    // The list holds sprite slots, not pointers, so a sprite replaced during the test is still
    // deleted through its slot. Clearing the entry leaves no dangling pointer for the next test.
    for (std::int32_t s : sprites_) {
      delete SpriteObjectTable[s];
      SpriteObjectTable[s] = nullptr;
    }
    ResetAll();
  }

  static void ResetAll() {
    play::RenewGameEvents();
    play::RenewPlayState();
    play::RenewShellPlayFlags();
    play::RenewTimerShared();
    behaviour::ResetBehaviourState();
    scoring::RenewPoints();
    shooting::RenewWeapons();
    Mascot.FrankPowerFull = 100;
    play::RenewMascot();
    scoring::RenewCombos();
    drawing::RenewCamera();
    spawning::FreeAllElements();
    level::RenewComboDefs();
    level::RenewLevelObjects();
    level::RenewLayers();
    actors::RenewActorDefs();
    play::ResetGameOptions();
    play::RenewPlayHooks();
    // Comes after RenewPlayHooks so that the fake hooks are the ones in place when the test body
    // starts.
    InstallFakeBoard();
    // A fixed seed makes random choices repeat from run to run.
    os::SeedRand(1);
  }

  // A flying element of actor 0 and level object `slot`, with a sprite at (sx, sy).
  std::int32_t AddElement(std::int32_t sx = 100, std::int32_t sy = 100) {
    const std::int32_t slot = spawning::AllocElement();
    Element& e = ElementTable[slot];
    e.ActorDefIndex = 0;
    // Each element gets the level object of its own number, so a test can set
    // LevelObjectDefs[slot] without touching another element.
    e.ObjectIndex = static_cast<std::int16_t>(slot);
    e.Action = kActionFly;
    e.Power = e.InitialPower = 20;
    e.CreatedFlying = 1;
    e.Destroyable = 1;
    e.Active = 1;
    e.CarrierIndex = -1;
    e.TakeIndex = -1;
    e.SetScale = 1.0f;
    e.SpeedFactor = 1.0f;
    // Sprite slots run 30 above element slots: element 2 uses sprite 32.
    const std::int32_t s = 30 + slot;
    delete SpriteObjectTable[s];  // a test that frees the elements and adds them again
    SpriteObjectTable[s] = new SpriteObject(0);
    SpriteObjectTable[s]->screenX = sx;
    SpriteObjectTable[s]->screenY = sy;
    if (std::find(sprites_.begin(), sprites_.end(), s) == sprites_.end()) sprites_.push_back(s);
    e.SpriteObjectSlot = static_cast<std::int16_t>(s);
    if (ActorDefs.ActorDefCount < 1) ActorDefs.ActorDefCount = 1;
    // The count only grows, just far enough to take in this slot: slot 2 raises a count of 1 to 3.
    if (LevelObjects.LevelObjectCount <= slot) LevelObjects.LevelObjectCount = slot + 1;
    return slot;
  }

  // The mascot and his meter as elements 0 and 1 (call first).
  void AddMascot() {
    Mascot.Round.FrankActor = AddElement();
    Mascot.Round.FrankMeterActor = AddElement();
    // Both elements start with the flyer's power of 20 from AddElement, so it is overwritten here.
    ElementTable[Mascot.Round.FrankActor].Power = kFrankActorPower;
    ElementTable[Mascot.Round.FrankMeterActor].Power = kFrankMeterPower;
  }

  // Sprite slots to free in TearDown, each listed once even if AddElement fills it again.
  std::vector<std::int32_t> sprites_;
};
