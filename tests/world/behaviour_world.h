// A world for behaviour tests, in memory: actors with literal recipes, elements at given places, recorded sounds and
// calls.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "platform/input.h"
#include "sound/game_sound.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/level/object.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

// One step of an INS recipe as a test writes it.
struct InsStep {
  int frame = 0;
  int command = 0;
  int arg1 = 0, arg2 = 0, arg3 = 0;
  int points = 0;
  int sound = -1;
};

struct DedStep {
  int frame = 0;
  int command = 0;
  int arg1 = 0, arg2 = 0;
  int sound = -1;
};

struct PlayedVoice {
  int voice, volume, pan, frequency;
};

// What the hooks saw; one log for the whole test.
struct CallLog {
  std::vector<PlayedVoice> voices;
  std::vector<int> spawned, parked, respawnedFromPool;
  // The score pop-ups the points ask of the HUD, {points, x, y}: a payment as it
  // reaches the player, after its marks and rounding.
  std::vector<std::vector<int>> popups;
  std::vector<std::vector<int>> specials, eggs, particles;
  std::vector<int> placedSlots;
  int takeCredits = 0;  // ConsumeTakeCount answers true while above 0
  int takeCalls = 0;
  bool eggLimit = false;
  int newGames = 0;
  int yMax = 600, yMin = -600;  // the projections' answers
};
extern CallLog Calls;

class BehaviourWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new actor; its recipes are added with the helpers below.
  int AddActor(const char* name);
  int AddIns(int actor, std::vector<InsStep> steps, std::uint16_t flags = 0, int rate = 100);
  int AddDed(int actor, std::vector<DedStep> steps, int kind = kDedNormal, int threshold = 0, int fallKind = 0);
  int AddTurn(int actor, std::vector<int> frames, int rate = 100);
  int AddAvoid(int actor, std::vector<int> frames, int rate = 100);
  void SetFly(int actor, std::vector<int> frames, int mode = kFlyNormal, int rate = 100);
  // A new element with its own object, at (x, y).
  int AddElement(int actor, int action, float x, float y, int depth = 50);

  // The element's own sprite object, the one the blasts and burns read, with its
  // picture's corner at (x, y) on screen.
  void GiveSpriteObject(int slot, int x, int y);
  // The mascot's element, at rest: the mascot's states play on it.
  int AddFrank();

  // One pass of the tick driver: ApplyEvents, then the elements.
  void Tick();
  // An ACTION event (b, parameter c) for the element, applied as a tick begins.
  void ApplyAction(int slot, int b, int c);
  void RunTicks(int n);
  // The ACTION events the pass queued (type 0), as {slot, b, c}.
  std::vector<std::vector<int>> QueuedActions() const;

  std::deque<std::vector<std::int16_t>> store16_;
  std::deque<std::vector<std::uint8_t>> store8_;
  std::vector<std::unique_ptr<SpriteObject>> objects_;
  void DropSpriteObjects();
  std::int16_t* Keep(std::vector<std::int16_t> v);
  std::uint8_t* Keep8(std::vector<std::uint8_t> v);
};
