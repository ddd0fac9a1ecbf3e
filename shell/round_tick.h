// The round tick: one pass of play in state 2, and the work at the end of the call.
#pragma once
#include <cstdint>

struct Layer;

constexpr std::uint64_t kMultiplierTicks = 900;
constexpr std::uint64_t kChainStepTicks = 240;
constexpr float kLayerGoneY = -15000.0f;

struct RoundState {
  std::uint8_t WeaponBoardOpen = 0;
  std::int32_t MustKillLeft = 0;
  std::int32_t TargetCounter = 0;
  std::int32_t RoundTickCount = 0;
  std::uint8_t SpawnOpen = 0;
  std::uint64_t SpawnGateTick = 0;
  std::int16_t SpawnThreshold = 0;
  std::int16_t FlyersOut = 0;
  std::uint64_t MultiplierEndTick = 0;
  std::int32_t TargetEndCalls = 0;
  std::int32_t WaveEndCalls = 0;
};
extern RoundState Round;

namespace shell {

void ResetRoundState();

// A network game's due status check (StatusCheckDue), in two calls: the replies
// counted in `mode` (1 in a round, 0 in the start wait), then new requests, which
// clear the mark.
void CheckDueStatusReplies(std::int32_t mode);
void SendDueStatusRequests();

// True when `tick` is a multiple of `period`; a period of 0 or less (from level
// data) never matches, so it cannot divide by zero.
bool IsTickMultiple(std::uint64_t tick, std::int64_t period);

// The single-player mode-1 goal: the score against the level's campaign
// position, except on 12, 20 and 21 where only BonusOver ends the round.
bool RoundGoalReached(std::int32_t level, std::int32_t score, std::int32_t goalFactor, bool bonusOver);

}  // namespace shell

// What the respawn gate reads of the level this tick.
struct RespawnGateInput {
  std::int32_t gameMode;
  std::int32_t flyerCount;   // the plain flyers of the level
  std::int32_t queueCount;   // of them, the ones waiting in the respawn queue
  std::int32_t waitStart;    // WAITSTART, percent
  std::int32_t openTakeSum;  // the open TAKE counts (mode 0)
  std::int64_t goTime;       // GOTIME, seconds
  std::uint64_t logicTick;
  bool authority;
  bool fewTargetsLeft;
};

namespace shell {

// One advanced tick of the gate (Round.SpawnOpen, SpawnGateTick, SpawnThreshold,
// FlyersOut; TargetsLeft in mode 0); true when the respawn queue is processed now.
bool StepRespawnGate(const RespawnGateInput& in);

// One pass of a shot-down target layer (ShotState 1): falls by HitValue, which
// grows by 5 on an advanced tick, drifts by Push; ShotState 2 once gone.
void FallTargetLayer(Layer& layer, bool tickAdvanced, float tickScale);

// TargetsLeft + ExtraTargets - MustKillDeaths - 3, at least 0.
std::int32_t ComputeTargetCounter(std::int32_t targetsLeft, std::int32_t extraTargets, std::int32_t mustKillDeaths);

// Whether the pause key may toggle the pause now (the key guard aside).
bool PauseKeyAllowed(bool menuPageOpen, bool introPaused, bool singlePlayer, std::int32_t roundSeconds);

// The 30-tick multiplier step: activate past a HUD meter level of 8, raising the
// multiplier up to 3; end once MultiplierEndTick has passed.
void StepMultiplier(std::uint64_t logicTick);

// The sky and cloud drift of one layer offset by one step.
std::int32_t DriftSky(std::int32_t offset, std::int32_t width, bool right);
std::int32_t DriftCloud(std::int32_t offset, std::int32_t width, bool right);

// The drift of the "SKY" layers (and of the "CLOUD" layers with `clouds`) on this
// tick, each by its period, in the level's drift direction.
void DriftSkyLayers(bool clouds);

// Level 10 every 7 ticks: the marker's gauge, the posts that knock out their
// protectors, and the egg's field once all five are down. A name the level
// lacks (-1) skips the rule.
void LevelTenPosts();

// One pass of state 2, and the end of an UpdateFrame call in state 2.
void RunRoundTick();
void FinishRoundCall();

}  // namespace shell
