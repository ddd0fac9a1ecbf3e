// The screen of every game state: the start logo, the main-menu scene, the round's
// heads-up texts and cursor, the round notice, the loading backdrop, the overlay
// backdrop, the fade-out, the exit slideshow and the exit film.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"
#include "shell/ui/screen_state.h"

constexpr std::uint16_t kLogoBorderColour = 0x280F;  // around the first logo at 800 x 600
constexpr std::uint64_t kLogoHoldTicks = 120;
constexpr std::uint64_t kSlideHoldTicks = 1800;
constexpr std::uint64_t kNoticeSteps = 180;
constexpr std::uint32_t kNetCloseLimitMs = 12000;
// The one-line notice under the main menu; index 10 shows the glyph 0x1D. In capitals: the glyph set's
// lower-case "x" is its own small letter.
constexpr const char* kMenuNoticeText = "TRANDOLUX  NIVORA EDITION  V.2.00 DEMO";

namespace ui {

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
