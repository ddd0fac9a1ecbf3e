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

// Sound sets: ranges of sound ids; First -1 when the set loaded nothing.
extern std::int32_t ShotSfxFirst, ShotSfxLast;
extern std::int32_t FallSfxFirst, FallSfxLast;
extern std::int32_t MetalSfxFirst, MetalSfxLast;
extern std::int32_t StaySfxFirst, StaySfxLast;
extern std::int16_t SfxPickList[20];

extern std::uint16_t LevelEventsEarly;
extern std::int32_t LevelEventTime1, LevelEventTime2, LevelEventTime3, LevelEventTime4, LevelEventEnd;
extern std::uint8_t SnowCalm;
extern std::int32_t SnowLevelValue;  // read by the snow layer: 60 in level 5, else 10
extern std::int32_t MustKillTotal;
extern std::uint8_t LoadingAnimationDone;
// The one direction the level's sky and clouds drift in, drawn per level: 1 right, 0 left.
extern std::uint8_t LayerDriftRight;  // set by the loading screen when its closing animation ends

// The boss gauges of levels 10 and 11 and their static pictures.
extern SpriteObject* MeterSprites[kMeterSpriteCount];

// Elements the level rules address by name (-1 when missing).
extern std::int32_t LevelOneProps[5];                             // PALKA1..3, WINO, FLOWER
extern std::int32_t LevelTwoProps[11];                            // BANKA1..7, SZPIC, HUSTAWKA_CH, WIEW, CIEZ
extern std::int32_t LevelTenPoles[5];                             // PALW1E..PALW5E
extern std::int32_t LevelTenPoleTops[5];                          // PALW1PR..PALW5PR
extern std::int32_t LevelTenEgg, LevelTenMother, LevelTenMarker;  // also JajoElement, -, Mk0Element
extern std::int32_t LevelTwentyBelt;                              // also TasmaElement
extern std::uint8_t GoalFlags[6];

// What the preparation calls of the shell, the front end, the network layer and
// the play modules whose per-level values it resets. Null members do nothing
// (graphics_detail answers 1, upgrade_count 0, key_pressed 0).
struct RoundPrepHooks {
  void (*reset_round_values)();  // the per-level values other modules own
  void (*init_bar_meter)(std::int32_t meter, std::int32_t width, std::int32_t step, Image16* image,
                         std::int32_t percent);
  std::uint8_t (*graphics_detail)();
  void (*rebuild_hud_and_menus)();
  void (*finish_loading)();
  void (*set_info_panel_texts)();
  std::int32_t (*upgrade_count)();
  // The network start wait.
  void (*send_status_requests)();
  void (*check_status_replies)(std::int32_t);
  void (*begin_start_wait)();  // the transport's marks for a new wait
  void (*update_info_panel)(std::uint32_t command);
  void (*open_round_notice)();
  std::uint8_t (*key_pressed)(std::uint8_t key);
  bool (*peer_slot_gone)(std::int32_t slot);  // the peer's session left: it counts as ready
};
void SetRoundPrepHooks(const RoundPrepHooks& hooks);
const RoundPrepHooks& GetRoundPrepHooks();

void PrepareLevelRound();
// The network start wait that PrepareLevelRound runs, in steps for tests: the
// begin sets the wait's flags; a pass after each pumped frame runs the status
// checks, counts the host's ready peers and shows or gives up the waiting
// notice, and answers whether the wait goes on; the end hides the notice.
void BeginNetworkStartWait();
bool NetworkStartWaitPass();
void EndNetworkStartWait();
// Every meter sprite freed and nulled (each level switch).
void FreeMeterSprites();
// Back to the start-up values (tests).
void ResetRoundPrep();
