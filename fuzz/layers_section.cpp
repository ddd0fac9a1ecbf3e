// Fuzz target: the [LAYERS] reader and the layer pictures over a script with masks and sounds.
#include "actors_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int h = actors_fuzz::OpenLevel(data, size);
  if (h >= 0) {
    try {
      level::LoadLayersSection(h);
      if (Layers.LayerCount < 0 || Layers.LayerCount > kLayerCount) __builtin_trap();
      level::FindLayerPictureName("M.MSK", Layers.LayerCount);
      level::LoadLayerPictures();
    } catch (int) {}
    level::UnloadLayers();
  }
  actors_fuzz::Reset();
  return 0;
}
