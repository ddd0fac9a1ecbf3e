// The F12 screenshot: the view as a 24-bit Windows bitmap under the next free
// "%.8d.BMP" name of the working directory, never over an existing file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kBmpHeaderBytes = 54;

namespace ui {

// 1 + the largest number among the "*.bmp" names (any case) of the directory whose
// stem is only digits, directories skipped; 0 when there is none.
std::int32_t NextScreenshotNumber(const char* directory);
// "%.8d.BMP".
void ScreenshotFileName(std::int32_t number, char* out, std::size_t cap);
// The whole file: the 54-byte header, then the rows bottom-up as blue, green, red,
// each padded to 4 bytes.
std::vector<std::uint8_t> EncodeScreenshotBmp(std::int32_t width, std::int32_t height, const std::uint16_t* pixels);
// width x height RGB565 pixels with a pitch of width into the next free file of the
// working directory; 0, or -1 when no file could be written.
[[nodiscard]] int SaveScreenshot(std::int32_t width, std::int32_t height, const std::uint16_t* pixels);
// RenderFrame's F12: the visible view of the draw target, as the player sees it.
void TakeScreenshot();

}  // namespace ui
