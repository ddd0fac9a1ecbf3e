// A level loaded the way the game loads it, for the viewer, the level
// benchmarks and the load test on the real backend: the game folder's
// archives, the shared resources, LoadLevel with its hand-shakes served through
// the frame callback, and one step of the elements to place them; drawn as the
// game draws its scene.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "world/behaviour/step.h"
#include "world/drawing/scene_draw.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

namespace level_session {

inline void ServeLoad() { level::ServeLevelLoadRequests(); }

// The shell's loader callback in short: one present, whose frame callback serves the load.
inline std::int8_t PumpLoad(const char*, std::uint32_t, std::uint32_t) {
  (void)PresentFrame(0);
  return 0;
}

// The display the game opens at start-up: 640 x 480 in a window, the 1,024 x 1,024 target.
inline bool OpenView(os::Window* window) {
  if (InitDisplayDevices(window, level::RestoreLevelSurfaces) != 0) return false;
  if (OpenDisplay(1, 640, 480, 16, 1024, 1024, 0) != 0) return false;
  DisplayManager.FrameCallback = ServeLoad;
  SetIoProgressHook(PumpLoad);
  return true;
}

// The archives of the game folder (the working directory) and the shared resources.
inline bool OpenGame() {
  Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("global.pak", kPakStreamFlags);
  Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
  if (Paks.GlobalPak < 0) return false;
  LoadSharedResources();
  return true;
}

// Loads the level `stem` (its archive "<stem>.PAK") as level `number` and places
// its elements with one step of the behaviours.
inline void Load(const char* stem, std::int32_t number) {
  play::SetCurrentLevel(number);
  DisplayManager.FrameCallback = ServeLoad;
  level::LoadLevel(stem);
  behaviour::UpdateAllElements();
}

// The layers of which nothing shows in the first view, each with why: the camera starts at the script's scroll
// start, and a BOTTOM layer hangs from the bottom of its own world, which is taller the faster the layer scrolls.
inline std::vector<std::string> LayersOutOfFirstView() {
  std::vector<std::string> out;
  const std::int32_t w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
  for (std::int32_t i = 0; i < std::clamp(Layers.LayerCount, 0, kLayerCount); ++i) {
    const Layer& l = LayerTable[i];
    const std::int32_t lx = static_cast<std::int32_t>(l.ScrollX / 10.0f + 0.5f),
                       ly = static_cast<std::int32_t>(l.ScrollY / 10.0f + 0.5f);
    bool shown = false;
    for (int r = 0; r < std::clamp(l.TileRows, 0, kLayerTileGrid) && !shown; ++r)
      for (int c = 0; c < std::clamp(l.TileColumns, 0, kLayerTileGrid) && !shown; ++c) {
        const LayerTile& t = l.Tiles[r][c];
        if (t.empty || t.width <= 0 || t.height <= 0) continue;
        const std::int32_t x = t.x + 256 * c + l.OffsetX, y = t.y + 256 * r + l.OffsetY;
        shown = x < lx + w && x + t.width > lx && y < ly + h && y + t.height > ly;
      }
    if (shown) continue;
    char text[kLayerNameSize + 200];
    std::snprintf(text, sizeof text,
                  "%s shows nothing in the first view: the view starts at row %d of the layer's world, %d rows tall, "
                  "and the picture's rows are %d to %d (the start scroll of [LAYERS] moves the view)",
                  Layers.LayerPictureNames[i], ly, l.WorldHeight / 10, l.OffsetY, l.OffsetY + l.PictureHeight - 1);
    out.push_back(text);
  }
  return out;
}

// The sprite objects of the level's active elements that the last step placed in view.
inline std::vector<SpriteObject*> PlacedSprites() {
  std::vector<SpriteObject*> placed;
  for (std::int32_t i = 0; i < std::clamp(Elements.ElementCount, 0, kElementCount); ++i) {
    const Element& e = ElementTable[i];
    if (e.ActorDefIndex < 0 || !e.Active || e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount)
      continue;
    SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
    if (o && o->visible) placed.push_back(o);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const SpriteObject* a, const SpriteObject* b) { return a->depth > b->depth; });
  return placed;
}

// Pool surfaces are blitted into the unlocked target; software-mode sprites
// write into it locked.
inline void DrawPlacedSprites(const std::vector<SpriteObject*>& placed) {
  const bool lock = SpriteObjectSettings.SoftwareSpriteMode && LockDrawTarget() == 0;
  for (SpriteObject* o : placed) o->DrawSpriteObject();
  if (lock) (void)UnlockDrawTarget();
}

// The level's first look, drawn into the unlocked draw target by the game's own
// scene drawing (layers at their scroll positions, tiles a cell apart, the
// elements between them), so the viewer cannot show what the game would not.
inline void DrawLevel() {
  if (LockDrawTarget() != 0) return;
  drawing::DrawGameScene();
  (void)UnlockDrawTarget();
}

}  // namespace level_session
