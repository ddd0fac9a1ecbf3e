// Moving from level to level: the campaign order, the level stems, the level
// actions and fade actions that load a level, new games and the round's start.
#pragma once
#include <cstdint>

constexpr int kLevelStemSize = 32;
constexpr int kLoadTotalCount = 22;
constexpr std::int32_t kMenuLevel = 12;
constexpr std::int32_t kSceneFadeInFrames = 38;
constexpr std::int32_t kNetLevelChoices = 6;  // level choice 0..5: levels 5..10
constexpr std::int32_t kNetTimeChoices = 10;  // game-time choice 0..9: 1..10 minutes
constexpr int kRoundTimeTextSize = 16;

// LevelAction codes.
enum : std::int32_t {
  kLevelActionAdvance = 1,        // the campaign's next level (its end after level 10), behind a fade
  kLevelActionEnterMenu = 2,      // the main menu over its background level
  kLevelActionReloadAndPlay = 3,  // a fade, then the level loads again and plays
  kLevelActionLoadNumber = 4,     // loads LevelToLoad; the caller sets the next state
  kLevelActionLoadAndPlay = 5,    // loads LevelStem and plays
};

// The loader that reads LevelStem into the world: start-up installs the level
// loader (shell::InstallGameHooks), a test its own; null loads nothing.
using LevelLoadHook = void (*)(const char* stem);

struct CampaignState {
  char LevelStem[kLevelStemSize] = "";
  std::int32_t LevelToLoad = 0;
  std::uint8_t CampaignDone = 0;
  std::int32_t ItemsLoaded = 0;
  std::int32_t LoadPercent = 0;
  std::uint8_t ShowLoadPercent = 0;
  std::uint8_t LoadingShotPending = 0;
  std::int32_t LoadingShotX = 0;
  std::uint8_t LoaderScreenReset = 0;
  std::uint8_t GameStarted = 0;  // StartGame has run
  std::uint8_t MenuLevelEntered = 0;
  std::int32_t LastLevelCode = 0;           // the code of the last LevelAction
  std::int32_t PreviousLevel = -1;          // the level PrepareLevelSwitch saw last
  std::uint8_t RoundEndPending = 0;         // the round's end has not yet opened the statistics
  std::int32_t PendingClip[3] = {0, 0, 0};  // applied at the next reload of weapons 1..3
  char RoundTimeText[kRoundTimeTextSize] = "0:00";
  LevelLoadHook loadHook = nullptr;
};
extern CampaignState Campaign;

namespace shell {

void RenewCampaignState();

}  // namespace shell

extern const std::int32_t LoadTotals[kLoadTotalCount];

namespace shell {

void SetLevelLoadHook(LevelLoadHook hook);

// The campaign position of a level number (0 outside the table).
std::int32_t CampaignPosition(std::int32_t level);
// The level after `level` in the order 5, 7, 6, 8, 9, 10; 10 and any other level stay.
std::int32_t NextCampaignLevel(std::int32_t level);

void LevelAction(std::int32_t code);
void AdvanceLevel();
void RestartLevelIfLoading();
void EnterMenuLevel();
void LoadLevelNumber(std::int32_t level);
// "level0%d" / "level%d" of CurrentLevel.
void BuildLevelStem();
// "LEVEL01".."LEVEL10", "LEVEL20", "LEVEL21"; other numbers leave LevelStem as it is.
void LevelFileName(std::int32_t level);

// MenuFileName opened at a root page ("Menu_00" or "iMenu_00") in font set A.
void OpenMenuPage(const char* page);

void NewGame();
void NewGameFromMenu();
// A network game from the options' level and time choices (the host's, on a
// client); a choice out of range is refused and the answer is false.
bool NewCustomGame(std::int32_t levelChoice, std::int32_t timeChoice);
void StartGame();
void BeginPlay();
void BeginLoading();

// The fade actions 1..6 that UpdateFrame runs after a fade-out; false for any
// other code.
bool RunLevelFadeAction(std::int32_t action);
void ReturnToMainMenu();
void ReopenMainMenu();
void EnterMenuLevelWithMusic();
void LoadLevelThenIntro();
void ReloadLevelAndPlay();
void StartAttractLevel();

void LoaderStatusCallback(std::int32_t code);
// The loading screen's shot (the shotgun's fire sound), once per request; the
// loader's progress pump calls it.
void PlayPendingLoadingShot();
// The music names of the level loaded last, for the sound side's hooks.
const char* LevelTuneName();
const char* LevelAltTuneName();
void ResetGameState();
// The clock of bonus level 20 or 21 ran out: the element "SO_END" starts its
// ending recipe (level 20 also brings the camera home).
void StartLevelEnding(std::int32_t level);
// The board's clips: nine for the pistol, none for weapons 2..6.
void PresetStartWeapons();
// One item of a load read (the level loader's hook).
void LoadingProgressStep(const char* name);
// The load's progress at its end, whatever it counted.
void FinishLoadingProgress();
void PrepareLevelSwitch();
void ResetUpgrades();
void SetStartingAmmo();

}  // namespace shell
