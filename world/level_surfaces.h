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

extern std::int32_t NextSurfaceSlot;  // the next slot handed out; 0 after the unload
extern SpriteSurfaceRecord SpriteSurfaceTable[kSurfacePoolSize];
extern std::int32_t SpriteSurfaceCount;
extern std::int32_t LevelSurfaceCount;   // slots the level holds, sprites and tiles
extern std::uint32_t LevelSurfaceBytes;  // pixel bytes of the sprite surfaces

// Set by the shot module: empties the scenery decals after a build. May be null.
extern void (*ClearDecalsHook)();

// Unless layersOnly: re-creates and refills the sprite surfaces. With layersOnly
// or once LevelReady is set: cuts every layer picture into its tile surfaces.
void BuildLevelSurfaces(std::uint8_t layersOnly);
void RebuildLevelSurfaces();

// Releases the level's slots (the unload's share).
void ReleaseLevelSurfaces();
// Calls ReleaseSurface on all 1,536 pool surfaces.
void ResetSurfaceSlots();
// Everything back to the start-up state (tests).
void ResetLevelSurfaces();
