// Sprite objects: placement with parallax, clipping, frame preparation and drawing.
#include "graphics/sprite_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "graphics/surface_pool.h"
#include "os/le_bytes.h"

// Places sprite objects in the view, turns their frames into 16-bit pixels and draws them on the
// DrawTarget. PlaceSpriteObject works out position and clipping and, for a visible object with a
// new frame pointer, calls SetFrame, which fills a pool surface, the object's own buffer or a
// caller's image. DrawSpriteObject relies on those clip fields and that picture, so placement must
// come first; it may run ShadowPass, which mixes background into the picture or darkens the target
// beneath it. Preparation and drawing share the scratch vectors in g, so one object's work
// overwrites another's.
SpriteObjectValues SpriteObjectSettings;
SpriteObject* SpriteObjectTable[kSpriteObjectCount];

namespace {

constexpr int kTargetSize = 1024;  // the DrawTarget's rows and columns
// Full red and full green with no blue in RGB565.
constexpr std::uint16_t kTintYellow = 0xFFE0;

struct State {
  // Holds pointers that are followed on each read, so camera movement shows without setting the
  // view again; what they point to must outlive its use here.
  SpriteWorldView view{};
  // Shared scratch of preparation and drawing (main thread only).
  std::vector<std::uint8_t> frameCopy;  // a palettised frame whose palette is changed for one decode
  std::vector<std::uint16_t> decoded;   // Image16: natural-size decode
  std::vector<std::uint16_t> scaledPx;  // packed: the resampled frame
  std::vector<std::uint16_t> backdrop;  // packed: the background under a tinted object
};
State g;

// An unset view pointer counts as 0, so the camera then sits at the origin.
std::int32_t Read(const std::int32_t* p) { return p ? *p : 0; }
// Only a missing table is handled here; the caller must already have checked slot against
// slotCount.
std::int32_t SlotValue(const std::int16_t* table, std::int32_t slot) { return table ? table[slot] : 0; }

// The image that follows the 32-byte head: width, height, and the bytes after the head.
struct FrameImage {
  const std::uint8_t* data = nullptr;
  std::size_t len = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t type = 0;
};

bool ImageOf(const std::uint8_t* frame, std::size_t frameLen, FrameImage* out) {
  // The head plus four bytes is the least that holds a width and a height. Nothing here compares
  // the pixel data with that size, so each user of the image has to check len.
  if (!frame || frameLen < sprite_file::kHeadBytes + 4) return false;
  out->type = frame[sprite_file::kTypeAt];
  out->data = frame + sprite_file::kHeadBytes;
  out->len = frameLen - sprite_file::kHeadBytes;
  out->width = le::U16(out->data);
  out->height = le::U16(out->data + 2);
  return true;
}

// Taking size_t keeps the product of two 16-bit sizes, up to 4294836225, out of int arithmetic.
std::size_t Units(std::size_t w, std::size_t h) { return w * h; }

// Image16 scratch of at least `bytes`, as u16 storage.
Image16* ScratchImage(std::vector<std::uint16_t>& v, std::size_t bytes) {
  // Rounds up, so 7 bytes take 4 units. The vector only grows: old pixels stay in it, and growth
  // moves the storage, which ends earlier pointers into the same vector.
  const std::size_t units = (bytes + 1) / 2;
  if (v.size() < units) v.resize(units);
  return reinterpret_cast<Image16*>(v.data());
}

std::uint16_t* ScratchPixels(std::vector<std::uint16_t>& v, std::size_t units) {
  if (v.size() < units) v.resize(units);
  return v.data();
}

// A copy of an Rle8 frame image whose palette the caller may change; null when the
// palette runs past the image.
std::uint8_t* PaletteCopy(const FrameImage& img, std::uint16_t** palette, std::uint16_t* colours) {
  // Bytes 4 and 5 give the palette's length in bytes and the palette starts at byte 6, so a length
  // of 512 means 256 colours.
  if (img.len < 6) return nullptr;
  const std::size_t p = le::U16(img.data + 4);
  if (6 + p > img.len) return nullptr;
  // The copy lives in shared scratch and lasts only until the next call.
  if (g.frameCopy.size() < img.len + 1) g.frameCopy.resize(img.len + 1);
  std::uint8_t* copy = g.frameCopy.data();
  std::memcpy(copy, img.data, img.len);
  // The copy starts a vector's allocation and the palette sits at byte 6: aligned.
  *palette = reinterpret_cast<std::uint16_t*>(copy + 6);
  *colours = std::uint16_t(p / 2);
  return copy;
}

// Locks a pool surface for one preparation or pass; the unlock comes with the end of scope.
struct SurfaceLock {
  Surface* s = nullptr;
  explicit SurfaceLock(int slot) {
    // A slot out of range or a failed lock leaves s null; users test s before touching pixels, and
    // the destructor then unlocks nothing.
    if (slot < 0 || slot >= kSurfacePoolSize) return;
    if (SurfacePool[slot].LockSurface() == 0) s = &SurfacePool[slot];
  }
  ~SurfaceLock() {
    if (s) (void)s->UnlockSurface();
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
};

// Locks the DrawTarget unless the caller holds it locked already.
struct TargetLock {
  // True only when this object took the lock, so a lock held by the caller survives the end of the
  // scope.
  bool mine = false;
  bool ok = false;
  TargetLock() {
    if (DisplayManager.DrawTargetPixels) {
      ok = true;
      return;
    }
    // A successful return is not enough by itself: the pixel pointer must be set as well.
    ok = LockDrawTarget() == 0 && DisplayManager.DrawTargetPixels;
    mine = ok;
  }
  ~TargetLock() {
    if (mine) (void)UnlockDrawTarget();
  }
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;
  int Width() const {
    // Limited by the pitch so that a row never runs into the next one. With no lock width and a
    // pitch of 800 the result is 800, not 1024.
    return std::min(DisplayManager.DrawTargetLockWidth > 0 ? DisplayManager.DrawTargetLockWidth : kTargetSize,
                    DisplayManager.DrawTargetPitch);
  }
  int Height() const {
    return DisplayManager.DrawTargetLockHeight > 0 ? DisplayManager.DrawTargetLockHeight : kTargetSize;
  }
};

// Whether the w x h rectangle at (x, y) lies inside a W x H buffer.
bool Fits(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t W, std::int64_t H) {
  // 64-bit sums cannot wrap for int arguments, and an empty or negative size fails, so callers may
  // pass clipped sizes without testing them first.
  return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= W && y + h <= H;
}

int Trunc(double v) {
  // Both tests are negated so that NaN fails the first and gives the minimum. Converting an
  // out-of-range double to int is undefined, hence the clamping; in range, 3.9 gives 3 and -3.9
  // gives -3.
  if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// The projection factor (100 - depth) / 100, kept above 0.
double DepthScale(std::int32_t depth) { return (100.0 - std::min(depth, 99)) / 100.0; }

}  // namespace

void SetSpriteWorldView(const SpriteWorldView& view) { g.view = view; }
std::int32_t SpriteCameraX() { return Read(g.view.cameraX); }
std::int32_t SpriteCameraY() { return Read(g.view.cameraY); }
std::int32_t SpriteWorldScrollWidth() { return Read(g.view.worldScrollWidth); }
std::int32_t SpriteWorldScrollHeight() { return Read(g.view.worldScrollHeight); }

SpriteObject::SpriteObject(std::int32_t mirrorArg) : mirror(mirrorArg) {}

SpriteObject::~SpriteObject() { FreeOwnBuffer(); }

// Used by the next placement, and only when its slot is outside the view's tables; the current
// screen position does not move.
void SpriteObject::SetHotspot(std::int32_t x, std::int32_t y) {
  ownHotspotX = x;
  ownHotspotY = y;
}

// The colour serves two passes: the row-form shadow, where 0 leaves the mask's colours as stored,
// and the tinted draw with blendMode 1.
void SpriteObject::SetShadowColour(std::uint16_t colour, std::uint16_t alphaArg) {
  shadowColour = colour;
  shadowAlpha = alphaArg;
}

void SpriteObject::SetBounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  bounds[0] = left;
  bounds[1] = top;
  bounds[2] = right;
  bounds[3] = bottom;
}

bool SpriteObject::AllocOwnBuffer(std::size_t bytes) {
  // The old buffer goes first, so after a failure the object has no own buffer at all.
  FreeOwnBuffer();
  // Four bytes are the width and height that precede the pixels.
  if (bytes < 4) return false;
  // u16 storage keeps the Image16 aligned.
  auto* p = new (std::nothrow) std::uint16_t[(bytes + 1) / 2]();
  if (!p) return false;
  ownedBuffer = reinterpret_cast<Image16*>(p);
  ownedBytes = bytes;
  ownsBuffer = 1;
  buffer = ownedBuffer;
  bufferBytes = ownedBytes;
  return true;
}

void SpriteObject::FreeOwnBuffer() {
  // buffer may instead point into a frame's image, which the object does not own; that pointer is
  // kept.
  if (buffer == ownedBuffer) {
    buffer = nullptr;
    bufferBytes = 0;
  }
  // Cast back to the type it was allocated as, since delete[] must match the new[]. Null is fine
  // here.
  delete[] reinterpret_cast<std::uint16_t*>(ownedBuffer);
  ownedBuffer = nullptr;
  ownedBytes = 0;
  ownsBuffer = 0;
}

void DeleteSpriteObject(SpriteObject* object, std::uint32_t flags) {
  if (!object) return;
  // Bit 0 destroys the object; without it only the own buffer goes and the object itself remains
  // valid.
  if (flags & 1)
    delete object;
  else
    object->FreeOwnBuffer();
}

// The result is not visibility: it is the horizontal range test of a parallax object, and true for
// all others. Whether anything can be drawn is left in visible.
bool SpriteObject::PlaceSpriteObject(std::int32_t x, std::int32_t y, std::int32_t depthArg,
                                     const std::uint8_t* frameArg, std::size_t frameLenArg, std::int32_t slot,
                                     bool mirrored) {
  const SpriteWorldView& v = g.view;
  // A slot inside the tables supplies hotspot and cut offset; any other value, such as -1, selects
  // the object's own hotspot and a cut offset of 0.
  const bool haveSlot = slot >= 0 && slot < v.slotCount;
  const std::int32_t hx = haveSlot ? SlotValue(v.slotHotspotX, slot) : ownHotspotX;
  const std::int32_t hy = haveSlot ? SlotValue(v.slotHotspotY, slot) : ownHotspotY;
  hotspotX = hx;
  hotspotY = hy;
  depth = depthArg;
  frame = frameArg;
  frameLen = frameLenArg;

  std::int32_t w = 0, h = 0;
  // These frames carry their size at bytes 6 and 8 of the head, so 10 bytes are needed. They are
  // never scaled or decoded here.
  if (animBacked) {
    if (frame && frameLen >= 10) {
      w = le::U16(frame + 6);
      h = le::U16(frame + 8);
    }
  } else {
    FrameImage img;
    if (ImageOf(frame, frameLen, &img)) {
      w = img.width;
      h = img.height;
      if (scaled) {
        w = Trunc(double(img.width) * scale);
        h = Trunc(double(img.height) * scale);
      }
    }
  }
  frameWidth = w;
  frameHeight = h;

  const std::int32_t cx = haveSlot ? SlotValue(v.slotCutOffsetX, slot) : 0;
  const std::int32_t cy = haveSlot ? SlotValue(v.slotCutOffsetY, slot) : 0;
  const std::int32_t halfW = SpriteObjectSettings.ScreenWidth / 2, halfH = SpriteObjectSettings.ScreenHeight / 2;
  bool inRange = true;
  std::int32_t sx, sy;
  if (parallax) {
    // Depth 0 moves at 0.7 of the camera's speed, depth 100 at 0.2 and depth -100 at 1.2.
    const double s = (100 - depth) / 200.0 + 0.2;
    depthFactor = float(s);
    const double rx = double(x - SpriteCameraX()) * s + halfW;
    // Mirroring measures the hotspot from the right edge: with w 100 and hx 30 the anchor lies 70
    // pixels from the left edge instead of 30. The cut offset changes sign for the same reason.
    sx = mirrored ? Trunc(rx - w + hx - cx) : Trunc(rx - hx + cx);
    sy = Trunc(double(y - SpriteCameraY()) * s + halfH - hy + cy);
    const double H = hx + halfW;
    // Half of what the world has beyond one screen, in whole pixels: 1600 against 640 gives 480.
    const double E = (SpriteWorldScrollWidth() - SpriteObjectSettings.ScreenWidth) / 2;
    // Depth 140 makes s zero, and the division must be skipped. With hx 20, a 640-pixel screen, s
    // 0.5 and E 480, x may run from -1200 to 1200.
    if (s != 0.0) inRange = -H / s - E - 2.0 * hx <= x && x <= H / s + E + 2.0 * hx;
  } else if (scaled && haveSlot) {
    // The cut offset shrinks with the picture while the hotspot does not. With cx 20 and scale 0.5
    // the left edge moves 10 pixels left of x - hx, or 10 right when mirrored; at scale 1 both
    // forms equal the plain placement below.
    sx = mirrored ? Trunc((x + hx - w + cx) - cx * double(scale)) : Trunc((x - hx - cx) + cx * double(scale));
    sy = Trunc((y - hy - cy) + cy * double(scale));
  } else {
    // Here x and y are already screen positions; the camera plays no part.
    sx = mirrored ? x + hx - w : x - hx;
    sy = y - hy;
  }
  screenX = sx;
  screenY = sy;

  // At least one column and one row must lie on the screen. The sums are 64-bit because Trunc can
  // return the limits of int.
  const bool nowVisible = std::int64_t(sx) + w >= 1 && std::int64_t(sy) + h >= 1 &&
                          sx < SpriteObjectSettings.ScreenWidth && sy < SpriteObjectSettings.ScreenHeight;
  if (nowVisible) {
    // An edge off the left is skipped in the source: sx -30 and w 100 on a 640-pixel screen give
    // srcX 30, destX 0 and 70 visible columns. A sprite overrunning both sides gets the full
    // screen width.
    if (sx < 0) {
      srcX = -sx;
      destX = 0;
      visibleWidth = sx + w >= SpriteObjectSettings.ScreenWidth ? SpriteObjectSettings.ScreenWidth : w + sx;
    } else {
      srcX = 0;
      destX = sx;
      visibleWidth = sx + w >= SpriteObjectSettings.ScreenWidth ? SpriteObjectSettings.ScreenWidth - sx : w;
    }
    if (sy < 0) {
      // The remaining height, even past the view's bottom; but never past the
      // DrawTarget's last row.
      srcY = -sy;
      destY = 0;
      visibleHeight = std::min(h + sy, kTargetSize - DisplayManager.ViewOriginY);
    } else {
      srcY = 0;
      destY = sy;
      // A bottom overrun only shortens the height: sy 460 and h 50 on 480 rows leave 20.
      visibleHeight = sy + h >= SpriteObjectSettings.ScreenHeight ? SpriteObjectSettings.ScreenHeight - sy : h;
    }
    visible = 1;
    // Only the pointer is compared, so a new scale, tint or mirror setting with the same frame
    // needs its own SetFrame call. lastFrame is set even if SetFrame gives up, so a refused frame
    // is not tried again at each placement.
    if (!animBacked && frame != lastFrame) {
      SetFrame(frame, frameLen, nullptr, 0);
      lastFrame = frame;
    }
  } else {
    // The clip fields keep their earlier values, so they must not be used without testing visible.
    visible = 0;
  }
  return inRange;
}

// Decodes one frame into the destination chosen below. It returns nothing: a refused frame just
// leaves early or with prepared false, so a caller who needs the outcome must inspect the picture.
void SpriteObject::SetFrame(const std::uint8_t* frameArg, std::size_t frameLenArg, Image16* target,
                            std::size_t targetBytes) {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  if (!software && poolSlot < 0 && !target) return;
  FrameImage img;
  if (!ImageOf(frameArg, frameLenArg, &img)) return;
  const std::uint16_t iw = img.width, ih = img.height;
  // Passed to the run-length decoders only; the two plain Image16 kinds are taken over unmirrored.
  const std::uint16_t mirrorBit = mirror ? kDecodeMirror : 0;
  bool prepared = false;

  // Where the frame goes: the target, the own buffer (software mode) or the pool surface.
  enum class Dest { Target, Own, Pool } dest = target ? Dest::Target : (software ? Dest::Own : Dest::Pool);
  // The one kind that needs no buffer of its own is the image used in place.
  if (dest == Dest::Own && !ownedBuffer && img.type != sprite_file::kTypeImage16) return;

  switch (img.type) {
    case sprite_file::kTypeImage16: {
      // Used in place: the object draws from the frame's own image.
      if (!software || target) return;
      if (img.len < Image16::BytesFor(iw, ih)) return;
      // buffer now points into the caller's frame, which must outlive it. The const is cast away
      // only to fit the field: ShadowPass writes only when buffer equals ownedBuffer, and
      // FreeOwnBuffer never deletes it. Clearing shadow makes DrawSpriteObject skip the shadow
      // pass.
      buffer = const_cast<Image16*>(reinterpret_cast<const Image16*>(img.data));
      bufferBytes = img.len;
      shadow = 0;
      prepared = true;
      break;
    }
    case sprite_file::kTypeImage16Copy: {
      if (img.len < Image16::BytesFor(iw, ih)) return;
      const auto* src = reinterpret_cast<const Image16*>(img.data);
      if (dest == Dest::Pool) {
        SurfaceLock lock(poolSlot);
        // The blit is refused unless the whole picture fits, because it steps rows by the
        // surface's pitch.
        if (!lock.s || !Fits(0, 0, iw, ih, lock.s->pitch, surfaceHeight)) return;
        BlitRect16(0, 0, iw, ih, iw, src->pixels, 0, 0, lock.s->pitch, lock.s->pixels, 0);
      } else {
        Image16* out = dest == Dest::Target ? target : ownedBuffer;
        const std::size_t room = dest == Dest::Target ? targetBytes : ownedBytes;
        if (room < Image16::BytesFor(iw, ih)) return;
        out->width = iw;
        out->height = ih;
        BlitRect16(0, 0, iw, ih, iw, src->pixels, 0, 0, iw, out->pixels, 0);
        if (dest == Dest::Own) buffer = ownedBuffer, bufferBytes = ownedBytes;
      }
      prepared = true;
      break;
    }
    case sprite_file::kTypeRle16: {
      if (dest == Dest::Pool) {
        SurfaceLock lock(poolSlot);
        if (!lock.s) return;
        // A negative height must become 0 before the cast, or it would turn into an enormous size.
        const std::size_t units = Units(lock.s->pitch, std::size_t(std::max(surfaceHeight, 0)));
        prepared = DecodePicture16(img.data, img.len, lock.s->pitch, lock.s->pixels, units,
                                   kDecodeNoHead | mirrorBit) != kDecodeRefused;
      } else if (dest == Dest::Own) {
        // The own buffer receives a width and height before its pixels, which DrawSpriteObject
        // reads back; a surface takes bare pixels. A Target of this kind is not decoded and stays
        // as it was.
        prepared = DecodePicture16(img.data, img.len, iw, reinterpret_cast<std::uint16_t*>(ownedBuffer), ownedBytes / 2,
                                   mirrorBit) != kDecodeRefused;
        if (prepared) buffer = ownedBuffer, bufferBytes = ownedBytes;
      }
      break;
    }
    case sprite_file::kTypeRle8: {
      const std::uint8_t* src = img.data;
      // Tinting and darkening work on a copy, so the frame itself never changes.
      const bool tint = tinted != 0;
      const bool darken = darkened != 0 && dest != Dest::Own;
      if (tint || darken) {
        std::uint16_t* pal = nullptr;
        std::uint16_t colours = 0;
        std::uint8_t* copy = PaletteCopy(img, &pal, &colours);
        if (!copy) return;
        // Tint comes before darkening, so the darkening's thresholds see the tinted colours.
        if (tint) TintPalette(kTintYellow, std::uint16_t(alpha), colours, pal);
        if (darken) DarkenRow565(colours, pal);
        src = copy;
      }
      // A Target stays at natural size. That also keeps g.decoded free of scratch use here, which
      // matters because DrawSpriteObject passes an image in g.decoded as the target.
      const bool scaleIt = scaled && dest != Dest::Target;
      const int sw = scaleIt ? Trunc(iw * double(scale)) : iw;
      const int sh = scaleIt ? Trunc(ih * double(scale)) : ih;
      if (scaleIt) {
        // The size must be positive and fit the 16-bit width and height fields.
        if (sw <= 0 || sh <= 0 || sw > 0xFFFF || sh > 0xFFFF) return;
        Image16* nat = ScratchImage(g.decoded, Image16::BytesFor(iw, ih));
        if (DecodeSprite8To16(src, img.len, iw, reinterpret_cast<std::uint16_t*>(nat), g.decoded.size(), mirrorBit) ==
            kDecodeRefused)
          return;
        int stepInt = 0;
        std::uint16_t stepFrac = 0;
        ScaleStepFor(scale, &stepInt, &stepFrac);
        if (dest == Dest::Pool) {
          // Resampling gives packed rows of sw pixels, while the surface has its own pitch, so the
          // picture goes through scratch and is then copied row by row.
          std::uint16_t* px = ScratchPixels(g.scaledPx, Units(sw, sh));
          ResampleImage16(sw, sh, stepFrac, stepInt, nat, px);
          SurfaceLock lock(poolSlot);
          if (!lock.s || !Fits(0, 0, sw, sh, lock.s->pitch, surfaceHeight)) return;
          BlitRect16(0, 0, sw, sh, sw, px, 0, 0, lock.s->pitch, lock.s->pixels, 0);
          // The distance between the picture's right edge and the pitch's end, needed by
          // ShadowPass: pitch 256 and width 100 give 156.
          if (mirror) mirrorOffset = lock.s->pitch - sw;
        } else {
          if (ownedBytes < Image16::BytesFor(sw, sh)) return;
          ownedBuffer->width = std::uint16_t(sw);
          ownedBuffer->height = std::uint16_t(sh);
          ResampleImage16(sw, sh, stepFrac, stepInt, nat, ownedBuffer->pixels);
          buffer = ownedBuffer, bufferBytes = ownedBytes;
        }
        prepared = true;
      } else if (dest == Dest::Pool) {
        SurfaceLock lock(poolSlot);
        if (!lock.s) return;
        const std::size_t units = Units(lock.s->pitch, std::size_t(std::max(surfaceHeight, 0)));
        prepared = DecodeSprite8To16(src, img.len, lock.s->pitch, lock.s->pixels, units, kDecodeNoHead | mirrorBit) !=
                   kDecodeRefused;
        if (prepared && mirror) mirrorOffset = lock.s->pitch - iw;
      } else {
        Image16* out = dest == Dest::Target ? target : ownedBuffer;
        const std::size_t room = dest == Dest::Target ? targetBytes : ownedBytes;
        prepared = DecodeSprite8To16(src, img.len, iw, reinterpret_cast<std::uint16_t*>(out), room / 2, mirrorBit) !=
                   kDecodeRefused;
        if (prepared && dest == Dest::Own) buffer = ownedBuffer, bufferBytes = ownedBytes;
      }
      break;
    }
    default: return;
  }
  if (prepared) {
    // The natural size is recorded, even when the stored picture is scaled.
    preparedWidth = iw;
    preparedHeight = ih;
    // A fresh decode has overwritten any shaded background in the picture. A decode to a Target
    // leaves the picture alone, so the mark must stay.
    if (dest != Dest::Target) shadowStale = 0;
  }
}

void SpriteObject::DrawSpriteObject() {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  if (!visible || (!software && poolSlot < 0)) return;
  // Placement works in view coordinates; the view's origin turns them into DrawTarget coordinates.
  const int dx = destX + DisplayManager.ViewOriginX, dy = destY + DisplayManager.ViewOriginY;

  // Tinted objects are mixed in a frame-sized copy of the background, which is then written back;
  // this path uses a pool slot as its condition but never draws from the surface.
  if (tinted && !animBacked) {
    if (software || poolSlot < 0) return;
    FrameImage img;
    if (!ImageOf(frame, frameLen, &img)) return;
    TargetLock target;
    if (!target.ok) return;
    const int fw = img.width, fh = img.height;
    const int w = std::min(visibleWidth, fw - srcX), h = std::min(visibleHeight, fh - srcY);
    if (w <= 0 || h <= 0 || !Fits(dx, dy, w, h, target.Width(), target.Height())) return;
    std::uint16_t* back = ScratchPixels(g.backdrop, Units(fw, fh));
    std::fill(back, back + Units(fw, fh), std::uint16_t(0));
    // The background lands at (srcX, srcY), the place of the visible part within the frame, so
    // that frame and background pixels line up one to one. The rest stays 0.
    BlitRect16(dx, dy, w, h, DisplayManager.DrawTargetPitch, DisplayManager.DrawTargetPixels, srcX, srcY, fw, back, 0);
    if (blendMode == 1) {
      // The frame's image is the mask (an Image8 frame).
      TintByMask(shadowColour, reinterpret_cast<const Image8*>(img.data), img.len, back, Units(fw, fh));
    } else {
      Image16* dec = ScratchImage(g.decoded, Image16::BytesFor(fw, fh));
      // A zero size marks the image as not decoded, since SetFrame reports nothing; the comparison
      // after the call then ends the draw.
      dec->width = 0;
      dec->height = 0;
      SetFrame(frame, frameLen, dec, g.decoded.size() * 2);
      if (dec->width != fw || dec->height != fh) return;
      BlendImage16(std::uint16_t(alpha), dec, Image16::BytesFor(fw, fh), back, Units(fw, fh));
    }
    // A plain copy is right here: pixels the sprite does not cover still hold the background just
    // read.
    BlitRect16(srcX, srcY, w, h, fw, back, dx, dy, DisplayManager.DrawTargetPitch, DisplayManager.DrawTargetPixels, 0);
    return;
  }

  // The shadow must come before the sprite: the row form writes into the picture about to be
  // drawn, and the column form darkens the target that the sprite then covers.
  if (!animBacked && shadow && SpriteObjectSettings.ShadowsEnabled) ShadowPass(dx, dy);

  if (!software) {
    // Right and bottom are exclusive edges, cut to the surface because the frame may be larger
    // than it.
    const int right = std::min(srcX + visibleWidth, surfacePitch);
    const int bottom = std::min(srcY + visibleHeight, surfaceHeight);
    if (right <= srcX || bottom <= srcY) return;
    SurfacePool[poolSlot].BltSurfaceKeyed(dx, dy, srcX, srcY, right, bottom);
    return;
  }
  // This path takes no lock itself: the caller must hold the DrawTarget locked, otherwise nothing
  // is drawn.
  if (!buffer || bufferBytes < 4 || !DisplayManager.DrawTargetPixels) return;
  const int bw = buffer->width, bh = buffer->height;
  // The size comes from the picture's own head, possibly inside frame data, so it is checked
  // against the byte count before any pixel is read.
  if (bufferBytes < Image16::BytesFor(bw, bh)) return;
  const int w = std::min(visibleWidth, bw - srcX), h = std::min(visibleHeight, bh - srcY);
  const int tw = std::min(DisplayManager.DrawTargetLockWidth > 0 ? DisplayManager.DrawTargetLockWidth : kTargetSize,
                          DisplayManager.DrawTargetPitch);
  const int th = DisplayManager.DrawTargetLockHeight > 0 ? DisplayManager.DrawTargetLockHeight : kTargetSize;
  if (!Fits(dx, dy, w, h, tw, th)) return;
  BlitRect16Keyed(srcX, srcY, w, h, bw, buffer->pixels, dx, dy, DisplayManager.DrawTargetPitch,
                  DisplayManager.DrawTargetPixels, 0);
}

void SpriteObject::ShadowPass(int dx, int dy) {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  if (!frame || frameLen < sprite_file::kHeadBytes) return;
  // The mask's offset counts from the start of the frame, and 0 means there is none.
  const std::size_t maskAt = le::U16(frame + sprite_file::kMaskOffsetAt);
  const std::uint8_t kind = frame[sprite_file::kMaskKindAt];
  if (maskAt == 0 || maskAt >= frameLen) return;
  const std::uint8_t* mask = frame + maskAt;
  const std::size_t maskLen = frameLen - maskAt;
  // The corner of the whole picture, clipped part included: a sprite at -30 with view origin 64
  // has dx 64 and srcX 30, so its corner is 34.
  int cornerX = dx - srcX;
  const int cornerY = dy - srcY;
  // The mirrored mask counts columns from the pitch's end, so the background origin moves left by
  // the same amount as the picture pointer below.
  if (!software && mirror) cornerX -= mirrorOffset;
  const bool inside =
      cornerX > 0 && cornerY > 0 && cornerX + frameWidth < kTargetSize && cornerY + frameHeight < kTargetSize;
  if (!inside || (!software && mirror && kind == sprite_file::kMaskColumns)) {
    // A skipped pass must not leave the last pass's background pixels on show.
    if (shadowStale) {
      // Decoding again restores the sprite's own pixels. The mark is cleared even if SetFrame
      // refuses, so the attempt is not repeated at every draw.
      SetFrame(frame, frameLen, nullptr, 0);
      shadowStale = 0;
    }
    return;
  }
  TargetLock target;
  if (!target.ok) return;
  const int tw = DisplayManager.DrawTargetPitch, th = target.Height();
  if (kind == sprite_file::kMaskColumns) {
    // The column form darkens the DrawTarget under the sprite itself.
    DrawShadowMaskInPlace(0, 0, frameWidth, frameHeight, mask, maskLen, cornerX, cornerY, tw, th,
                          DisplayManager.DrawTargetPixels, tw, th, DisplayManager.DrawTargetPixels, 0);
    return;
  }
  // The row form writes the background it shades into the sprite's own picture.
  if (software) {
    if (!buffer || buffer != ownedBuffer) return;  // never into a frame's own image
    const int bw = buffer->width, bh = buffer->height;
    if (ownedBytes < Image16::BytesFor(bw, bh)) return;
    DrawShadowMask(std::uint16_t(mirror ? 1 : 0), mask, maskLen, cornerX, cornerY, tw, th,
                   DisplayManager.DrawTargetPixels, bw, bw, bh, buffer->pixels, shadowColour, shadowAlpha, 0);
  } else {
    SurfaceLock lock(poolSlot);
    if (!lock.s) return;
    const int pitch = lock.s->pitch;
    const int off = mirror ? mirrorOffset : 0;
    // Mirrored, the kernel counts columns from the pitch's right end: the picture
    // must lie wholly inside the surface once moved by the offset.
    if (off < 0 || frameWidth + off > pitch || surfaceHeight <= 0) return;
    // With pitch 256, width 100 and offset 156, mask column 0 maps to 255 and, after the pointer
    // moves back 156, to picture column 99, the mirrored right edge.
    DrawShadowMask(std::uint16_t(mirror ? 1 : 0), mask, maskLen, cornerX, cornerY, tw, th,
                   DisplayManager.DrawTargetPixels, pitch, frameWidth, surfaceHeight, lock.s->pixels - off,
                   shadowColour, shadowAlpha, 0);
  }
  // Only the row form gets here; it leaves background pixels in the picture that are right for
  // this position alone.
  shadowStale = 1;
}

// Takes 10 from red and blue and 20 from green, stopping at 0. Zero and near-white pixels stay,
// and a result of 0 becomes 1 because 0 is the transparent key. For example 0x8410, channels 16,
// 32 and 16, becomes 6, 12 and 6, or 0x3186.
void DarkenRow565(std::int32_t count, std::uint16_t* pixels) {
  if (!pixels) return;
  std::int32_t i = 0;
#if defined(__SSE2__)
  // Eight colours a step in 16-bit lanes: every channel is below 64, so signed
  // compares and saturating subtractions give the colour-by-colour result.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  // Full groups of eight only; a count of 20 leaves 4 for the loop below, and a negative count
  // runs neither loop.
  for (; count - i >= 8; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i r = _mm_srli_epi16(p, 11), gr = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F)),
                  b = _mm_and_si128(p, _mm_set1_epi16(0x1F));
    const __m128i bright =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(r, _mm_set1_epi16(24)), _mm_cmpgt_epi16(gr, _mm_set1_epi16(55))),
                      _mm_cmpgt_epi16(b, _mm_set1_epi16(24)));
    const __m128i keep = _mm_or_si128(bright, _mm_cmpeq_epi16(p, zero));
    __m128i q = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_subs_epu16(r, _mm_set1_epi16(10)), 11),
                                          _mm_slli_epi16(_mm_subs_epu16(gr, _mm_set1_epi16(20)), 5)),
                             _mm_subs_epu16(b, _mm_set1_epi16(10)));
    // The comparison sets every bit of a zero lane, and masking with one turns that into the value
    // 1.
    q = _mm_or_si128(q, _mm_and_si128(_mm_cmpeq_epi16(q, zero), one));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                     _mm_or_si128(_mm_and_si128(keep, p), _mm_andnot_si128(keep, q)));
  }
#endif
  // Handles the remainder, or the whole row without SSE2, and must keep the same thresholds as the
  // vector loop: above 24 there is 25 or more here.
  for (; i < count; ++i) {
    const unsigned p = pixels[i];
    const unsigned r = p >> 11, gr = (p >> 5) & 0x3F, b = p & 0x1F;
    const bool keep = p == 0 || (r >= 25 && gr > 55 && b >= 25);
    const unsigned q = (r > 10 ? r - 10 : 0) << 11 | (gr > 20 ? gr - 20 : 0) << 5 | (b > 10 ? b - 10 : 0);
    pixels[i] = std::uint16_t(keep ? p : (q ? q : 1));
  }
}

void TintPalette(std::uint16_t colour, std::uint16_t amount, std::uint16_t count, std::uint16_t* palette) {
  if (!palette || count == 0) return;
  // The amount works in reverse and at half strength: 0 gives 16, 12 gives 10 and 32 gives 0.
  // Larger amounts go negative and are clamped to 0.
  const int strength = (32 - int(amount)) / 2;
  // The palette is treated as an image one row high, so its zero entries keep their value.
  TintImage16(colour, std::uint16_t(std::clamp(strength, 0, 32)), count, 1, count, palette);
}

// Widens the half screen plus margin c by the depth's scale, then adds half the world's extra
// width. With c 20, a 640-pixel screen, depth 50 and a 1600-pixel world the result is -340 / 0.5 -
// 480 = -1160. DepthScale stops at depth 99, so the divisor never reaches 0.
std::int32_t ProjectByDepthXMin(std::int32_t c, std::int32_t depth) {
  return Trunc(-(c + SpriteObjectSettings.ScreenWidth / 2) / DepthScale(depth) -
               (SpriteWorldScrollWidth() - SpriteObjectSettings.ScreenWidth) / 2);
}
// The mirror image of the minimum: the same numbers give 1160.
std::int32_t ProjectByDepthXMax(std::int32_t c, std::int32_t depth) {
  return Trunc((c + SpriteObjectSettings.ScreenWidth / 2) / DepthScale(depth) +
               (SpriteWorldScrollWidth() - SpriteObjectSettings.ScreenWidth) / 2);
}
// The vertical counterpart, from screen and world height; with a world as high as the screen only
// the projected half screen remains.
std::int32_t ProjectByDepthYMin(std::int32_t c, std::int32_t depth) {
  return Trunc(-(c + SpriteObjectSettings.ScreenHeight / 2) / DepthScale(depth) -
               (SpriteWorldScrollHeight() - SpriteObjectSettings.ScreenHeight) / 2);
}
std::int32_t ProjectByDepthYMax(std::int32_t c, std::int32_t depth) {
  return Trunc((c + SpriteObjectSettings.ScreenHeight / 2) / DepthScale(depth) +
               (SpriteWorldScrollHeight() - SpriteObjectSettings.ScreenHeight) / 2);
}

// Drops the view's pointers as well as the scratch, so the camera reads 0 until SetSpriteWorldView
// is called again. Sprite objects and SpriteObjectTable are not touched.
void RenewSpriteObjectState() {
  g = State{};
  SpriteObjectSettings = SpriteObjectValues{};
}
