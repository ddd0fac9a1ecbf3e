// A level loaded the way the game loads it, for the viewer, the level
// benchmarks and the load test on the real backend: the game folder's
// archives, the shared resources, LoadLevel with its hand-shakes served through
// the frame callback, and one step of the elements to place them; drawn as the
// game draws its scene.
#pragma once
#include <algorithm>
#include <cstdint>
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
  PlayState.CurrentLevel = number;
  DisplayManager.FrameCallback = ServeLoad;
  level::LoadLevel(stem);
  behaviour::UpdateAllElements();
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
