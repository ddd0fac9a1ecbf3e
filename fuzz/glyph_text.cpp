// Fuzz target: glyph fonts and texts from arbitrary bytes through the text kernels.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/glyph_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The first byte splits the input into a text and a font.
  const std::size_t textLen = data[0] % 64 < size - 1 ? data[0] % 64 : size - 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), textLen);
  const std::uint8_t* font = data + 1 + textLen;
  const std::size_t fontLen = size - 1 - textLen;
  std::vector<std::uint16_t> px(64 * 40, 0x4208);
  const TextTarget target{px.data(), 64, 64, 40};
  const int x = int(std::int8_t(data[1 % size])) * 2;
  // Each lane width the processor has (the expanded glyphs differ between them).
  const int lanesBefore = TextLanes();
  for (const int lanes : {8, 16}) {
    if (!SetTextLanes(lanes)) continue;
    DrawItemText(0xFFFF, 0x1234, font, fontLen, x, 3, target, text.c_str());
    DrawItemTextShaded(8, 6, font, fontLen, x, 3, target, text.c_str());
    DrawItemTextClipped(3, 4, font, fontLen, x, 2, target, data[2 % size] % 40, data[3 % size] % 40);
    DrawItemTextShadedClipped(8, 6, font, fontLen, 5, 2, target, data[2 % size] % 40, data[3 % size] % 40);
  }
  SetTextLanes(lanesBefore);
  std::uint16_t w, h;
  MeasureItemText(&w, &h, font, fontLen, text.c_str());
  GetGlyphSize(&w, &h, font, fontLen);
  SetPrintFont(font, fontLen);
  DrawFontText(x, 2, 1, 2, 0, text.c_str(), target);
  DrawFontTextShaded(x, 2, 4, 8, 0, text.c_str(), target);
  SetPrintFont(nullptr, 0);
  return 0;
}
