// The round tick of state 2: goals, input, layers, events, elements, the respawn gate and the periodic checks.
#include "shell/round_tick.h"

#include <algorithm>

#include "graphics/frame_pacer.h"
#include "net/event_transport.h"
#include "platform/input.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/timer_tick.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/behaviour/step.h"
#include "world/drawing/camera.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/play/apply_events.h"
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
#include "world/spawning/spawn_pass.h"

// Runs one pass of a round and then counts what is left to shoot. RunRoundTick first tests for the
// round's end, then takes keys and mouse, moves the layers, applies events, steps the elements
// and, on an advanced tick, does the timed work such as the respawn gate and the chain.
// FinishRoundCall recounts the targets afterwards, and later passes read the TargetCounter it
// leaves. Round carries the state from pass to pass. Shell.FireHeldLast and Shell.ReloadHeldLast
// tell a new press from a held one, so they are updated after the code that tests them.
RoundState Round;

namespace shell {

// Needs Points.Round.TargetsLeft to be set already. The chain step asks for a counter below 11, so
// a preset of 14 targets gives 14 - 3 = 11 and holds it off, while a plain zero would let it
// through at once.
void ResetRoundState() {
  Round = RoundState{};
  // Until the end of a call counts them, a round has the targets its preparation
  // presets, so that its first passes take no chain step.
  Round.TargetCounter = ComputeTargetCounter(Points.Round.TargetsLeft, 0, 0);
}

void CheckDueStatusReplies(std::int32_t mode) {
  if (Shell.StatusCheckDue) net::CheckStatusReplies(mode);
}

void SendDueStatusRequests() {
  if (!Shell.StatusCheckDue) return;
  Shell.StatusCheckDue = 0;
  net::SendStatusRequests();
}

bool IsTickMultiple(std::uint64_t tick, std::int64_t period) {
  if (period <= 0) return false;
  // Tick 0 is a multiple of every positive period, so work timed this way also falls due on tick
  // 0.
  return tick % static_cast<std::uint64_t>(period) == 0;
}

bool RoundGoalReached(std::int32_t level, std::int32_t score, std::int32_t goalFactor, bool bonusOver) {
  if (bonusOver) return true;
  if (level == kMenuLevel || level == 20 || level == 21) return false;
  // The product is taken in 64 bits so that a large factor cannot overflow. At position 3 with a
  // factor of 5000 the goal is 15000, and a score of exactly 15000 reaches it.
  const std::int64_t goal = static_cast<std::int64_t>(CampaignPosition(level)) * goalFactor;
  return score >= goal;
}

bool StepRespawnGate(const RespawnGateInput& in) {
  // WAITSTART percent of the flyers, rounded down but at least 1: 40 flyers at 25 give 10, while 3
  // flyers at 25 give 0 and are raised to 1.
  const std::int64_t threshold = static_cast<std::int64_t>(in.flyerCount) * in.waitStart / 100;
  Round.SpawnThreshold = static_cast<std::int16_t>(std::clamp<std::int64_t>(threshold, 1, 0x7FFF));
  // The flyer count includes those waiting to respawn, so taking the queue away leaves the ones
  // still out in the level.
  std::int32_t out = in.flyerCount - in.queueCount;
  const bool wasOpen = Round.SpawnOpen != 0;
  if (in.gameMode == kGameModeAgainstClock) {
    // Against the clock the gate opens at the threshold itself; in the other branch the count must
    // be below it. With a threshold of 10, ten flyers out open it here but not there.
    if (out <= Round.SpawnThreshold) Round.SpawnOpen = 1;
  } else {
    // FinishRoundCall later overwrites this with the sum of the take list, except during a phase
    // that walks right, when the value set here stands.
    Points.Round.TargetsLeft = in.openTakeSum - in.queueCount;
    out = std::min(out, Points.Round.TargetsLeft);
    if (out < Round.SpawnThreshold) Round.SpawnOpen = 1;
  }
  Round.FlyersOut = static_cast<std::int16_t>(std::clamp<std::int32_t>(out, -0x8000, 0x7FFF));
  // An empty queue is what closes the gate. Flyers climbing back over the threshold do not, so a
  // wave once begun goes on until the queue has drained.
  if (in.queueCount <= 0) Round.SpawnOpen = 0;
  // Taken before SpawnGateTick moves on below, because the return test still has to know that the
  // old wait had run out.
  const bool gatePassed = in.logicTick > Round.SpawnGateTick;
  if (!Round.SpawnOpen && gatePassed) Round.SpawnOpen = 1;
  if (Round.SpawnOpen) {
    // While the gate is open the deadline is pushed ahead on every call, so the wait counts from
    // the last open tick. At 60 ticks a second the waits are 30, 60 and 10 seconds; the short one
    // applies below 6 flyers when the gate has just opened and below 15 when it was open before.
    std::uint64_t wait = 1800;
    if (in.gameMode == kGameModeAgainstClock)
      wait = 3600;
    else if (in.flyerCount < (wasOpen ? 15 : 6))
      wait = 600;
    Round.SpawnGateTick = in.logicTick + wait;
  }
  // Without authority the gate's state is still kept up to date; just the order to process the
  // queue is withheld.
  if (!in.authority) return false;
  // GOTIME is in seconds: a value of 5 makes the queue due every 300 ticks, and an expired wait
  // makes it due at once.
  const bool due = IsTickMultiple(in.logicTick, in.goTime * 60) || gatePassed;
  return due && (Round.SpawnOpen || in.fewTargetsLeft);
}

void FallTargetLayer(Layer& layer, bool tickAdvanced, float tickScale) {
  if (layer.ShotState != 1) return;
  // A negative HitSound means there is nothing to play, which is also how a sound already played
  // is marked.
  if (layer.HitSound >= 0) {
    (void)PlayVoice(layer.HitSound, SoundSettings.SoundVolume, 127, 0);
    layer.HitSound = -1;  // played once
  }
  // The move is scaled on each pass while the speed grows by whole ticks, so the fall does not
  // depend on the number of passes per tick. From ScrollY 0 and HitValue 0, with full ticks, the
  // layer stands at -14630 after 77 ticks and passes kLayerGoneY at -15015 after 78.
  layer.ScrollY -= static_cast<float>(layer.HitValue) * tickScale;
  if (tickAdvanced) layer.HitValue += 5;
  layer.ScrollX += static_cast<float>(layer.Push) * tickScale;
  if (layer.ScrollY < kLayerGoneY) layer.ShotState = 2;
}

std::int32_t ComputeTargetCounter(std::int32_t targetsLeft, std::int32_t extraTargets, std::int32_t mustKillDeaths) {
  // Summed in 64 bits, then cut to the 32-bit range: 20 targets, 2 extra and 1 death give 18, and
  // anything that would fall below zero gives 0.
  const std::int64_t n = static_cast<std::int64_t>(targetsLeft) + extraTargets - mustKillDeaths - 3;
  return n < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
}

bool PauseKeyAllowed(bool menuPageOpen, bool introPaused, bool singlePlayer, std::int32_t roundSeconds) {
  if (menuPageOpen || Round.WeaponBoardOpen || introPaused || PlayState.Round.InputBlocked) return false;
  // In a network game the key is dead during the last three seconds of the round, unless the menu
  // overlay is already up.
  return singlePlayer || roundSeconds > 3 || PlayState.MenuOverlay;
}

void StepMultiplier(std::uint64_t logicTick) {
  // The active mark keeps a meter that stays above 8 from raising the multiplier again on each
  // call; while it is set, control falls through to the test for the end.
  if (HudPanelModule.Hud.MeterLevel > 8 && !BehaviourValues.Round.MultiplierActive) {
    BehaviourValues.Round.MultiplierActive = 1;
    (void)PlayVoice(SharedResources.WhistleVoice, SoundSettings.SoundVolume * 3 / 4, 127, 0);
    // Calls come every 30 ticks and the end test is a strict one, so a start at tick 3000 sets
    // 3900 and the end is seen at 3930.
    Round.MultiplierEndTick = logicTick + kMultiplierTicks;
    Points.Round.ScoreMultiplier = std::min(Points.Round.ScoreMultiplier + 1, kMultiplierCap);
  } else if (BehaviourValues.Round.MultiplierActive && logicTick > Round.MultiplierEndTick) {
    // ScoreMultiplier is not lowered here, so the next activation adds to the raised value until
    // the cap.
    BehaviourValues.Round.MultiplierActive = 0;
    ui::TriggerHudFlash();
    StopSound(SharedResources.WhistleVoice | kVoiceHandle);
  }
}

std::int32_t DriftSky(std::int32_t offset, std::int32_t width, bool right) {
  if (right) {
    ++offset;
    // Jumping by two widths keeps two pictures placed one width apart in step. With a width of
    // 1000, 901 becomes -1099 going right and -1011 becomes 989 going left.
    if (offset > 900) offset -= 2 * width;
  } else {
    --offset;
    if (offset < -10 - width) offset += 2 * width;
  }
  return offset;
}

std::int32_t DriftCloud(std::int32_t offset, std::int32_t width, bool right) {
  if (right) {
    ++offset;
    // A cloud has no neighbour to keep in step with, so it starts again just off the left side, or
    // at 900 when it drifts left.
    if (offset > 900) offset = -width;
  } else {
    --offset;
    if (offset < -10 - width) offset = 900;
  }
  return offset;
}

void DriftSkyLayers(bool clouds) {
  const bool right = RoundPrep.LayerDriftRight != 0;
  for (int i = 0; i < Layers.LayerCount && i < kLayerCount; ++i) {
    Layer& l = LayerTable[i];
    if (!l.Sky && !(clouds && l.Cloud)) continue;
    // CloudSkyValue is the number of ticks per one-unit step, so 4 moves the layer on every fourth
    // tick and 0 or less leaves it still.
    if (!IsTickMultiple(PlayState.LogicTick, l.CloudSkyValue)) continue;
    // A layer marked as both sky and cloud drifts as sky.
    l.OffsetX = l.Sky ? DriftSky(l.OffsetX, l.PictureWidth, right) : DriftCloud(l.OffsetX, l.PictureWidth, right);
  }
}

namespace {

constexpr std::uint32_t kInfoPanelPauseNotice = 0xA08;  // message kind 5
constexpr std::uint32_t kInfoPanelHide = 0x10;

bool Level10Or11Phase() { return PlayState.Level10Phase != 0 || PlayState.Level11Phase != 0; }

// The open TAKE counts of the list in force.
std::int32_t OpenTakeSum() {
  if (!LevelObjects.CurrentTakeSet || !LevelObjects.CurrentTakeCount) return 0;
  std::int64_t sum = 0;
  // An entry taken below zero counts as 0, so it cannot cancel what others still have open: 5, -2
  // and 3 give 8, not 6.
  for (std::int32_t t = 0; t < std::clamp(*LevelObjects.CurrentTakeCount, 0, kTakeEntryCount); ++t)
    sum += std::max(0, LevelObjects.CurrentTakeSet[t].Remaining);
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, 0x7FFFFFFF));
}

// Active elements that must be killed; OBJUP ones only count in a second phase.
std::int32_t CountMustKillLeft(bool phase) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < std::clamp(Elements.ElementCount, 0, kElementCount); ++i) {
    const Element& e = ElementTable[i];
    if (e.MustBeKill && e.Active && (!e.ObjUp || phase)) ++n;
  }
  return n;
}

bool OwnsWeaponBeyondPistol() {
  // Weapon 1 is left out, since with that one alone the board would offer no choice.
  for (std::int32_t w = 2; w <= kWeaponCount; ++w)
    if (shooting::IsWeaponOwned(w)) return true;
  return false;
}

// The round's end by its game mode's rule.
void CheckRoundGoal() {
  // Network rounds are not ended by this check. In single player the goal has to hold on
  // consecutive passes, since one pass without it sets the count back to 0.
  if (!WorldOptions.SinglePlayer) return;
  if (PlayState.GameMode == kGameModeAgainstClock) {
    if (!RoundGoalReached(PlayState.CurrentLevel, Points.Score, GameTuning.ScoreGoalFactor,
                          BehaviourValues.BonusOver != 0)) {
      Round.TargetEndCalls = 0;
      return;
    }
    const LevelTraitRow& level = level::LevelTraits();
    if (!level.phase) BehaviourValues.Round.PointsLocked = 1;
    if (level.phase) {
      // A level with a phase does not go on to the statistics from here. Its walk is started while
      // the phase is still 0, and later passes just return.
      if (PlayState.*level.phase == 0) {
        if (level.phaseWalksRight) level::ParkMovingElements();
        play::StartPhaseWalk(level.phase);
      }
      return;
    }
    // Ten passes finish the HUD and the eleventh may open the statistics. These are passes, not
    // ticks, so held ones count too.
    if (Round.TargetEndCalls < 10) {
      ++Round.TargetEndCalls;
      ui::FinishRoundHud(false);
      return;
    }
    // RoundEndPending is cleared below, so the statistics open once although the goal still holds
    // on the passes that follow.
    if (!PlayState.ShellFlags.StatsShowing && Campaign.RoundEndPending) {
      ui::OpenStatistics();
      // The seconds left start the next round's clock.
      Timer.CarrySeconds = Timer.BonusCarrySeconds = std::max<std::int32_t>(0, PlayState.RoundSeconds);
      ui::RelayoutHud(true);
      Campaign.RoundEndPending = 0;
      // Left set, this mark would satisfy RoundGoalReached again whatever the score.
      BehaviourValues.BonusOver = 0;
    }
  } else {
    if (!Combos.Round.WaveCleared) {
      Round.WaveEndCalls = 0;
      return;
    }
    if (Round.WaveEndCalls < 10) {
      ++Round.WaveEndCalls;
      ui::FinishRoundHud(true);
      return;
    }
    if (!PlayState.ShellFlags.StatsShowing && Campaign.RoundEndPending) {
      ui::OpenStatistics();
      Timer.BonusCarrySeconds = 0;
      ui::RelayoutHud(true);
      Campaign.RoundEndPending = 0;
    }
  }
}

// The level's plain flyers: flying actors that carry nothing and have no PERIOD.
std::int32_t CountPlainFlyers() {
  // Whether an element is active is not asked, so flyers waiting in the respawn queue are counted
  // as well; StepRespawnGate relies on that when it subtracts the queue.
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < std::min(Elements.ElementCount, kElementCount); ++i) {
    const Element& e = ElementTable[i];
    if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount ||
        ActorDefTable[e.ActorDefIndex].flyCount <= 0)
      continue;
    if (e.ObjectIndex < 0 || e.ObjectIndex >= LevelObjects.LevelObjectCount) continue;
    const LevelObjectDef& o = LevelObjects.LevelObjectDefs[e.ObjectIndex];
    if (o.Period == 0 && !o.Carried && e.CarrierIndex < 0) ++n;
  }
  return n;
}

// A network round runs at 60 per second and checks its peers' status replies.
void NetworkRateAndStatus() {
  if (WorldOptions.SinglePlayer) return;
  SetNetFrameRateOnce();
  // Replies come before new requests, because sending the requests clears the mark that both calls
  // test.
  CheckDueStatusReplies(1);
  SendDueStatusRequests();
}

// A bound weapon key newly pressed asks for that weapon.
void WeaponKeys() {
  constexpr std::uint8_t kLeftControl = 0x1D, kLeftShift = 0x2A;
  // With left control or left shift held, a weapon key is not taken as a weapon request.
  if (KeyDown(kLeftControl) || KeyDown(kLeftShift) || PlayState.MenuOverlay || PlayState.ShellFlags.RoundPaused) return;
  for (std::int32_t w = 1; w <= kWeaponCount; ++w) {
    // A scan code of 0 means the key is unbound.
    const std::uint8_t scan = WorldOptions.GameOptions.scanCodes[option_key::kWeapon1 + w - 1];
    if (scan != 0 && KeyPressed(scan) && w != PlayState.CurrentWeapon) shooting::RequestWeaponSwitch(w);
  }
}

// Escape closes the weapon board, or opens the in-game menu.
void EscapeKey() {
  if (!KeyPressed(kScanEscape) || Timer.SceneFadeInCountdown > 0) return;
  if (Round.WeaponBoardOpen) {
    ui::CloseWeaponBoard();
    Round.WeaponBoardOpen = 0;
    // Returning here keeps the press that closes the board from opening the menu as well.
    return;
  }
  if (MenuCommands.MenuOpen || PlayState.ShellFlags.RoundPaused || PlayState.ShellFlags.StatsShowing ||
      PlayState.Round.InputBlocked || PlayerPaused[3])
    return;
  MenuCommands.MenuOpen = 1;
  MenuCommands.InMainMenu = 0;
  net::QueuePauseState(PlayState.LocalPlayerId, 1, 0);
  OpenMenuPage("iMenu_00");
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
}

// The pause key toggles the local player's pause, once per 60 calls.
void PauseKey() {
  const std::uint8_t scan = WorldOptions.GameOptions.scanCodes[option_key::kPause];
  if (scan == 0 || !KeyPressed(scan)) return;
  if (!PauseKeyAllowed(MenuCommands.MenuOpen, PlayState.ShellFlags.RoundPaused, WorldOptions.SinglePlayer,
                       PlayState.RoundSeconds))
    return;
  if (PlayState.ShellFlags.UpdateCallCount <= Shell.Clocks.MenuKeyRepeatTicks) return;
  // Counted in update calls, not logic ticks: a press at call 500 blocks the key through 560.
  // WeaponBoardKey tests the same mark, so the board cannot be opened in that time either.
  Shell.Clocks.MenuKeyRepeatTicks = PlayState.ShellFlags.UpdateCallCount + 60;
  // The clamp keeps the index inside PlayerPaused even when the lookup gives a slot outside the
  // table.
  const std::int32_t slot = std::clamp(play::GetPlayerSlot(PlayState.LocalPlayerId), 0, kPlayerSlotCount - 1);
  const bool wasPaused = PlayerPaused[slot] != 0;
  net::QueuePauseState(PlayState.LocalPlayerId, wasPaused ? 0 : 1, 0);
  ui::UpdateInfoPanel(wasPaused ? kInfoPanelHide : kInfoPanelPauseNotice);
}

// The board opens by its key or by fire held on the HUD weapon; its key closes it.
void WeaponBoardKey() {
  const std::uint8_t scan = WorldOptions.GameOptions.scanCodes[option_key::kBoard];
  const bool key = scan != 0 && KeyPressed(scan);
  if (Round.WeaponBoardOpen) {
    if (key) ui::CloseWeaponBoard();
    return;
  }
  if ((PlayState.MenuOverlay && WorldOptions.SinglePlayer) || PlayState.ShellFlags.RoundPaused ||
      PlayState.ShellFlags.UpdateCallCount <= Shell.Clocks.MenuKeyRepeatTicks)
    return;
  // Asked before the key test so that the hover step runs on each pass that gets this far, whether
  // or not the key or fire is down.
  const bool hover = ui::WeaponHoverTick() != 0;
  if (!key && !(Shell.FireHeld && hover)) return;
  if (!OwnsWeaponBeyondPistol()) return;
  ui::WeaponBoardCommand(kBoardOpen);
  // The overlay is raised in single player alone; a network round goes on behind the board. Key
  // aiming is off until a weapon is chosen.
  if (WorldOptions.SinglePlayer) play::ShowMenuOverlay();
  Round.WeaponBoardOpen = 1;
  LevelRules.KeyAimAllowed = 0;
}

// A new press on the board chooses the highlighted weapon, anywhere else closes it.
void WeaponBoardClick() {
  if (!Round.WeaponBoardOpen || !Shell.FireHeld || Shell.FireHeldLast) return;
  // The board covers the left 128 by the top 400 units of the screen.
  if (InputLayer.MouseX >= 128 || InputLayer.MouseY >= 400) {
    ui::CloseWeaponBoard();
    return;
  }
  ui::WeaponBoardCommand(kBoardChoose);
  play::HideMenuOverlay();
  Round.WeaponBoardOpen = 0;
  LevelRules.KeyAimAllowed = 1;
  Shot.WeaponLoopPlaying = 1;
  // Marks the press that chose the weapon as used, so it does not read as a new one.
  Shell.FireHeldLast = 1;
}

// An empty clip reloads on request while a clip is left.
void Reload() {
  if (PlayState.MenuOverlay || ui::GetRoundsLeft(0) > 0 || ui::GetClipCount(0) < 1) return;
  // Weapon 4 reloads by itself once its clip is empty; the others need a new press of the reload
  // button or a request left in Shot.
  const bool asked = PlayState.CurrentWeapon == 4 || (Shell.ReloadHeld && !Shell.ReloadHeldLast) || Shot.ReloadRequest;
  if (!asked) return;
  shooting::PlayWeaponSound(PlayState.CurrentWeapon);
  ui::WeaponBoardCommand(kBoardReloadWord);
}

// A released button ends the shot and the loop sound of weapons 3 and 4.
void FireLatch() {
  const bool loopWeapon = PlayState.CurrentWeapon == 3 || PlayState.CurrentWeapon == 4;
  // Falls back to weapon 1 so that the sound table is not indexed with a number outside the
  // weapons.
  const std::int32_t w =
      PlayState.CurrentWeapon >= 1 && PlayState.CurrentWeapon <= kWeaponCount ? PlayState.CurrentWeapon : 1;
  if (!Shell.FireHeld) {
    Shell.FireHeldLast = 0;
    if (loopWeapon && Shot.WeaponLoopPlaying) ui::StopWeaponLoopSound(w);
  } else {
    Shell.FireHeldLast = 1;
  }
  if (!loopWeapon) return;
  if (ui::GetRoundsLeft(0) < 1 && Shot.WeaponLoopPlaying) {
    ui::StopWeaponLoopSound(w);
    (void)PlayVoice(WeaponSoundSet[w].ts, SoundSettings.SoundVolume, 127, 0);
    Shot.EmptyClicked = 1;
  } else if (PlayState.LogicTick > Shot.LoopShotDeadline) {
    // Once the deadline has passed, a held button is made to look like a new press, which lets
    // weapons 3 and 4 repeat without being released.
    Shell.FireHeldLast = 0;
  }
}

}  // namespace

void LevelTenPosts() {
  auto at = [](std::int32_t slot) -> Element* {
    return slot >= 0 && slot < std::clamp(Elements.ElementCount, 0, kElementCount) ? &ElementTable[slot] : nullptr;
  };
  // The marker's energy gauge, a percentage of its start energy, against MAMAPAR's first value (a percentage
  // too); an element without energy has an empty gauge.
  const auto gauge = [](const Element& e) { return e.InitialEnergy > 0 ? e.Energy * 100 / e.InitialEnergy : 0; };
  if (Element* mk = at(RoundPrep.LevelTenMarker);
      mk && mk->FlyFrame == 0 && gauge(*mk) < LevelObjects.Params.MamaPar[0]) {
    // Leaving frame 0 makes this happen once. With 45 of 150 energy the gauge is 30, which is
    // below a parameter of 40.
    mk->FlyFrame = 1;
    mk->InsFrame = 0;
  }
  Element* posts[5];
  Element* tops[5];
  for (int i = 0; i < 5; ++i) {
    posts[i] = at(LevelTenPoles[i]);
    tops[i] = at(LevelTenPoleTops[i]);
    // One missing post or top skips the rest of the rule; the marker above has been served by
    // then.
    if (!posts[i] || !tops[i]) return;
  }
  // Posts (a, b) both down knock out protector p (numbers from 1).
  static constexpr int kPairs[5][3] = {{1, 2, 2}, {2, 3, 1}, {3, 4, 5}, {4, 5, 4}, {1, 5, 3}};
  // Each post belongs to two pairs, so posts 1 and 2 down take out protector 2 alone, and all five
  // posts must be down before every protector is out.
  for (const auto& p : kPairs)
    if (posts[p[0] - 1]->FlyFrame == 1 && posts[p[1] - 1]->FlyFrame == 1) tops[p[2] - 1]->Power = 0;
  for (const Element* t : tops)
    if (t->Power != 0) return;
  // The fifth top doubles as the mark that the field has been opened. It is set last, so a missing
  // field or egg leaves the rule to be tried again.
  if (tops[4]->Ballistic != 0) return;
  Element* field = at(spawning::FindElementByName("JAJOFIELD"));
  Element* egg = at(RoundPrep.LevelTenEgg);
  if (!field || !egg) return;
  field->FlyFrame = 4;
  field->InsFrame = 0;
  egg->Destroyable = 1;
  egg->LayerBits = 0;
  tops[4]->Ballistic = 1;
}

namespace {

// The work of an advanced tick.
void AdvancedTickWork() {
  if (LevelRules.CameraHomeRequest) drawing::UpdateCameraFollow();
  RespawnGateInput gate{};
  gate.gameMode = PlayState.GameMode;
  gate.flyerCount = CountPlainFlyers();
  gate.queueCount = SpawnPassState.RespawnQueueCount;
  gate.waitStart = LevelObjects.Params.WaitStart;
  gate.openTakeSum = SpawnPassState.OpenTakes;
  gate.goTime = LevelObjects.Params.GoTime;
  gate.logicTick = PlayState.LogicTick;
  gate.authority = behaviour::IsAuthority();
  gate.fewTargetsLeft = BehaviourValues.FewTargetsLeft != 0;
  if (StepRespawnGate(gate)) {
    // The mark is up just while the queue is processed, so spawning code run from there can tell a
    // respawn wave from other work.
    SpawnPassState.RespawnWaveOpen = 1;
    spawning::ProcessRespawnQueue();
    SpawnPassState.RespawnWaveOpen = 0;
  }
  if (PlayState.LogicTick % 30 == 0) {
    scoring::RunComboChecks(PlayState.Round.RoundOver != 0 || !BehaviourValues.FrankPower);
    if (PlayState.CurrentLevel < 8 && !(GoalFlags[kGoalFlagLevelFive] && GoalFlags[kGoalFlagLevelSix] &&
                                        GoalFlags[kGoalFlagLevelSeven] && GoalFlags[kGoalFlagLayout]))
      level::UpdateLevelGoalFlags();
    if (WorldOptions.SinglePlayer && Points.Score > ui::LowestHighScore()) ui::PlayHighScoreEntryJingle();
    if (WorldOptions.SinglePlayer && Points.Score > ui::TopHighScore()) ui::PlayHighScoreFirstJingle();
    // 90 is a multiple of 30, so this inner test still comes true, on every third turn of the
    // block.
    if (PlayState.LogicTick % 90 == 0 && behaviour::IsAuthority()) spawning::SpawnPass();
    play::StopFrankWalk();
    StepMultiplier(PlayState.LogicTick);
    ++Round.RoundTickCount;
  }
  if (WorldOptions.SinglePlayer && PlayState.GameMode == kGameModeScoreChase && Round.TargetCounter < 11 &&
      !Level10Or11Phase() && !PlayState.Round.RoundOver && PlayState.LogicTick > BehaviourValues.ChainTick) {
    // At tick 1000 the next step is held until 1241, since the test asks for a tick past the mark.
    BehaviourValues.ChainTick = PlayState.LogicTick + kChainStepTicks;
    scoring::StepChain();
  }
  // The parameter is in seconds and is raised to at least 1; a 0 passed on as it is would make
  // IsTickMultiple refuse every tick.
  if (level::LevelTraits().keepsListedAlive &&
      IsTickMultiple(PlayState.LogicTick, 60 * std::max<std::int64_t>(1, LevelObjects.Params.ChickenOnCh[1])))
    level::KeepListedAlive();
  if (Mascot.Round.FrankState == kFrankCollapse) ++LevelRules.FrankFallTicks;
  if (PlayState.LogicTick % 7 == 0 && PlayState.GameMode == kGameModeScoreChase && !PlayState.ShellFlags.StatsShowing)
    play::UpdateFrankMeter(BehaviourValues.FrankPower);
  if (PlayState.LogicTick % 7 == 0 && level::LevelTraits().postsGuardTheEgg) LevelTenPosts();
}

}  // namespace

void RunRoundTick() {
  // Both age once per tick, so a held pass leaves them as they are.
  if (PlayState.ShellFlags.TickAdvanced) {
    drawing::AgeDecals();
    if (BehaviourValues.SmokeRegistered) drawing::MoveParticles();
  }
  NetworkRateAndStatus();
  CheckRoundGoal();
  RestartLevelIfLoading();
  WeaponKeys();
  EscapeKey();
  PauseKey();
  // The drift rests during the scene's fade-in and on held passes, whereas the falling layers
  // below move on held passes too, scaled by TickScale.
  if (!PlayState.MenuOverlay && Timer.SceneFadeInCountdown <= 0 && PlayState.ShellFlags.TickAdvanced)
    DriftSkyLayers(true);
  if (!PlayState.MenuOverlay)
    for (int i = 0; i < Layers.LayerCount && i < kLayerCount; ++i)
      FallTargetLayer(LayerTable[i], PlayState.ShellFlags.TickAdvanced, PlayState.ShellFlags.TickScale);
  Reload();
  // A request lives for one pass: it is dropped here even when Reload had no empty clip to fill.
  Shot.ReloadRequest = 0;
  WeaponBoardKey();
  // Tested after WeaponBoardKey, so the pass that opens the board does not also run the shot step.
  if (Round.WeaponBoardOpen)
    WeaponBoardClick();
  else if (!MenuCommands.MenuOpen && !PlayState.ShellFlags.RoundPaused && !PlayState.ShellFlags.StatsShowing &&
           !MenuCommands.HighScoreBoardOpen)
    RunShotStep();
  if (!PlayState.MenuOverlay) {
    ui::UpdateFrontEndFrame();
  } else {
    if (Shell.GameState != kStateBoss) ui::StepInfoPanel();
    if (PlayState.ShellFlags.StatsShowing) ui::PollStatsPanel();
  }
  // Has to follow the board click and the shot step, which need to see the button as it was on the
  // previous pass.
  FireLatch();
  Shell.ReloadHeldLast = Shell.ReloadHeld != 0;
  play::MergeRemoteEvents();
  play::ApplyEvents();
  behaviour::UpdateAllElements();
  if (PlayState.ShellFlags.TickAdvanced) AdvancedTickWork();
  if (level::LevelTraits().stage) level::ServeHenHouseTraps();
  if (PlayState.ShellFlags.TickAdvanced) shooting::UpdateAimAssist();
  if (Mascot.FrankWalkTimer > 0) --Mascot.FrankWalkTimer;
  if (Shots.HitFlashActive) shooting::EndHitFlash();
  // Merged after the elements have run, so what they queue in this pass meets ApplyEvents on the
  // next one at the earliest.
  play::MergeLocalEvents();
  net::SendEvents(0);  // nothing outside a network game
  // Emptied after the merge and the send; cleared earlier, this pass's events would be gone before
  // those calls ran.
  GameEvents.LocalEventQueue.count = 0;
  if (PlayState.ShellFlags.TickAdvanced) drawing::UpdateCameraShake();
}

void FinishRoundCall() {
  level::PlayAmbientSound();
  ui::WeaponBoardCommand(0);
  const bool phase = Level10Or11Phase();
  // While a phase that walks right is on, the count is left as it was.
  if (!(level::LevelTraits().phaseWalksRight && level::LevelPhase() != 0)) Points.Round.TargetsLeft = OpenTakeSum();
  Round.MustKillLeft = CountMustKillLeft(phase);
  Round.TargetCounter =
      ComputeTargetCounter(Points.Round.TargetsLeft, LevelRules.ExtraTargets, BehaviourValues.MustKillDeaths);
  const bool hidden = PlayState.Level10Phase == 2 || PlayState.Level10Phase == 3 || PlayState.Level11Phase == 2 ||
                      PlayState.Level11Phase == 3;
  // After the boss's death the display shows one less than the counter: 5 is shown as 4, and 0
  // stays 0.
  if (!hidden) ui::SetHudCounter(Round.TargetCounter - (BehaviourValues.BossDead && Round.TargetCounter >= 1 ? 1 : 0));
  // Set here and not taken back when the sum rises again. It lets StepRespawnGate process the
  // queue even with the gate closed.
  if (Points.Round.TargetsLeft + Round.MustKillLeft < 6) BehaviourValues.FewTargetsLeft = 1;
}

}  // namespace shell
