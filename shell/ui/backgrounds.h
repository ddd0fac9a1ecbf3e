// The full-screen backdrop surface: the menu and boss pictures, the still copy of
// the scene under an overlay, its snapshot across a display change, and the fade
// from the background picture into the living scene.
#pragma once
#include <cstdint>
#include <vector>

// The snapshot keeps the geometry it was taken with: a restore into a surface of
// another size or pitch would read past the copy, so it is dropped instead.
struct ScreenSnapshotImage {
  std::vector<std::uint16_t> words;
  std::int32_t width = 0, height = 0, pitch = 0;
};

struct BackgroundState {
  ScreenSnapshotImage ScreenSnapshot;
  std::uint8_t HasSnapshot = 0;
};
extern BackgroundState Backgrounds;

namespace ui {

void RenewBackgrounds();

// The picture file of the background for this state and width: "BOSS640.PIC" /
// "BOSS800.PIC" in the boss screen, "MENUSCR640.SPR" / "MENUSCR800.SPR" otherwise;
// any width but 640 takes the 800 name.
void BackgroundFileName(std::int32_t gameState, std::int32_t screenWidth, char* out, std::size_t cap);

// Fills BackgroundSurface with the background picture of the current state.
void LoadBackground();
// (Re)creates BackgroundSurface at the screen size, in video memory when allowed.
[[nodiscard]] int CreateBackgroundSurface();
// The visible view of the draw target into BackgroundSurface (unlocked around the blit).
void CaptureViewToBackground();
// BackgroundSurface to the view, keyed (colour 0 transparent) or opaque; the draw
// target's lock is given up for the blit and taken again.
void BlitBackgroundToView(bool keyed);
// BackgroundSurface into a screen-sized Image16 picture buffer of `capacity` pixels.
void CopyBackgroundToPicture(void* picture, std::size_t capacityPixels);

void SaveScreenSnapshot();
void RestoreScreenSnapshot();
void ClearScreenSnapshot();
// Every pixel of value 0 in `count` words becomes 1, so black stays opaque under key 0.
void FixZeroWords(std::uint16_t* words, std::size_t count);

// The display's surface-restore callback.
void RestoreAfterDisplayChange();
// The scene fade-in of SceneFadeInCountdown (RenderFrame, states 0 and 2).
void DrawMenuBackground();
// The boss screen: the boss picture of BackgroundSurface, keyed, over the view.
void DrawBossScreen();

}  // namespace ui
