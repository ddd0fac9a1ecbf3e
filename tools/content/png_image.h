// PNG pictures for the content tools (drawn art in, previews out), through libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// 8-bit red, green, blue, alpha, rows top-down.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* At(int x, int y) const { return rgba.data() + 4 * (std::size_t(y) * width + x); }
};

bool ReadPng(const std::string& path, RgbaImage& out, std::string* error = nullptr);
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);

}  // namespace content
