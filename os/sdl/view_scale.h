// The view's way onto the screen: its place in a window of any size, and its
// RGB565 pixels widened to the screen's 32 bits, scaled by nearest pixel.
#pragma once
#include <cstdint>
#include <vector>

namespace os::sdl {

// The rectangle a view fills in an output: whole, centred, letterboxed, as the
// renderer's logical size lays it out (its scale also maps the pointer back).
struct ViewPlace {
  int x = 0, y = 0, w = 0, h = 0;
  float scale = 1;
};
ViewPlace PlaceView(int outWidth, int outHeight, int viewWidth, int viewHeight);

// RGB565 to 32-bit XRGB, each channel's top bits repeated into its low ones.
void WidenRow(std::uint32_t* out, const std::uint16_t* in, std::int32_t n);

// Writes a view straight into a 32-bit picture of outWidth x outHeight: widened
// into its place, enlarged there by nearest pixel with the renderer's own
// stepping (the picture its stretch of the widened view gives), and the bars
// around it black. Each source row is widened once, and a row shown twice is
// copied.
class ViewScaler {
 public:
  void Show(std::uint8_t* out, std::int32_t outPitch, std::int32_t outWidth, std::int32_t outHeight,
            const ViewPlace& place, const std::uint16_t* in, std::int32_t inPitch, std::int32_t width,
            std::int32_t height);

 private:
  void Enlarge(std::uint8_t* out, std::int32_t outPitch, const ViewPlace& place, const std::uint16_t* in,
               std::int32_t inPitch, std::int32_t width, std::int32_t height);

  std::vector<std::int32_t> columns_;
  std::vector<std::uint32_t> row_;
  std::int32_t columnsFor_ = 0, columnsTo_ = 0;
};

}  // namespace os::sdl
