// The hook tables of the world pointed at the shell's and the play modules' functions.
#include "shell/game_hooks.h"

#include "graphics/display_manager.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/widget_env.h"
#include "world/behaviour_hooks.h"
#include "world/behaviour_state.h"
#include "world/camera.h"
#include "world/combos.h"
#include "world/level_load.h"
#include "world/mascot.h"
#include "world/play_hooks.h"
#include "world/points.h"
#include "world/round_prep.h"
#include "world/shared_resources.h"
#include "world/spawning.h"
#include "world/weapons.h"

namespace {

void AddPointsHook(int points, int x, int y) { AddPoints(points, x, y); }
void BlastHook(int x1, int y1, int x2, int y2, int factor, int player) {
  BlastElementsInRect(x1, y1, x2, y2, factor, player);
}
void BurnHook(int x1, int y1, int x2, int y2, int factor) { BurnElementsInRect(x1, y1, x2, y2, factor); }
void FrankStateHook(int state) { SetFrankState(state); }
int EggDamageHook(int kind) { return EggDamage(kind); }
int EggPenaltyHook(int kind) { return EggPenalty(kind); }
void CartridgeHook(int slot, int player) { CollectCartridge(slot, player); }
void QueueRespawnHook(std::int32_t slot) { QueueRespawn(slot); }

// The front end's pictures 0..109 are the shared identity pictures.
const std::uint8_t* IdPictureSource(int number, std::size_t* len) {
  if (number < 0 || number >= kIdPictureFiles || !IdPictures[number]) return nullptr;
  if (len) *len = IdPictureBytes[number];
  return IdPictures[number];
}

std::uint64_t MenuStepCounter() { return StepCounter; }
std::int32_t MenuGameState() { return GameState; }
std::int32_t MenuGameMode() { return GameMode; }
void MenuSetGameMode(std::int32_t mode) { GameMode = mode; }
bool MenuLevelLoading() { return LevelLoading != 0; }
bool MenuIntroPlaying() { return IntroPlaying != 0; }
bool MenuFullScreen() { return (DisplayFlags & kDisplayFullScreen) != 0; }
std::int32_t MenuScreenWidth() { return ScreenWidth; }

void InstallMenuLinks() {
  MenuCommandLinks m{};
  m.stepCounter = MenuStepCounter;
  m.gameState = MenuGameState;
  m.startFade = StartFade;
  m.gameMode = MenuGameMode;
  m.setGameMode = MenuSetGameMode;
  m.levelLoading = MenuLevelLoading;
  m.introPlaying = MenuIntroPlaying;
  m.fullScreen = MenuFullScreen;
  m.screenWidth = MenuScreenWidth;
  m.newGameFromMenu = NewGameFromMenu;
  // Not on main yet: the network set-up and its dialogs and round, the
  // high-score and credits overlays, StopAllSounds, the display-mode switch,
  // the pause events, the music channel's volume, the detail and shadows.
  SetMenuCommandLinks(m);
}

}  // namespace

void LoadLevelStem(const char* stem) { LoadLevel(stem); }

void ResetRoundValues() {
  ResetRoundState();
  ResetRoundPoints();
  MultiplierActive = 0;
  ScoreMultiplier = 1;
  RoundOver = 0;
  KillersReleased = 0;
  WaveCleared = 0;
  QuakeActive = 0;
  TargetsLeft = 110;
  ChainPointsTotal = 0;
  FrankState = -1;
  FrankActor = FrankMeterActor = -1;
  RequestWeaponSwitch(1);
}

void InstallGameHooks() {
  LevelLoadHooks load{};
  load.prepare_level_switch = PrepareLevelSwitch;
  load.reset_clocks = ResetClocks;
  load.queue_respawn = QueueRespawnHook;
  // Not on main yet: TemporaryMode1 of the statistics screen (levels 20 and 21 pick their tune by it).
  SetLevelLoadHooks(load);
  SetLevelLoadHook(LoadLevelStem);
  SetIdPictureSource(IdPictureSource);

  RoundPrepHooks prep{};
  prep.reset_round_values = ResetRoundValues;
  // Not on main yet: the bar meters, graphics detail, the HUD and menus, the
  // loading screen's finish, the info panel, the network status exchange and
  // the round notice; their defaults let a load run to its end.
  SetRoundPrepHooks(prep);

  // Not on main yet: the HUD panel, the info panel and the weapon board; until
  // they land, play runs on the hooks' no-ops.
  SetPlayHooks(PlayHooks{});

  BehaviourHooks b{};
  b.addPoints = AddPointsHook;
  b.blastRect = BlastHook;
  b.burnRect = BurnHook;
  b.setFrankState = FrankStateHook;
  b.eggDamage = EggDamageHook;
  b.eggPenalty = EggPenaltyHook;
  b.collectCartridge = CartridgeHook;
  b.newGame = NewGame;
  // Not on main yet: particles and the star trail (scene), the HUD's round end,
  // flash and info overlay (panels), the level rules' kill count and EXTRA
  // (behaviour). The sprite, sound, spawning and projection entries keep their
  // real defaults.
  SetBehaviourHooks(b);

  InstallMenuLinks();
}
