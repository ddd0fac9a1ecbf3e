// What one shot hits: the elements by the last frame's drawing order, pixel-exact, and the scenery
// layers by their water and metal masks and their opaque tile pixels; the hole marks a hit leaves,
// the hit flash and the optional aim assist.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kSceneryDecalCount = 20;
constexpr int kDecalFramePixels = 5000;
constexpr std::uint64_t kHitFlashTicks = 15;
constexpr int kDecalKindHole = 0;
constexpr int kDecalKindSplash = 1;
constexpr std::uint16_t kSplashColour = 0x9CD3;

// One hole mark in a scenery layer.
struct SceneryDecal {
  std::int32_t tileX;  // the shot's column within the tile's opaque part, less 21 (hole) or 24 (splash)
  std::int32_t stage;  // raised by AgeDecals
  std::int32_t layer;
  std::int32_t layerX, layerY;  // the layer's scroll position at the shot, tenths, truncated
  std::int32_t shotX, shotY;    // the screen point of the shot
  std::int32_t burnPicture;     // 8; the scorch uses hole picture burnPicture + 1
  std::int32_t spriteSlot;      // the record's index + 2
  std::int32_t kind;            // kDecalKindHole or kDecalKindSplash
  std::int32_t tileY;           // the shot's row within the tile's opaque part, less 33 (hole) or 10 (splash)
  std::int32_t tileStride, tileHeight;
  std::uint16_t* tilePixels;  // as published by the lock at the shot; never read after it (the surface slot is)
  std::int32_t tileSurface;
  // The embedded sprite frame the visible mark is composed into: a sprite-file head, then an Image16.
  std::uint8_t frameHead[32];
  std::uint16_t frameWidth, frameHeight;
  std::uint16_t framePixels[kDecalFramePixels];
  std::uint8_t used, shotgun, burnt;
  std::uint16_t colour;
};
constexpr std::size_t kDecalFrameBytes = 32 + 4 + 2 * kDecalFramePixels;

// The module's named values: start-up state and reset in one definition.
struct ShotValues {
  SceneryDecal SceneryDecals[kSceneryDecalCount]{};

  // Per-shot flags: the driver sets DecalPending and clears FlashThisShot at each shot and pellet.
  std::uint8_t DecalPending{};
  std::uint8_t FlashThisShot{};
  std::uint8_t HitFlashActive{};
  std::uint64_t HitFlashEnd{};

  // Aim assist (off unless the shell switches it on).
  std::uint8_t AimAssistOn{};
  std::int32_t AimAssistStep = 4;  // 4
  std::int32_t AimTarget = -1;     // remembered target slot, -1 none
  std::uint8_t AimLock{};
  std::int32_t AimLastTarget = -1;  // -1 at start
  std::int32_t AimTicks{};
  std::int32_t AimPullX{};
  std::int32_t AimPullY{};
  std::int32_t AimRefX{};
  std::int32_t AimRefY{};  // where the cursor was a tick earlier
};
extern ShotValues Shots;

namespace shooting {

// The element hit at the screen point within the depth band [nearDepth, farDepth], front-most
// sprite first; -1 when none (or when water took the shot). strength is 0..1; side 0 left, 1 right.
// It tests the sprites where they are now, or where a frame kept by KeepDrawnHitView drew them
// while TestFrame has chosen that frame.
std::int32_t HitTestElements(std::int32_t x, std::int32_t y, std::int32_t nearDepth, std::int32_t farDepth,
                             std::int32_t* centreX, std::int32_t* centreY, float* strength, std::int32_t* side);
// True when the layer's water or metal mask stops the shot.
bool FireAtScenery(std::int32_t x, std::int32_t y, std::int32_t layer);
// 1 on an opaque pixel of the layer's tiles (the first of the shot may leave a hole mark), else 0.
int HitSceneryPixel(std::int32_t x, std::int32_t y, std::int32_t layer, std::int32_t forced);
void StartHitFlash();
void EndHitFlash();  // once per tick while HitFlashActive
std::int32_t FindFreeDecal();
void ClearDecals();
std::int32_t FindAimTarget(std::int32_t x, std::int32_t y, std::int32_t refX, std::int32_t refY);
void UpdateAimAssist();  // once per tick

// A picture waits a whole pacer step between its drawing and its present, and a press is
// handled a tick after it came: the elements have moved on by then. So the places of the
// sprites as each round frame drew them are kept for a few frames, for the press to be
// tested against the frame the player saw.
// KeepDrawnHitView: after a round frame's drawing. FramePresented: the frame drawn last is
// on screen now. ShownFrame: its number, for a press to remember.
void KeepDrawnHitView();
void FramePresented();
std::uint32_t ShownFrame();
// The frame the hit tests read until TestLiveFrame; one no longer kept leaves the live places.
void TestFrame(std::uint32_t frame);
void TestLiveFrame();

// Back to the start-up state (tests).
void RenewShots();

}  // namespace shooting
