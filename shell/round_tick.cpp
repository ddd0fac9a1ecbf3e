// The round tick of state 2: goals, input, layers, events, elements, the respawn gate and the periodic checks.
#include "shell/round_tick.h"

#include <algorithm>

#include "shell/frame_driver.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/timer_tick.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/overlays.h"
#include "world/apply_events.h"
#include "world/behaviour_state.h"
#include "world/behaviour_step.h"
#include "world/camera.h"
#include "world/combos.h"
#include "world/game_event.h"
#include "world/game_options.h"
#include "world/layers.h"
#include "world/level_object.h"
#include "world/level_rules.h"
#include "world/mascot.h"
#include "world/play_state.h"
#include "world/points.h"
#include "world/round_prep.h"

RoundState Round;

void ResetRoundState() { Round = RoundState{}; }

bool IsTickMultiple(std::uint64_t tick, std::int64_t period) {
  if (period <= 0) return false;
  return tick % static_cast<std::uint64_t>(period) == 0;
}

bool RoundGoalReached(std::int32_t level, std::int32_t score, std::int32_t goalFactor, bool bonusOver) {
  if (bonusOver) return true;
  if (level == kMenuLevel || level == 20 || level == 21) return false;
  const std::int64_t goal = static_cast<std::int64_t>(CampaignPosition(level)) * goalFactor;
  return score >= goal;
}

bool StepRespawnGate(const RespawnGateInput& in) {
  const std::int64_t threshold = static_cast<std::int64_t>(in.flyerCount) * in.waitStart / 100;
  Round.SpawnThreshold = static_cast<std::int16_t>(std::clamp<std::int64_t>(threshold, 1, 0x7FFF));
  std::int32_t out = in.flyerCount - in.queueCount;
  const bool wasOpen = Round.SpawnOpen != 0;
  if (in.gameMode == 1) {
    if (out <= Round.SpawnThreshold) Round.SpawnOpen = 1;
  } else {
    TargetsLeft = in.openTakeSum - in.queueCount;
    out = std::min(out, TargetsLeft);
    if (out < Round.SpawnThreshold) Round.SpawnOpen = 1;
  }
  Round.FlyersOut = static_cast<std::int16_t>(std::clamp<std::int32_t>(out, -0x8000, 0x7FFF));
  if (in.queueCount <= 0) Round.SpawnOpen = 0;
  const bool gatePassed = in.logicTick > Round.SpawnGateTick;
  if (!Round.SpawnOpen && gatePassed) Round.SpawnOpen = 1;
  if (Round.SpawnOpen) {
    std::uint64_t wait = 1800;
    if (in.gameMode == 1)
      wait = 3600;
    else if (in.flyerCount < (wasOpen ? 15 : 6))
      wait = 600;
    Round.SpawnGateTick = in.logicTick + wait;
  }
  if (!in.authority) return false;
  const bool due = IsTickMultiple(in.logicTick, in.goTime * 60) || gatePassed;
  return due && (Round.SpawnOpen || in.fewTargetsLeft);
}

void FallTargetLayer(Layer& layer, bool tickAdvanced, float tickScale) {
  if (layer.ShotState != 1) return;
  // Not on main yet: the layer's hit sound, played once.
  layer.ScrollY -= static_cast<float>(layer.HitValue) * tickScale;
  if (tickAdvanced) layer.HitValue += 5;
  layer.ScrollX += static_cast<float>(layer.Push) * tickScale;
  if (layer.ScrollY < kLayerGoneY) layer.ShotState = 2;
}

std::int32_t ComputeTargetCounter(std::int32_t targetsLeft, std::int32_t extraTargets, std::int32_t mustKillDeaths) {
  const std::int64_t n = static_cast<std::int64_t>(targetsLeft) + extraTargets - mustKillDeaths - 3;
  return n < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
}

bool PauseKeyAllowed(bool menuPageOpen, bool introPaused, bool singlePlayer, std::int32_t roundSeconds) {
  if (menuPageOpen || Round.WeaponBoardOpen || introPaused || InputBlocked) return false;
  return singlePlayer || roundSeconds > 3 || MenuOverlay;
}

void StepMultiplier(std::uint64_t logicTick) {
  if (Round.MultiplierMeter > 8 && !MultiplierActive) {
    MultiplierActive = 1;
    // Not on main yet: the multiplier sound at three quarters of the sound level.
    Round.MultiplierEndTick = logicTick + kMultiplierTicks;
    ScoreMultiplier = std::min(ScoreMultiplier + 1, kMultiplierCap);
  } else if (MultiplierActive && logicTick > Round.MultiplierEndTick) {
    MultiplierActive = 0;
    // Not on main yet: the HUD flash and the multiplier sound's stop.
  }
}

namespace {

bool Level10Or11Phase() { return Level10Phase != 0 || Level11Phase != 0; }

// Steps 3 and 4: the round's end by its game mode's rule.
void CheckRoundGoal() {
  if (!SinglePlayer) return;
  if (GameMode == 1) {
    if (!RoundGoalReached(CurrentLevel, Score, ScoreGoalFactor, BonusOver != 0)) {
      Round.TargetEndCalls = 0;
      return;
    }
    if (CurrentLevel != 10 && CurrentLevel != 11) PointsLocked = 1;
    if (CurrentLevel == 11 || CurrentLevel == 10) {
      std::int32_t& phase = CurrentLevel == 11 ? Level11Phase : Level10Phase;
      if (phase == 0) {
        if (CurrentLevel == 10) ParkMovingElements();
        phase = 2;
        MenuOverlay = 1;
      }
      return;
    }
    if (Round.TargetEndCalls < 10) {
      ++Round.TargetEndCalls;
      // Not on main yet: FinishRoundHud(0).
      return;
    }
    if (!StatsShowing && RoundEndPending) {
      // Not on main yet: the statistics, the carried seconds and the HUD layout 2.
      RoundEndPending = 0;
      BonusOver = 0;
    }
  } else {
    if (!WaveCleared) {
      Round.WaveEndCalls = 0;
      return;
    }
    if (Round.WaveEndCalls < 10) {
      ++Round.WaveEndCalls;
      // Not on main yet: FinishRoundHud(1).
      return;
    }
    if (!StatsShowing && RoundEndPending) {
      // Not on main yet: the statistics and the HUD layout 2.
      BonusCarrySeconds = 0;
      RoundEndPending = 0;
    }
  }
}

// Step 18: the work of an advanced tick.
void AdvancedTickWork() {
  // Not on main yet: the respawn gate's inputs (FlyerCount, the respawn queue)
  // and ProcessRespawnQueue; StepRespawnGate decides.
  if (CameraHomeRequest) UpdateCameraFollow();
  if (LogicTick % 30 == 0) {
    RunComboChecks(RoundOver != 0 || !FrankPower);
    if (CurrentLevel < 8 && !(GoalFlags[2] && GoalFlags[3] && GoalFlags[4] && GoalFlags[5])) UpdateLevelGoalFlags();
    // Not on main yet: the high-score jingles, the spawn pass and the mascot's walk.
    StepMultiplier(LogicTick);
    ++Round.RoundTickCount;
  }
  if (SinglePlayer && GameMode == 0 && Round.TargetCounter < 11 && !Level10Or11Phase() && !RoundOver &&
      LogicTick > ChainTick) {
    ChainTick = LogicTick + kChainStepTicks;
    StepChain();
  }
  if (CurrentLevel == 21 && IsTickMultiple(LogicTick, 60 * std::max<std::int64_t>(1, LevelChickenOnCh[1])))
    KeepListedAlive();
  if (FrankState == kFrankCollapse) ++FrankFallTicks;
  // Not on main yet: the power meter and level 10's posts and protectors every 7 ticks.
}

}  // namespace

void RunRoundTick() {
  // Not on main yet: decals and particles; the network frame rate and status checks.
  CheckRoundGoal();
  RestartLevelIfLoading();
  // Not on main yet: the weapon keys, Escape's "iMenu_00" page and the pause key.
  // Not on main yet: the drift of the "CLOUD" and "SKY" layers.
  if (!MenuOverlay)
    for (int i = 0; i < LayerCount && i < kLayerCount; ++i) FallTargetLayer(LayerTable[i], TickAdvanced, TickScale);
  // Not on main yet: the reload, the weapon board and the firing of the shot.
  ReloadRequest = 0;
  if (!MenuOverlay) {
    UpdateFrontEndFrame();
  } else {
    if (GameState != kStateBoss) StepInfoPanel();
    if (StatsShowing) PollStatsPanel();
  }
  FireHeldLast = FireHeld != 0;
  ReloadHeldLast = ReloadHeld != 0;
  MergeRemoteEvents();
  ApplyEvents();
  UpdateAllElements();
  if (TickAdvanced) AdvancedTickWork();
  if (CurrentLevel == 20) ServeHenHouseTraps();
  // Not on main yet: aim assist and the hit flash.
  MergeLocalEvents();
  // Not on main yet: SendEvents(0).
  LocalEventQueue.count = 0;
  if (TickAdvanced) UpdateCameraShake();
}

void FinishRoundCall() {
  // Not on main yet: the ambient sounds, the weapon board's command 0, the
  // recount of the open TAKE counts and the must-kill elements, and ExtraTargets.
  PlayAmbientSound();
  Round.TargetCounter = ComputeTargetCounter(TargetsLeft, ExtraTargets, MustKillDeaths);
  if (TargetsLeft + Round.MustKillLeft < 6) FewTargetsLeft = 1;
}
