// The screens over a frozen or living scene between rounds and after a game: the
// statistics, round-over, information, name entry, high-score boards, the level
// intro message, the network result and the credits, and how each leads on.
#pragma once
#include <cstddef>
#include <cstdint>

// OverlayScreen values.
enum : std::uint32_t {
  kOverlayNone = 1,
  kOverlayBoard = 2,
  kOverlayStats = 3,
  kOverlayNameEntry = 4,
  kOverlayRoundOver = 5,
  kOverlayInfo = 6,
  kOverlayIntro = 7,
  kOverlayCredits = 8,
};

// Panel command words.
constexpr std::uint32_t kPanelUpdate = 0;
constexpr std::uint32_t kPanelShow = 8;
constexpr std::uint32_t kPanelHide = 16;
constexpr std::uint32_t kBoardSecondHide = 0x1010;
constexpr std::uint32_t kBoardReveal = 0x4000;
constexpr std::int32_t kPanelShown = 1, kPanelHidden = 2, kPanelRevealed = 3;
// Message kinds and their show commands (8 | kind << 9).
constexpr std::int32_t kMessageRoundOver = 1, kMessageIntro = 2, kMessageInfo = 3, kMessageNetResult = 4,
                       kMessagePaused = 5, kMessageNotice = 7;

namespace ui {

constexpr std::uint32_t MessageShowCommand(std::int32_t kind) {
  return kPanelShow | static_cast<std::uint32_t>(kind) << 9;
}

}  // namespace ui

constexpr std::uint64_t kOverlayTimeoutSteps = 480;
constexpr std::uint64_t kStatsTicks = 1000;
constexpr std::uint64_t kStatsHideTicks = 80;
constexpr std::uint64_t kStatsMinShownTicks = 100;
constexpr std::uint64_t kRoundOverCycleCalls = 800;
constexpr std::int32_t kNameEntryLimit = 10;
constexpr std::size_t kWinnerNameSize = 24;
constexpr std::size_t kClockTextSize = 16;

// BoardExit values.
enum : std::uint32_t { kBoardExitIntro = 0, kBoardExitFade = 1, kBoardExitMenu = 2 };

// The flags and results of the overlays in one group, so a scenario sets them up
// at once. RoundPaused and StatsShowing are the shell's, CampaignDone the
// campaign's and HighScoreBoardOpen the dispatcher's.
struct OverlayState {
  std::uint32_t OverlayScreen = kOverlayNone;
  std::uint8_t RoundOverShown = 0, InfoShown = 0, NetResultShown = 0, LevelIntroShown = 0, NameEntryShown = 0,
               CreditsShown = 0;
  std::int32_t RoundOverResult = 0, InfoResult = 0, NetResultResult = 0, LevelIntroResult = 0, CreditsResult = 0,
               StatsResult = 0, BoardResult = 0;
  std::uint64_t MessageDeadline = 0;  // StepCounter: round over, information, network result
  std::uint64_t StatsDeadline = 0;    // LogicTick
  std::uint64_t StatsOpenTick = 0;
  std::uint8_t StatsHideSent = 0;
  std::uint8_t MessageHideSent = 0;
  std::uint8_t BoardHideSent = 0;
  std::uint8_t IntroHideSent = 0;
  std::uint32_t BoardExit = kBoardExitIntro;
  std::uint32_t StopCycle = 0;
  std::uint16_t BoardHideCount = 0;
  std::uint8_t NextBoardList = 0;
  std::uint8_t ReturnToPlay = 0;
  std::uint8_t RoundOverNext = 0;
  std::uint8_t BonusModeSwitched = 0;
  std::uint8_t AdvancePending = 0;  // nothing sets it
  std::uint8_t ClockEndPending = 0;
  std::int32_t ClockShownSeconds = -1000000;
  char WinnerName[kWinnerNameSize] = "";
  char StatsTimeText[kClockTextSize] = "";
};
extern OverlayState Overlay;

namespace ui {

void RenewOverlays();

}  // namespace ui

// What the statistics panel is laid out with.
struct StatsPanelArgs {
  const char* texts[6];
  std::int32_t shots, hits, score, chainPoints;
  const char* timeText;
};

// What the overlays ask of the panels, the settings and the network. Entries left
// null do nothing and answer 0.
struct OverlayHooks {
  void (*initStatsPanel)(const StatsPanelArgs& args);
  std::int32_t (*updateStatsPanel)(std::uint32_t command);
  void (*initHighScoreBoard)(const char* title, const char* label);
  std::int32_t (*updateHighScoreBoard)(std::uint32_t command);
  void (*setHudTime)(const char* text);
  void (*finishRoundHud)(std::int32_t how);
  void (*drawHudPanelOnce)();
  void (*updateHudPanel)(std::uint32_t command);
  void (*openNameEntryDialog)(const char* caption, char* text, std::int32_t limit);
  // Nonzero once the dialog has its answer; the name goes to out (cap bytes).
  std::int32_t (*pollNameEntryDialog)(char* out, std::size_t cap);
  void (*setInfoTextsWithWinner)(const char* winner);
  void (*markRoundEndedForNet)();
  void (*updateGoalFlags)();
  void (*startLevelEnding)(std::int32_t level);  // SO_END of levels 20 and 21
  std::int32_t (*shotCount)();
  std::int32_t (*hitCount)();
};

namespace ui {

void SetOverlayHooks(const OverlayHooks& links);
const OverlayHooks& GetOverlayHooks();

// "%d:0%d" below ten seconds, else "%d:%d".
void FormatClockText(std::int32_t seconds, char* out, std::size_t cap);
// The lowest and the top entry of the current mode's local table.
std::int32_t LowestHighScore();
std::int32_t TopHighScore();

void OpenStatistics();
void OpenRoundOverOverlay();
void OpenInfoOverlay();
void OpenInfoOverlayForElement();
void OpenNameEntryOverlay();
void OpenHighScoreOverlay(std::int32_t variant);
void OpenLevelIntroOverlay();
void OpenNetResultOverlay();
void OpenCreditsOverlay();
void ResetOverlayScreen();
void ResumePlay(std::int32_t board);

void UpdateStatisticsScreen();
void UpdateHighScoreView();
void UpdateRoundClock();
void StepStatsPanel();
void PollStatsPanel();
void HideStatsPanel();
void HideHighScoreBoard();
// The slot scores and names of a network round: the winner is the first of the
// highest scores over slots 0..3; names are copied bounded.
void BuildNetResultLine();
// One update of the message panel; a nonzero answer goes to the shown messages.
void StepInfoPanel();
// The overlay branches of the front end's step, in their order.
void UpdateOverlayBranches();

}  // namespace ui
