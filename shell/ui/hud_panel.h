// `HudPanel`: the round's heads-up display: the clock or target counter, the
// scores and names of up to four players and the multiplier meter.
#pragma once
#include <cstdint>

#include "shell/ui/image_item.h"
#include "shell/ui/text_item.h"

constexpr int kHudRows = 4;
constexpr std::size_t kHudNameSize = 25;
constexpr std::size_t kHudClockTextSize = 5;
constexpr std::int32_t kMeterTop = 9;
// How long a departed player's row says so before it goes: updates, one a tick.
constexpr std::int32_t kHudLeftNoticeUpdates = 300;

// HUD sprite numbers.
constexpr int kHudClockSprite = 148;  // 148..159 the face, 160..171 the alarm face
constexpr int kHudMeterSprite = 172;  // 172..181, one a meter level
constexpr int kHudFlashSprite = 182;  // 182..189
constexpr int kHudCounterSprite = 249;

// What the panel draws.
enum : std::int32_t {
  kHudModeClock = 0,       // the round clock, the rows and the meter
  kHudModeCounter = 1,     // the targets left in place of the clock
  kHudModeHidden = 2,      // nothing
  kHudModeScoresOnly = 3,  // the rows alone, at the round's end
};

struct HudPanel {
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::uint16_t playerColours[kHudRows] = {0xFFFF, 0xF800, 0x07E0, 0x001F};
  std::uint16_t rowStates[kHudRows] = {};  // low nibble the state, high byte the blink counter
  std::int32_t leftNotice[kHudRows] = {};  // state 2: updates the notice still shows, then no row
  std::int32_t windowPoints[kHudRows] = {};
  std::int32_t scores[kHudRows] = {};
  std::int32_t shownScores[kHudRows] = {};
  std::int32_t scoreWindowCounter = 0;
  std::int32_t meterWindowCounter = 0;
  std::int32_t scoreWindowPoints = 0;  // P1
  std::int32_t scoreWindowLength = 0;  // W1
  std::int32_t rowCount = 1;
  std::int32_t meterWindowLength = 0;  // W2
  std::int32_t meterWindowPoints = 0;  // P2
  std::int32_t flashPhase = 0;
  std::int32_t draining = 0;
  std::int32_t meterPointsGained = 0;
  std::int32_t mode = kHudModeClock;
  std::int32_t clockPhase = 0;
  std::int32_t clockBlink = 0;
  const GlyphFontRef* fontsA = nullptr;  // clock, counter, names
  const GlyphFontRef* fontsB = nullptr;  // row 0's score
  const GlyphFontRef* fontsC = nullptr;  // the scores of rows 1..3
  char clockText[kHudClockTextSize] = "0:00";
  char names[kHudRows][kHudNameSize] = {"", "player 1", "player 2", "player 3"};
  TextItem counterText;
  TextItem clockTextItem;
  TextItem scoreTexts[kHudRows];
  TextItem nameTexts[kHudRows];
  ImageItem clockImage;
  ImageItem meterImage;
  ImageItem flashImage;
  ImageItem counterImage;
  std::int32_t MeterLevel = 0;  // 0..9, read by the round tick
};

// The module's values: start-up state and reset in one definition.
struct HudPanelValues {
  HudPanel Hud;
};
extern HudPanelValues HudPanelModule;

namespace ui {

void InitHudPanel(std::int32_t width, std::int32_t height, const GlyphFontRef* fontsA, const GlyphFontRef* fontsB,
                  const GlyphFontRef* fontsC, std::int32_t rowCount, const char* clockText, std::int32_t w1,
                  std::int32_t p1, std::int32_t w2, std::int32_t p2);
void SetHudMode(std::int32_t mode);
void SetHudTime(const char* text, std::int32_t seconds);
void SetHudCounter(std::int32_t n);
void SetHudScore(std::int32_t score, std::int32_t gained, std::int32_t row);
// State 2 (the player has left): the name and "went out", greyed, without the
// score for a few seconds, then the row is drawn no more.
void SetHudPlayerState(std::int32_t row, std::int32_t state);
void SetHudPlayerName(std::int32_t row, const char* name);
void TriggerHudFlash();
void ClearHudFlash();
void StepHudDigit(std::int32_t delta);
std::int32_t UpdateHudPanel(std::int32_t ignored);
std::int32_t DrawHudPanel();
void FinishRoundHud(bool scoresOnly);
void RelayoutHud(bool scoresOnly);

// The identity picture a row's name is rendered into (rows 1..3), -1 for row 0.
int HudNameSlot(std::int32_t row);

void RenewHudPanel();

}  // namespace ui
