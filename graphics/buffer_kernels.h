// Kernels that move RGB565 pixels between plain buffers: rectangle copies, clears,
// the fade step, scaled copies of 8-bit pictures, shrinking resamplers, mirrors and
// softening filters. None converts to RGB555 or looks at the display.
//
// Rectangle conventions: a buffer is a pointer to its pixel (0, 0) and a pitch in
// pixels. Sizes and coordinates are 16-bit: nothing happens when a width or height
// is not positive as a signed 16-bit number, and a coordinate that is not positive
// counts as 0 without shortening the rectangle. Keyed operations leave source
// pixels of 0 out. The far edges are not clipped: callers keep rectangles inside.
#pragma once
#include <cstdint>

#include "graphics/image16.h"

// u16 width, u16 height, 256 RGB565 palette entries, then width x height indices.
struct Image8;

// Flags of the rectangle copies.
constexpr std::uint16_t kBlitMirror = 1;  // each row read from its right end
constexpr std::uint16_t kBlitFlip = 2;    // the last source row written first

void BlitRect16(int sx, int sy, int w, int h, int srcPitch, const std::uint16_t* src, int dx, int dy, int dstPitch,
                std::uint16_t* dst, std::uint16_t flags);
void BlitRect16Keyed(int sx, int sy, int w, int h, int srcPitch, const std::uint16_t* src, int dx, int dy, int dstPitch,
                     std::uint16_t* dst, std::uint16_t flags);
// Keyed copy that answers the OR of every destination pixel it overwrote.
std::uint16_t BlitRect16Overlap(int sx, int sy, int w, int h, int srcPitch, const std::uint16_t* src, int dx, int dy,
                                int dstPitch, std::uint16_t* dst, std::uint16_t flags);
void MmxBlitRect16(int sx, int sy, int w, int h, int srcPitch, const std::uint16_t* src, int dx, int dy, int dstPitch,
                   std::uint16_t* dst);
void MmxBlitRect16Keyed(int sx, int sy, int w, int h, int srcPitch, const std::uint16_t* src, int dx, int dy,
                        int dstPitch, std::uint16_t* dst);

void ClearRect16(int x, int y, int w, int h, int pitch, std::uint16_t* buf);
void ZeroBytes(std::uint8_t* p, std::uint32_t n);
void MmxZeroBytes(std::uint8_t* p, std::uint32_t n);
void MmxCopyBytes(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t n);

// One step of every pixel of image toward the pixel at the same place of target:
// red and blue by one unit, green by up to two. 32 calls make them equal.
void FadeImageStep(const Image16* target, Image16* image);

// Scaled copies of an 8-bit picture; step = |stepInteger| + stepFraction / 65536,
// a negative stepInteger mirrors. Source pixels past the picture are not read.
void ScaleImage8To16(int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY, const Image8* img,
                     int dstPitch, int dx, int dy, std::uint16_t* dst);
void ScaleImage8To16Keyed(int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY,
                          const Image8* img, int dstPitch, int dx, int dy, std::uint16_t* dst);
std::uint16_t ScaleImage8To16Overlap(int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY,
                                     const Image8* img, int dstPitch, int dx, int dy, std::uint16_t* dst);

// Box-average shrinking (a step below 1 counts as 1). The Resample forms write a
// packed w x h picture without a size head and leave zero pixels out of the average;
// the Scale forms write an Image16 scaled to percent / 100 (1 to 100), a zero source
// pixel counting as the background's pixel at the output position.
void ResampleImage16(int w, int h, std::uint16_t stepFraction, int stepInteger, const Image16* src, std::uint16_t* dst);
void ScaleImage16(std::uint16_t percent, std::uint16_t mirror, const Image16* src, const Image16* background,
                  Image16* dst);
void ResampleImage8(int w, int h, std::uint16_t stepFraction, int stepInteger, const Image8* src, std::uint16_t* dst);
void ScaleImage8(std::uint16_t percent, std::uint16_t mirror, const Image8* src, const Image16* background,
                 Image16* dst);
// The step the Scale forms use for a factor f: k = trunc(65535 / f), integer k / 65535,
// fraction k % 65535 (sprite scaling computes its step the same way).
void ScaleStepFor(double factor, int* stepInteger, std::uint16_t* stepFraction);

void MirrorImage16(const Image16* src, Image16* dst);
void MirrorImage8(const Image8* src, Image8* dst);

// Softens the pixels of dst that the list names (both images have dst's width).
void SmoothPixels(const std::uint8_t* list, const Image16* src, Image16* dst);
// Softens the outline of src as drawn at (x, y) of a pitched buffer.
void SmoothEdges(const Image16* src, int x, int y, int pitch, std::uint16_t* dst);
