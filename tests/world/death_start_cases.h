// The start values of the death falls, the angel and the escape: the element step and an applied ACTION event give
// the same, so both tests read them from here.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "world/level/object.h"
#include "world/play/game_event.h"
#include "world/spawning/element.h"

// The element after a start; a field the start leaves keeps its value from DirtyDeathStartFields.
struct DeathStartValues {
  std::int16_t action, deathFrame, angelFrame, deathRecipe, fallX, fallY, fallYTenths;
  std::uint8_t takePending;
  std::int16_t turnFrame, turnRecipe;
  float speedFactor;
  std::uint8_t turnSoundPending, turned;
};

// What else a start does: the sprite marked burned and its decoded picture
// dropped; the carried element shot down, its clip given to the local player
// (slot 3) only.
struct DeathStartEffects {
  bool marked, cacheCleared, cargoShotDown;
  int clipsGiven;
};

// The ACTION b and its parameter c: the death recipe in the low byte, the
// cartridge's collector in the next.
struct DeathStartEvent {
  std::int32_t b, c;
  bool burnable;  // the element's actor
};

struct DeathStartCase {
  const char* what;
  DeathStartEvent start;
  DeathStartValues after;
  DeathStartEffects effects;
};

// The carrier flies at speed -3; the cartridge it carries is a clip of weapon 3.
inline const DeathStartCase kDeathStartCases[] = {
    {"fall, collected by the local player",
     {kActionFallDown, 2 | 3 << 8, true},
     {kActionFallDown, 0, 7, 2, -3, -6, -60, 1, 7, 9, 0.5f, 0, 1},
     {false, false, true, 1}},
    {"fall, collected by a peer",
     {kActionFallDown, 1, true},
     {kActionFallDown, 0, 7, 1, -3, -6, -60, 1, 7, 9, 0.5f, 0, 1},
     {false, false, true, 0}},
    {"fall, the recipe byte alone",
     {kActionFallDown, 0x3FF, true},
     {kActionFallDown, 0, 7, 0xFF, -3, -6, -60, 1, 7, 9, 0.5f, 0, 1},
     {false, false, true, 1}},
    {"angel",
     {kActionAngel, 5, true},
     {kActionAngel, 0, 0, 9, 5, -20, -200, 1, 7, 9, 0.5f, 0, 1},
     {false, false, false, 0}},
    {"angel leftwards",
     {kActionAngel, -4, true},
     {kActionAngel, 0, 0, 9, -4, -20, -200, 1, 7, 9, 0.5f, 0, 1},
     {false, false, false, 0}},
    {"escape",
     {kActionEscapeBack, 0, true},
     {kActionTurnBack, 7, 7, 9, 9, 9, 99, 0, 0, 0, 1.2f, 1, 0},
     {false, false, false, 0}},
    {"burned, burnable",
     {kActionBurned, 1 | 3 << 8, true},
     {kActionFallDown, 0, 7, 1, -3, -12, -120, 1, 7, 9, 0.5f, 0, 1},
     {true, true, true, 1}},
    {"burned, not burnable",
     {kActionBurned, 2, false},
     {kActionFallDown, 0, 7, 2, -3, -12, -120, 1, 7, 9, 0.5f, 0, 1},
     {false, true, true, 0}},
};

// Values no start gives, so that what a start writes and what it leaves both show.
inline void DirtyDeathStartFields(Element& e) {
  e.Speed = -3;
  e.DeathFrame = e.AngelFrame = e.TurnFrame = 7;
  e.DeathRecipe = e.TurnRecipe = 9;
  e.FallSpeedX = e.FallSpeedY = 9;
  e.FallSpeedYTenths = 99;
  e.TakePending = 0;
  e.SpeedFactor = 0.5f;
  e.TurnSoundPending = 0;
  e.Turned = 1;
}

inline void ExpectDeathStartValues(const Element& e, const DeathStartCase& row) {
  const DeathStartValues& v = row.after;
  EXPECT_EQ(e.Action, v.action) << row.what;
  EXPECT_EQ(e.DeathFrame, v.deathFrame) << row.what;
  EXPECT_EQ(e.AngelFrame, v.angelFrame) << row.what;
  EXPECT_EQ(e.DeathRecipe, v.deathRecipe) << row.what;
  EXPECT_EQ(e.FallSpeedX, v.fallX) << row.what;
  EXPECT_EQ(e.FallSpeedY, v.fallY) << row.what;
  EXPECT_EQ(e.FallSpeedYTenths, v.fallYTenths) << row.what;
  EXPECT_EQ(e.TakePending, v.takePending) << row.what;
  EXPECT_EQ(e.TurnFrame, v.turnFrame) << row.what;
  EXPECT_EQ(e.TurnRecipe, v.turnRecipe) << row.what;
  EXPECT_FLOAT_EQ(e.SpeedFactor, v.speedFactor) << row.what;
  EXPECT_EQ(e.TurnSoundPending, v.turnSoundPending) << row.what;
  EXPECT_EQ(e.Turned, v.turned) << row.what;
}

// A shot-down record for the slot waits among the local events.
inline bool QueuedShotDown(std::int32_t slot) {
  for (int i = 0; i < GameEvents.LocalEventQueue.count; ++i) {
    const GameEvent& ev = GameEvents.LocalEventQueue.events[i];
    if (ev.type == kEventChangeState && ev.a == slot && ev.b == kStateShotDown) return true;
  }
  return false;
}
