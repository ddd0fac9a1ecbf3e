// Fuzz target: a layer picture cut into its tile surfaces, as a level's
// surface build does it, on the fake display.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/display_manager.h"
#include "os/le_bytes.h"
#include "os/null/null_message_box.h"
#include "os/window.h"
#include "world/level/layers.h"
#include "world/level/script.h"
#include "world/level/surfaces.h"

namespace {

// A content error ends the run of one input, not the fuzzer.
void Throw(const char*, const char*, int) { throw 0; }

bool OpenOnce() {
  static const bool open = [] {
    DisplayExitOnFailure = 0;
    os::WindowDesc wd;
    os::Window* w = os::CreateAppWindow(wd);
    return w && InitDisplayDevices(w, nullptr) == 0 && OpenDisplay(1, 640, 480, 16, 1024, 1024, 0) == 0;
  }();
  return open;
}

using le::U16;
using le::U32;

// The tile surfaces one input may ask for, in pixels: a few screens' worth, so
// one input stays fast and small; the build itself takes whatever the table says.
constexpr std::uint64_t kPixelCap = 4u << 20;

bool WithinCap(const std::uint8_t* data, std::size_t size) {
  if (size < 20) return true;
  const std::uint32_t table = U32(data + 4);
  const std::uint32_t tiles = std::uint32_t(U16(data + 12)) * U16(data + 14);
  std::uint64_t pixels = 0;
  for (std::uint32_t i = 0; i < tiles && i < 900; ++i) {
    const std::uint64_t at = std::uint64_t(table) + 32ull * i;
    if (at + 32 > size) break;
    pixels += std::uint64_t(U16(data + at + 16)) * U16(data + at + 18);
  }
  return pixels <= kPixelCap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!OpenOnce() || !WithinCap(data, size)) return 0;
  level::SetFatalErrorHook(Throw);
  os::null::RenewMessageBoxes();
  // An exact-size copy, so a read past the member's end is caught.
  std::vector<std::uint8_t> picture(data, data + size);
  Layers.LayerCount = 1;
  std::snprintf(Layers.LayerPictureNames[0], kLayerNameSize, "FUZZ.TPC");
  Layers.LayerPictures[0] = picture.empty() ? nullptr : picture.data();
  Layers.LayerPictureBytes[0] = static_cast<std::uint32_t>(size);
  try {
    level::BuildLevelSurfaces(1);
    const Layer& L = LayerTable[0];
    if (L.TileColumns > kLayerTileGrid || L.TileRows > kLayerTileGrid) __builtin_trap();
    if (LevelSurfaces.NextSurfaceSlot > kSurfacePoolSize) __builtin_trap();
  } catch (int) {}
  level::ReleaseLevelSurfaces();
  Layers.LayerPictures[0] = nullptr;
  Layers.LayerPictureBytes[0] = 0;
  level::RenewLayers();
  return 0;
}
