// Reference work for the benchmarks, done by the real backend's own library: a
// colour-keyed 16-bit blit between two of its surfaces.
#pragma once
#include <cstdint>

namespace os::bench {

struct KeyedBlitAnchor;

// A w x h RGB565 picture (key colour 0) and a dw x dh RGB565 target; null on failure.
KeyedBlitAnchor* CreateKeyedBlitAnchor(const std::uint16_t* pixels, int w, int h, int dw, int dh);
// One keyed blit of the whole picture to (x, y) of the target.
void RunKeyedBlitAnchor(KeyedBlitAnchor* anchor, int x, int y);
void DestroyKeyedBlitAnchor(KeyedBlitAnchor* anchor);

}  // namespace os::bench
