// Round preparation: the last step of every level load puts the play state of
// the new level into its starting position.
#pragma once
#include <cstdint>

#include "graphics/image16.h"

class SpriteObject;

constexpr int kMeterSpriteCount = 5;
constexpr int kMeterImageWidth = 160;
constexpr int kMeterImageHeight = 32;
constexpr std::size_t kMeterImageBytes = Image16::BytesFor(kMeterImageWidth, kMeterImageHeight);

// The slots of GoalFlags: the goals of levels 1, 2, 5, 6 and 7, and the LAYOUT goal of any level.
constexpr int kGoalFlagLevelOne = 0;
constexpr int kGoalFlagLevelTwo = 1;
constexpr int kGoalFlagLevelFive = 2;
constexpr int kGoalFlagLevelSix = 3;
constexpr int kGoalFlagLevelSeven = 4;
constexpr int kGoalFlagLayout = 5;
constexpr int kGoalFlagCount = 6;

// Sound sets: ranges of sound ids; First -1 when the set loaded nothing.
// The module's named values: start-up state and reset in one definition.
struct RoundPrepValues {
  std::int32_t ShotSfxFirst = -1;
  std::int32_t ShotSfxLast = 0;
  std::int32_t FallSfxFirst = -1;
  std::int32_t FallSfxLast = 0;
  std::int32_t MetalSfxFirst = -1;
  std::int32_t MetalSfxLast = 0;
  std::int32_t StaySfxFirst = -1;
  std::int32_t StaySfxLast = 0;
  std::int16_t SfxPickList[20]{};

  std::uint16_t LevelEventsEarly = 0;
  std::int32_t LevelEventTime1 = 0;
  std::int32_t LevelEventTime2 = 0;
  std::int32_t LevelEventTime3 = 0;
  std::int32_t LevelEventTime4 = 0;
  std::int32_t LevelEventEnd = 0;
  std::uint8_t SnowCalm = 0;
  std::int32_t SnowLevelValue = 10;  // read by the snow layer: 60 in level 5, else 10
  std::int32_t MustKillTotal = 0;
  std::uint8_t LoadingAnimationDone = 0;
  // The one direction the level's sky and clouds drift in, drawn per level: 1 right, 0 left.
  std::uint8_t LayerDriftRight = 0;  // set by the loading screen when its closing animation ends

  // The boss gauges of levels 10 and 11 and their static pictures.
  SpriteObject* MeterSprites[kMeterSpriteCount]{};

  // Elements the level rules address by name (-1 when missing).
  std::int32_t LevelOneProps[5]{-1, -1, -1, -1, -1};  // PALKA1..3, WINO, FLOWER
  std::int32_t LevelTwoProps[11]{-1, -1, -1, -1, -1, -1,
                                 -1, -1, -1, -1, -1};    // BANKA1..7, SZPIC, HUSTAWKA_CH, WIEW, CIEZ
  std::int32_t LevelTenPoles[5]{-1, -1, -1, -1, -1};     // PALW1E..PALW5E
  std::int32_t LevelTenPoleTops[5]{-1, -1, -1, -1, -1};  // PALW1PR..PALW5PR
  std::int32_t LevelTenEgg = -1;
  std::int32_t LevelTenMother = -1;
  std::int32_t LevelTenMarker = -1;   // also JajoElement, -, Mk0Element
  std::int32_t LevelTwentyBelt = -1;  // also TasmaElement
  std::uint8_t GoalFlags[kGoalFlagCount]{};
};
extern RoundPrepValues RoundPrep;
// The tables that the shell and the network read, under their own names.
inline std::int32_t (&LevelTenPoles)[5] = RoundPrep.LevelTenPoles;
inline std::int32_t (&LevelTenPoleTops)[5] = RoundPrep.LevelTenPoleTops;
inline std::uint8_t (&GoalFlags)[kGoalFlagCount] = RoundPrep.GoalFlags;

// What the preparation calls of the shell, the front end and the network layer.
// Null members do nothing (graphicsDetail answers 1, keyPressed 0).
struct RoundPrepHooks {
  void (*resetShellRound)();  // the shell's own round values and the weapon it starts with
  void (*initBarMeter)(std::int32_t meter, std::int32_t width, std::int32_t step, Image16* image, std::int32_t percent);
  std::uint8_t (*graphicsDetail)();
  void (*rebuildHudAndMenus)();
  void (*finishLoading)();
  void (*finishLoadProgress)();  // the loading progress at its end
  void (*setInfoPanelTexts)();
  // The network start wait.
  void (*sendStatusRequests)();
  void (*checkStatusReplies)(std::int32_t);
  void (*beginStartWait)();  // the transport's marks for a new wait
  void (*updateInfoPanel)(std::uint32_t command);
  void (*openRoundNotice)();
  std::uint8_t (*keyPressed)(std::uint8_t key);
  bool (*peerSlotGone)(std::int32_t slot);  // the peer's session left: it counts as ready
  std::uint64_t (*updateCalls)();           // the wait's clock; without it every pump counts
  void (*menuLevelPrepared)();              // the menu level is ready: the network set-up may go on
};

namespace play {

void SetRoundPrepHooks(const RoundPrepHooks& hooks);
const RoundPrepHooks& GetRoundPrepHooks();

void PrepareLevelRound();
// The round's values back at their start, the world's and then the shell's (its
// hook): a step of PrepareLevelRound.
void ResetRoundValues();
// The network start wait, which PrepareLevelRound runs whole: pumps, and a
// pass for every update call. Its steps: the begin sets the wait's flags; a
// pass after each pumped frame runs the status checks, counts the host's ready
// peers and shows or gives up the waiting notice, and answers whether the wait
// goes on; the end hides the notice.
void RunNetworkStartWait();
void BeginNetworkStartWait();
bool NetworkStartWaitPass();
void EndNetworkStartWait();
// A give-up from outside the pass (a client whose host stopped answering): the
// wait ends as its own give-up does, and the load keeps the round notice.
void GiveUpNetworkStartWait();
// Every meter sprite freed and nulled (each level switch).
void FreeMeterSprites();
// Back to the start-up values (tests).
void RenewRoundPrep();

}  // namespace play
