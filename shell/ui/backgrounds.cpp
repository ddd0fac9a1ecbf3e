// The backdrop surface: its pictures, the view capture, the snapshot kept across a
// display change and the scene fade-in.
#include "shell/ui/backgrounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/bmp_picture.h"
#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/image_formats.h"
#include "graphics/primitives.h"
#include "graphics/surface_pool.h"
#include "os/le_bytes.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/screen_state.h"
#include "sound/game_sound.h"
#include "world/level/load.h"

// BackgroundSurface holds what lies behind the screens: a picture chosen by game state and width,
// or a still copy of the view. LoadBackground or CaptureViewToBackground fills it, and
// BlitBackgroundToView copies it to the draw target. RestoreAfterDisplayChange creates the surface
// anew, so an overlay's scene comes back only if SaveScreenSnapshot copied it to plain memory
// beforehand; other states reload their picture. DrawMenuBackground passes its fade pictures
// through the same surface and so overwrites what it held.
BackgroundState Backgrounds;

namespace ui {

void RenewBackgrounds() { Backgrounds = BackgroundState{}; }

namespace {

constexpr std::size_t kMaxPictureSide = 2048;  // a menu picture larger than this is refused

// Takes the draw target's lock off for a blit and puts it back as it was.
struct DrawTargetUnlocked {
  // Read before the constructor body runs, since the unlock may clear the pointer tested here. A
  // target that was unlocked on entry stays unlocked.
  bool wasLocked = DisplayManager.DrawTargetPixels != nullptr;
  DrawTargetUnlocked() {
    if (wasLocked) (void)UnlockDrawTarget();
  }
  ~DrawTargetUnlocked() {
    if (wasLocked) (void)LockDrawTarget();
  }
};

// Copies a w x h picture into the locked surface, clipped to the screen.
void CopyClipped(const std::uint16_t* src, int w, int h, Surface& s) {
  // Only the copied extent shrinks; the source still advances by its full width w. A 1024-wide
  // picture on an 800-wide screen copies 1600 bytes a row and skips the last 224 pixels.
  const int cw = std::min(w, SpriteObjectSettings.ScreenWidth), ch = std::min(h, SpriteObjectSettings.ScreenHeight);
  for (int y = 0; y < ch; ++y) std::memcpy(s.pixels + std::size_t(y) * s.pitch, src + std::size_t(y) * w, cw * 2u);
}

void LoadBossPicture(const char* name, Surface& s) {
  static std::vector<std::uint8_t> buffer(Image16::BytesFor(800, 600));
  auto* pic = reinterpret_cast<Image16*>(buffer.data());
  if (FileExists(name) && LoadBmpPicture(name, pic, buffer.size()) == 0) {
    CopyClipped(pic->pixels, pic->width, pic->height, s);
    return;
  }
  // Without a readable picture the screen is filled with 1, not 0, because a keyed blit would
  // leave 0 transparent.
  for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
    std::fill_n(s.pixels + std::size_t(y) * s.pitch, SpriteObjectSettings.ScreenWidth, 1);
}

// The menu picture is a sprite file: a 32-byte head, then the run-length picture.
void LoadMenuPicture(const char* name, Surface& s) {
  const int size = PakFileSize(Paks.GlobalPak, name);
  if (size <= static_cast<int>(sprite_file::kHeadBytes) + 6) return;
  std::vector<std::uint8_t> member(static_cast<std::size_t>(size));
  const int got = LoadPakFile(Paks.GlobalPak, name, member.data(), 0, false, static_cast<std::uint32_t>(member.size()));
  // Tested again on the bytes really read, because the subtraction for len would wrap on a smaller
  // or negative count. Each early return leaves the surface as it was.
  if (got <= static_cast<int>(sprite_file::kHeadBytes) + 6) return;
  const std::uint8_t* pic = member.data() + sprite_file::kHeadBytes;
  const std::size_t len = static_cast<std::size_t>(got) - sprite_file::kHeadBytes;
  const std::size_t w = le::U16(pic), h = le::U16(pic + 2);
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) return;
  // Decoded at its own size and then clipped: the picture's size is the file's word.
  std::vector<std::uint16_t> pixels(w * h);
  if (DecodePicture16(pic, len, static_cast<std::uint16_t>(w), pixels.data(), pixels.size(), kDecodeNoHead) ==
      kDecodeRefused)
    return;
  CopyClipped(pixels.data(), static_cast<int>(w), static_cast<int>(h), s);
}

}  // namespace

void BackgroundFileName(std::int32_t gameState, std::int32_t screenWidth, char* out, std::size_t cap) {
  const bool boss = gameState == kStateBoss;
  const char* size = screenWidth == 640 ? "640" : "800";
  std::snprintf(out, cap, "%s%s.%s", boss ? "BOSS" : "MENUSCR", size, boss ? "PIC" : "SPR");
}

void FixZeroWords(std::uint16_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (words[i] == 0) words[i] = 1;
}

void LoadBackground() {
  Shell.SkipLoaderFrame = 1;
  char name[32];
  BackgroundFileName(Shell.GameState, SpriteObjectSettings.ScreenWidth, name, sizeof name);
  Surface& s = BackgroundSurface;
  if (s.LockSurface() == 0) {
    if (Shell.GameState == kStateBoss)
      LoadBossPicture(name, s);
    else
      LoadMenuPicture(name, s);
    // Runs after either loader, so pixels that a picture left at 0 turn into 1 and the keyed blit
    // of DrawBossScreen finds no holes.
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      FixZeroWords(s.pixels + std::size_t(y) * s.pitch, SpriteObjectSettings.ScreenWidth);
    (void)s.UnlockSurface();
  }
  Shell.SkipLoaderFrame = 0;
}

int CreateBackgroundSurface() {
  return BackgroundSurface.CreateSurface(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, true);
}

// The view sits inside a larger draw target, so the source rectangle is offset by the view origin
// while the copy starts at 0, 0. A 640-wide view at origin 192 is read from 192 to 832.
void CaptureViewToBackground() {
  DrawTargetUnlocked unlocked;
  BackgroundSurface.GrabDrawTarget(0, 0, DisplayManager.ViewOriginX, DisplayManager.ViewOriginY,
                                   DisplayManager.ViewOriginX + SpriteObjectSettings.ScreenWidth,
                                   DisplayManager.ViewOriginY + SpriteObjectSettings.ScreenHeight);
}

void BlitBackgroundToView(bool keyed) {
  DrawTargetUnlocked unlocked;
  if (keyed)
    BackgroundSurface.BltSurfaceKeyed(DisplayManager.ViewOriginX, DisplayManager.ViewOriginY, 0, 0,
                                      SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight);
  else
    BackgroundSurface.BltSurfaceOpaque(DisplayManager.ViewOriginX, DisplayManager.ViewOriginY, 0, 0,
                                       SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight);
}

void CopyBackgroundToPicture(void* picture, std::size_t capacityPixels) {
  auto* img = static_cast<Image16*>(picture);
  Surface& s = BackgroundSurface;
  // The limit counts pixels without the picture's head: 800 x 600 needs 480000. Too small a buffer
  // or a failed lock leaves the picture's old content in place.
  if (std::size_t(SpriteObjectSettings.ScreenWidth) * SpriteObjectSettings.ScreenHeight > capacityPixels) return;
  if (s.LockSurface() != 0) return;
  img->width = static_cast<std::uint16_t>(SpriteObjectSettings.ScreenWidth);
  img->height = static_cast<std::uint16_t>(SpriteObjectSettings.ScreenHeight);
  for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
    std::memcpy(img->pixels + std::size_t(y) * SpriteObjectSettings.ScreenWidth, s.pixels + std::size_t(y) * s.pitch,
                SpriteObjectSettings.ScreenWidth * 2u);
  (void)s.UnlockSurface();
}

void SaveScreenSnapshot() {
  Shell.SkipLoaderFrame = 1;
  Surface& s = BackgroundSurface;
  if (s.LockSurface() == 0) {
    ScreenSnapshotImage& snap = Backgrounds.ScreenSnapshot;
    snap.width = SpriteObjectSettings.ScreenWidth;
    snap.height = SpriteObjectSettings.ScreenHeight;
    snap.pitch = s.pitch;
    snap.words.assign(std::size_t(s.pitch) * SpriteObjectSettings.ScreenHeight, 0);
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      std::memcpy(snap.words.data() + std::size_t(y) * s.pitch, s.pixels + std::size_t(y) * s.pitch,
                  SpriteObjectSettings.ScreenWidth * 2u);
    // Set only once the copy is complete; after a failed lock an earlier snapshot stays usable.
    Backgrounds.HasSnapshot = 1;
    (void)s.UnlockSurface();
  }
  Shell.SkipLoaderFrame = 0;
}

void RestoreScreenSnapshot() {
  Shell.SkipLoaderFrame = 1;
  Surface& s = BackgroundSurface;
  // Source and target rows each step by their own pitch, because the rebuilt surface may have
  // another pitch at the same screen size.
  if (Backgrounds.HasSnapshot && s.LockSurface() == 0) {
    const ScreenSnapshotImage& snap = Backgrounds.ScreenSnapshot;
    // Another screen size: the frozen scene no longer fits, and is dropped.
    if (snap.width == SpriteObjectSettings.ScreenWidth && snap.height == SpriteObjectSettings.ScreenHeight)
      for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
        std::memcpy(s.pixels + std::size_t(y) * s.pitch, snap.words.data() + std::size_t(y) * snap.pitch,
                    SpriteObjectSettings.ScreenWidth * 2u);
    (void)s.UnlockSurface();
  }
  // One call uses the snapshot up, even if the size differed or the lock failed; another restore
  // needs a new save first.
  Backgrounds.ScreenSnapshot = ScreenSnapshotImage{};
  Backgrounds.HasSnapshot = 0;
  Shell.SkipLoaderFrame = 0;
}

// Zeroes the surface, row padding included, and leaves the saved copy and HasSnapshot alone. A
// keyed blit then shows nothing until the surface is filled again.
void ClearScreenSnapshot() {
  Surface& s = BackgroundSurface;
  if (s.LockSurface() != 0) return;
  for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
    std::fill_n(s.pixels + std::size_t(y) * s.pitch, s.pitch, 0);
  (void)s.UnlockSurface();
}

void RestoreAfterDisplayChange() {
  // The lock only probes that the display is usable again; the rebuild blits.
  if (LockDrawTarget() != 0) return;
  (void)UnlockDrawTarget();
  level::RestoreLevelSurfaces();
  if (!Startup.BackgroundSurfaceReady) return;
  (void)CreateBackgroundSurface();
  // The scene under an overlay exists in no file, so it can only come from the snapshot; other
  // states can load their picture again.
  if (Shell.GameState == kStateOverlay)
    RestoreScreenSnapshot();
  else
    LoadBackground();
}

// Each call takes one step of the countdown: at 37 the background picture is loaded, down to 33 it
// is drawn unchanged, and from 32 to 0 it fades in 33 steps. The loads hang on exact values, so a
// countdown that starts at 37 misses the first one. TimerTick holds the round clock until the
// count reaches 0.
void DrawMenuBackground() {
  std::int32_t countdown = Timer.SceneFadeInCountdown.load();
  if (countdown <= 0) return;
  Timer.SceneFadeInCountdown = --countdown;
  if (countdown == 37) {
    LoadBackground();
    CopyBackgroundToPicture(FadeTargetPicture, kFadePicturePixels);
  }
  if (countdown >= 33) {
    DrawImage16(DisplayManager.ViewOriginX, DisplayManager.ViewOriginY, FadeTargetPicture);
    return;
  }
  if (countdown == 32) {
    // The order matters: the view is captured before the picture is drawn over it, and copied out
    // before LoadBackground overwrites the same surface.
    CaptureViewToBackground();
    CopyBackgroundToPicture(FadeShownPicture, kFadePicturePixels);
    LoadBackground();
    CopyBackgroundToPicture(FadeTargetPicture, kFadePicturePixels);
    PlayLevelMusic(1);
  }
  // The two buffers swap roles here: the picture on screen moves toward the scene.
  FadeImageStep(FadeShownPicture, FadeTargetPicture);
  DrawImage16(DisplayManager.ViewOriginX, DisplayManager.ViewOriginY, FadeTargetPicture);
}

void DrawBossScreen() { BlitBackgroundToView(true); }

}  // namespace ui
