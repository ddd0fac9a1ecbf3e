// The screen of every game state: the start logo, the main-menu scene, the round's
// heads-up texts and cursor, the round notice, the loading backdrop, the overlay
// backdrop, the fade-out, the exit slideshow and the exit film.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"

// The two picture buffers of the logo, the slideshow and the fades.
constexpr std::size_t kFadePicturePixels = 800 * 600;
extern Image16* const FadeTargetPicture;
extern Image16* const FadeShownPicture;

constexpr std::uint16_t kLogoBorderColour = 0x280F;  // around the first logo at 800 x 600
constexpr std::uint64_t kLogoHoldTicks = 120;
constexpr std::uint64_t kSlideHoldTicks = 1800;
constexpr std::uint64_t kNoticeSteps = 180;
constexpr std::uint32_t kNetCloseLimitMs = 12000;
constexpr std::size_t kSplashNameSize = 16;
// The one-line notice under the main menu; index 10 shows the glyph 0x1D. In capitals: the glyph set's
// lower-case "x" is its own small letter.
constexpr const char* kMenuNoticeText = "TRANDOLUX  NIVORA EDITION  V.2.00 DEMO";

// SplashPhase values.
enum : std::int32_t { kSplashLoad = 0, kSplashFadeIn = 1, kSplashHold = 2, kSplashFadeOut = 3 };

struct StateScreenState {
  std::int32_t SplashPhase = kSplashLoad;
  std::int32_t SplashFadeStep = 0;
  std::uint16_t SplashIndex = 0;
  std::uint64_t HoldDeadline = 0;
  std::uint64_t HoldStart = 0;
  std::uint64_t LastSplashTick = 0;  // LogicTick at the previous logo or slideshow frame
  char SlideNames[2][kSplashNameSize] = {"", ""};
  std::int16_t SlideshowLastIndex = 1;
  std::uint8_t QuitAfterSlideshow = 0;
  std::uint64_t NoticeDeadline = 0;
  std::int32_t FilmPhase = 0;
  std::uint8_t NetCloseRunning = 0;   // the fade-out closes the network session first
  std::int32_t MessageScrollPos = 0;  // the play layer's whole position at the last frame
  std::int32_t MessageShift = 0;      // its change, kept for the projectile launcher
  std::int32_t LoadPercentShown = -1;
};
extern StateScreenState Screens;

namespace ui {

void RenewStateScreens();

}  // namespace ui

// What the screens draw of the world and of the panels. Entries left null draw
// nothing (and answer 0), so each is installed with the module that has it.
struct ScreenHooks {
  void (*drawGameScene)();     // the living level, in full
  void (*drawReducedScene)();  // the menu level while FRANK poses
  bool (*menuFrankPose)();
  float (*playLayerScroll)();  // the play layer's scroll value
  std::int32_t (*updateInfoPanel)(std::uint32_t command);
  void (*drawInfoPanel)(std::int32_t shift);
  void (*drawStatsPanel)();
  bool (*nameEntryWantsCursor)();
  void (*drawHudPanel)();
  void (*drawWeaponBoard)();
  void (*drawHighScoreBoard)();
  bool (*loadingScreenActive)();
  void (*setLoadingPercent)(std::int32_t percent);
  void (*drawLoadingScreen)();
  void (*drawCursorSprites)();
  void (*drawCrossHair)();                      // the sight and its mask, by the weapon
  bool (*netCloseStep)(std::uint32_t limitMs);  // true once the session is closed
};

namespace ui {

void SetScreenHooks(const ScreenHooks& links);
const ScreenHooks& GetScreenHooks();

// words of `value`.
void FillWords(std::uint16_t* buffer, std::uint16_t value, std::size_t count);
// Every 0 of width x ScreenHeight pixels of the picture becomes 1.
void FixColourKeyZero(Image16* picture, std::int32_t width);

// RenderFrame's dispatch on GameState, with the draw target locked.
void DrawStateScreen();
void DrawLoadingState();

void UpdateStartLogo();
void DrawMainMenuScene();
void DrawRoundScreen();
void DrawHudTexts();
void DrawCursorSprites();
void OpenRoundNotice();
void UpdateRoundNotice();
void DrawOverlayState();
void DrawOverlayScreen();
void DrawMenuMessages();
void UpdateFadeOut();
void StartExitSlideshow();
void UpdateExitSlideshow();
void UpdateExitFilm();
// The close request that ends the program after the film.
void PostCloseRequest();
// The tick driver applies no events in the boss screen: each frame there merges,
// applies and sends them, so a peer's pause or round end is not held back.
void ExchangeBossScreenEvents();
// One step of closing the game session after a network round (the fade-out's
// netCloseStep); true once it is closed.
bool CloseGameSessionStep(std::uint32_t limitMs);

}  // namespace ui
