// Sprite objects: one drawable on the play field, placed from a world position,
// depth and hotspot with the parallax of its depth, clipped to the view, its frame
// prepared into a pool surface or its own buffer, and drawn into the DrawTarget.
// Also the depth projections that give the world range a depth can show.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"

constexpr int kSpriteObjectCount = 800;
// Entries 2..21 are the scenery decals; they survive level changes.
constexpr int kFirstDecalSpriteObject = 2;
constexpr int kDecalSpriteObjectCount = 20;
// What placement reads of the world: the camera (world units), the scroll range
// plus the view (WorldScrollWidth/Height) and the per-slot hotspots and CUTFRAMES
// offsets of the sprite slots. graphics/ cannot see the world's globals, so the
// world points these at its own (SetSpriteWorldView); until then they read 0.
struct SpriteWorldView {
  const std::int32_t* cameraX;
  const std::int32_t* cameraY;
  const std::int32_t* worldScrollWidth;
  const std::int32_t* worldScrollHeight;
  const std::int16_t* slotHotspotX;  // slotCount entries each
  const std::int16_t* slotHotspotY;
  const std::int16_t* slotCutOffsetX;
  const std::int16_t* slotCutOffsetY;
  std::int32_t slotCount;
};
void SetSpriteWorldView(const SpriteWorldView& view);  // a null field reads 0
std::int32_t SpriteCameraX();
std::int32_t SpriteCameraY();
std::int32_t SpriteWorldScrollWidth();
std::int32_t SpriteWorldScrollHeight();

// The module's named values: start-up state and reset in one definition.
struct SpriteObjectValues {
  std::int32_t ScreenWidth = 640, ScreenHeight = 480;  // the game view, 640 x 480 or 800 x 600; start-up sets it
  // While set, frames go into the objects' own buffers and are drawn by the software
  // kernels straight into the locked DrawTarget.
  std::uint8_t SoftwareSpriteMode = 0;
  std::uint8_t ShadowsEnabled = 1;  // the shadow pass runs only while set
};
extern SpriteObjectValues SpriteObjectSettings;

class SpriteObject {
 public:
  explicit SpriteObject(std::int32_t mirrorArg);
  ~SpriteObject();  // frees the own buffer, nothing else
  SpriteObject(const SpriteObject&) = delete;
  SpriteObject& operator=(const SpriteObject&) = delete;

  void SetHotspot(std::int32_t x, std::int32_t y);
  void SetShadowColour(std::uint16_t colour, std::uint16_t alphaArg);
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

  // Places the object for the next draw and prepares a changed frame when the
  // object is visible. frame is a sprite file (or, animation-backed, a frame
  // animation) of frameLen bytes; slot is the sprite slot of its hotspot and cut
  // offsets, -1 for the own hotspot. mirrored only mirrors the hotspot. True when x
  // lies inside the range the camera can show (always true without parallax).
  bool PlaceSpriteObject(std::int32_t x, std::int32_t y, std::int32_t depthArg, const std::uint8_t* frameArg,
                         std::size_t frameLenArg, std::int32_t slot, bool mirrored);
  // Prepares the frame into the pool surface, the own buffer or (when given) the
  // target Image16 of targetBytes. A frame that does not fit is skipped.
  void SetFrame(const std::uint8_t* frameArg, std::size_t frameLenArg, Image16* target, std::size_t targetBytes);
  void DrawSpriteObject();

  // Gives the object an own Image16 buffer of `bytes` (the object frees it).
  bool AllocOwnBuffer(std::size_t bytes);
  void FreeOwnBuffer();

  // Placement and clipping (valid after the first placement).
  std::int32_t bounds[4] = {0, 0, 2560, 720};
  float depthFactor = 0.0f;
  std::int32_t destX = 0, destY = 0;
  std::int32_t srcX = 0, srcY = 0;
  std::int32_t visibleWidth = 0, visibleHeight = 0;
  std::uint8_t visible = 0;
  std::int32_t hotspotX = 0, hotspotY = 0;
  const std::uint8_t* frame = nullptr;  // current frame (sprite file or frame animation)
  std::size_t frameLen = 0;
  std::uint16_t shadowColour = 0;  // also the colour of the tint-by-mask blend
  std::uint16_t shadowAlpha = 0;   // 0..31
  std::int32_t alpha = 31;         // blend alpha, and the tint amount of tinted frames
  std::uint8_t tinted = 0;         // "translucent flag": drawn by the tint or blend path
  std::uint8_t darkened = 0;       // palettised frames drawn with a darkened palette
  std::int32_t blendMode = 0;      // tinted: 1 tint the background through the frame, else blend
  std::int32_t mirror = 0;         // the picture is mirrored left to right
  std::uint8_t shadow = 1;
  std::int32_t ownHotspotX = 0, ownHotspotY = 0;
  std::uint8_t animBacked = 0;              // the owner decodes a frame animation into the surface
  const std::uint8_t* lastFrame = nullptr;  // "decoded-picture cache"; null forces a new decode
  // Software mode: the Image16 the object draws from ("own pixel buffer"). It is
  // either ownedBuffer or, for a type-0 frame, the image inside the frame itself;
  // the allocation is kept apart so that only it is ever freed.
  Image16* buffer = nullptr;
  std::size_t bufferBytes = 0;
  Image16* ownedBuffer = nullptr;
  std::size_t ownedBytes = 0;
  std::int32_t frameWidth = 0, frameHeight = 0;  // scaled size for scaled objects
  std::uint8_t ownsBuffer = 0;
  std::int32_t poolSlot = -1;     // SurfacePool slot, -1 none
  std::int32_t surfacePitch = 0;  // "picture width": pixels per row of that surface
  std::int32_t surfaceHeight = 0;
  std::int32_t mirrorOffset = 0;   // surface pitch - frame width of a mirrored palettised frame
  std::int32_t preparedWidth = 0;  // natural size of the frame last prepared (hit testing)
  std::int32_t preparedHeight = 0;
  std::int32_t screenX = 10000, screenY = 0;  // unclipped top-left in view coordinates
  std::int32_t depth = 0;
  std::uint8_t parallax = 1;
  std::uint8_t scaled = 0;
  float scale = 1.0f;
  std::uint8_t shadowStale = 0;  // the picture holds a shadow pass's background pixels

 private:
  void ShadowPass(int dx, int dy);
};

extern SpriteObject* SpriteObjectTable[kSpriteObjectCount];

// With bit 0 of flags deletes the object (its own buffer too); else frees only the buffer.
void DeleteSpriteObject(SpriteObject* object, std::uint32_t flags);

// Near-white pixels stay; others lose 10/20/10 per channel, never turning into 0.
void DarkenRow565(std::int32_t count, std::uint16_t* pixels);
// count palette entries blended toward colour by (32 - amount) / 2.
void TintPalette(std::uint16_t colour, std::uint16_t amount, std::uint16_t count, std::uint16_t* palette);

// The world bounds at which something c pixels beside the view's centre can appear
// at that depth over the whole scroll range. Depths of 100 and more are projected
// as 99, where the factor would be 0.
std::int32_t ProjectByDepthXMin(std::int32_t c, std::int32_t depth);
std::int32_t ProjectByDepthXMax(std::int32_t c, std::int32_t depth);
std::int32_t ProjectByDepthYMin(std::int32_t c, std::int32_t depth);
std::int32_t ProjectByDepthYMax(std::int32_t c, std::int32_t depth);

// Frees the scratch images and sets the switches back (tests, shutdown). The
// table is left alone: its objects belong to their owners.
void RenewSpriteObjectState();
