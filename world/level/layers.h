// The scenery layers of a level: the Layer record, the [LAYERS] reader, the world size it fixes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/level/load_state.h"  // LevelPakName, which the reader reads

constexpr int kLayerCount = 30;  // LayerTable's room
constexpr std::size_t kLayerNameSize = 32;
constexpr int kLayerTileGrid = 30;  // tiles a layer picture is cut into, per axis
constexpr int kLayerCell = 256;     // pixels a tile's cell spans, per axis

// Layer kinds of CollisionKind.
constexpr std::int32_t kLayerNoCollision = 0;  // NO_COLLISION, CLOUD, SKY
constexpr std::int32_t kLayerToShoot = 1;      // TO_SHOOT_L, TO_SHOOT_R
constexpr std::int32_t kLayerSolid = 2;        // any other word

constexpr std::int32_t kLayerOffsetTop = 0;
constexpr std::int32_t kLayerOffsetBottom = -1;  // replaced by the level load once the picture height is known

// One tile of a layer picture, filled by the surface builder.
struct LayerTile {
  std::int32_t x, y;
  std::int32_t width, height;
  std::int32_t poolSlot;
  std::int32_t pitch;
  std::uint8_t empty;
};

// Picture kinds whose whole image is the layer's shadow mask, row form and column form.
constexpr std::int32_t kLayerMaskRows = 0x10;
constexpr std::int32_t kLayerMaskColumns = 0x11;

// The behaviour side calls ShotState "state 0/1/2" and HitValue the fall speed.
struct Layer {
  float ScrollX, ScrollY;
  std::int32_t Depth;  // 100 - DivX * 10 / 16; 0 for layers not read
  std::int32_t DivX, DivY;
  std::int32_t WorldWidth, WorldHeight;  // tenths of a pixel
  std::int32_t PictureHeight, PictureWidth;
  std::int32_t OffsetX;
  std::int32_t OffsetY;  // kLayerOffsetTop, kLayerOffsetBottom or pixels
  std::int32_t PictureKind;
  std::int32_t CollisionKind;
  std::int32_t ShotState;  // 0 intact; 2 shot away
  std::int32_t Push;       // +30 TO_SHOOT_L, -30 TO_SHOOT_R
  std::int32_t HitValue;
  std::int32_t Cloud;
  std::int32_t CloudSkyValue;
  std::int32_t WorldHeight480;
  std::int32_t AnchorShift;
  std::int32_t Sky;
  std::int32_t TileColumns, TileRows;
  std::int32_t HitSound;  // sound id, -1 none
  LayerTile Tiles[kLayerTileGrid][kLayerTileGrid];
  std::uint8_t WaterMaskOwned, MetalMaskOwned;
  std::uint8_t* WaterMask;  // HitMask bytes as loaded, null none
  std::uint8_t* MetalMask;
  std::uint32_t WaterMaskBytes, MetalMaskBytes;  // the loaded sizes, for readers that bound their reads
  std::uint8_t ShootSing;
  std::uint32_t WholeImageOffset;  // of the picture's whole-image data (kinds 16 and 17), 0 none
};

// The module's named values: start-up state and reset in one definition.
struct LayerValues {
  Layer LayerTable[kLayerCount]{};
  std::int32_t LayerCount = 0;
  std::int32_t MainLayer = 0;
  char LayerPictureNames[kLayerCount][kLayerNameSize]{};
  std::uint8_t* LayerPictures[kLayerCount]{};
  std::uint8_t LayerPictureOwned[kLayerCount]{};
  std::uint32_t LayerPictureBytes[kLayerCount]{};    // the buffer sizes of LayerPictures
  std::uint32_t LayerPictureMembers[kLayerCount]{};  // the members' own sizes, 0 when not loaded from one
  // The camera's scroll range plus the view size, in world units.
  std::int32_t WorldScrollWidth = 0, WorldScrollHeight = 0;
};
extern LayerValues Layers;
// The tables that the shell and the network read, under their own names.
inline Layer (&LayerTable)[kLayerCount] = Layers.LayerTable;

namespace level {

// Reads "[LAYERS]" of the script member; a missing section leaves LayerCount 0.
void LoadLayersSection(int script);
// The layer whose picture name is `name` (exact); fatal "Zla nazwa layera" (1005) when none.
std::int32_t FindLayerByName(const char* name);
// The same among the first `count` names, -1 when missing.
std::int32_t FindLayerPictureName(const char* name, std::int32_t count);
// n distinct numbers below range; 0, 1, 2, ... in a network game. n above range
// is cut to range, so the draw always ends.
void PickDistinctRandom(std::int16_t* out, std::int32_t n, std::int32_t range);

// Loads the picture of every layer from the level archive (one progress step each).
void LoadLayerPictures();
// Frees the pictures and masks of the layers and empties their names (the level unload).
void UnloadLayers();
// Everything back to the start-up state (tests).
void RenewLayers();

}  // namespace level
