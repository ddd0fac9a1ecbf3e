// The state screens' named values: the splash, slideshow and notice state, the
// two fade pictures, and the table the screens draw the world and the panels through.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"

// The two picture buffers of the logo, the slideshow and the fades.
constexpr std::size_t kFadePicturePixels = 800 * 600;
constexpr std::size_t kFadePictureBytes = Image16::BytesFor(800, 600);
extern Image16* const FadeTargetPicture;
extern Image16* const FadeShownPicture;

constexpr std::size_t kSplashNameSize = 16;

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

}  // namespace ui
