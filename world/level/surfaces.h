// The level's pool surfaces: one per surface-backed sprite object, then one per
// non-empty tile of every layer picture, built after a load and rebuilt into the
// same slots after the display lost or reopened its surfaces.
#pragma once
#include <cstdint>

#include "graphics/surface_pool.h"

// Tile surfaces skip these pool slot numbers (250..259 become 260).
constexpr std::int32_t kSkippedSlotFirst = 250;
constexpr std::int32_t kSkippedSlotLast = 259;
constexpr int kTooManySurfacesCode = -12;  // "Too many surfaces" / "Error"
// A layer picture whose head or tile table does not fit its member.
constexpr int kBadLayerPictureCode = 1072;  // the picture name / "Zly obraz warstwy"
constexpr const char* kBadLayerPictureCaption = "Zly obraz warstwy";

// One surface-backed sprite object, by its pool slot.
struct SpriteSurfaceRecord {
  std::int32_t width;  // the surface's pitch in pixels
  std::int32_t height;
  std::int32_t spriteObject;  // SpriteObjectTable index
  std::int32_t actorDef;
};

// The module's named values: start-up state and reset in one definition.
struct LevelSurfaceValues {
  std::int32_t NextSurfaceSlot = 0;  // the next slot handed out; 0 after the unload
  SpriteSurfaceRecord SpriteSurfaceTable[kSurfacePoolSize]{};
  std::int32_t SpriteSurfaceCount = 0;
  std::int32_t LevelSurfaceCount = 0;   // slots the level holds, sprites and tiles
  std::uint32_t LevelSurfaceBytes = 0;  // pixel bytes of the sprite surfaces
};
extern LevelSurfaceValues LevelSurfaces;

// Set by the shot module at start-up and by the game hooks: empties the scenery
// decals after a build. May be null. A link, not the module's state: the reset
// keeps it.

namespace level {

// Unless layersOnly: re-creates and refills the sprite surfaces. With layersOnly
// or once LevelReady is set: cuts every layer picture into its tile surfaces.
void BuildLevelSurfaces(std::uint8_t layersOnly);
void RebuildLevelSurfaces();

// Releases the level's slots (the unload's share).
void ReleaseLevelSurfaces();
// Calls ReleaseSurface on all 1,536 pool surfaces.
void ResetSurfaceSlots();
// Every pool surface released and the record rebuilt (tests).
void ResetLevelSurfaces();

}  // namespace level
