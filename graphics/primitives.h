// Drawing straight into the locked draw target, each in an RGB565 form and one that
// converts to RGB555 on the way; the selectors pick by PixelFormat555 so callers
// always hand RGB565. Also the 24-bit row converters. Coordinates are 16-bit; every
// operation does nothing while the draw target is not locked, and nothing is drawn
// outside the locked target.
#pragma once
#include <cstdint>

#include "graphics/image16.h"

struct Image8;

constexpr std::uint16_t Rgb565To555(std::uint16_t c) { return std::uint16_t(((c >> 1) & 0x7FE0) | (c & 0x1F)); }
constexpr std::uint16_t Rgb555To565(std::uint16_t c) { return std::uint16_t(((c << 1) & 0xFFC0) | (c & 0x1F)); }

void PutPixel(int x, int y, std::uint16_t colour);
void PutPixelRgb565(int x, int y, std::uint16_t colour);
void PutPixelRgb555(int x, int y, std::uint16_t colour);

void DrawImage8(int x, int y, const Image8* img);
void DrawImage8Rgb565(int x, int y, const Image8* img);
void DrawImage8Rgb555(int x, int y, const Image8* img);

void DrawImage16(int x, int y, const Image16* img);
void DrawImage16Rgb565(int x, int y, const Image16* img);
void DrawImage16Rgb555(int x, int y, const Image16* img);

// The target's w x h rectangle at (sx, sy) to (bx, by) of buf.
void GrabScreenRect(int sx, int sy, int w, int h, int bufPitch, int bx, int by, std::uint16_t* buf);
void GrabScreenRectRgb565(int sx, int sy, int w, int h, int bufPitch, int bx, int by, std::uint16_t* buf);
void GrabScreenRectRgb555(int sx, int sy, int w, int h, int bufPitch, int bx, int by, std::uint16_t* buf);

// buf's w x h rectangle at (bx, by) to (dx, dy) of the target; the keyed form leaves 0 out.
void PutScreenRect(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);
void PutScreenRectRgb565(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);
void PutScreenRectRgb555(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);
void PutScreenRectKeyed(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);
void PutScreenRectKeyedRgb565(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);
void PutScreenRectKeyedRgb555(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const std::uint16_t* buf);

// A scaled part of an 8-bit picture (palette colour 0 transparent); a negative
// stepInteger mirrors.
void DrawImage8Scaled(int x, int y, int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY,
                      const Image8* img);
void DrawImage8ScaledRgb565(int x, int y, int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY,
                            const Image8* img);
void DrawImage8ScaledRgb555(int x, int y, int w, int h, std::uint16_t stepFraction, int stepInteger, int srcX, int srcY,
                            const Image8* img);

// n three-byte pixels R, G, B.
void ConvertRgb24Row(const std::uint8_t* src, std::uint16_t* dst, std::uint32_t n);
void Rgb24ToRgb565Row(const std::uint8_t* src, std::uint16_t* dst, std::uint32_t n);
void Rgb24ToRgb555Row(const std::uint8_t* src, std::uint16_t* dst, std::uint32_t n);
void Rgb565ToRgb555Row(const std::uint16_t* src, std::uint16_t* dst, std::uint32_t n);
