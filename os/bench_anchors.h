// Reference work for the benchmarks, done by the real backend's own library: a
// colour-keyed 16-bit blit between two of its surfaces, and a view enlarged onto a
// larger screen.
#pragma once
#include <cstdint>

namespace os::bench {

struct KeyedBlitAnchor;

// A w x h RGB565 picture (key colour 0) and a dw x dh RGB565 target; null on failure.
KeyedBlitAnchor* CreateKeyedBlitAnchor(const std::uint16_t* pixels, int w, int h, int dw, int dh);
// One keyed blit of the whole picture to (x, y) of the target.
void RunKeyedBlitAnchor(KeyedBlitAnchor* anchor, int x, int y);
void DestroyKeyedBlitAnchor(KeyedBlitAnchor* anchor);

// A w x h RGB565 view shown on a 32-bit screen of outW x outH, letterboxed: by the
// renderer's way (widened into a picture of its size, the screen cleared, SDL's
// nearest stretch) or by the backend's own (widened and enlarged in one pass,
// only the bars cleared). Null on failure.
struct ScaledViewAnchor;
ScaledViewAnchor* CreateScaledViewAnchor(const std::uint16_t* pixels, int w, int h, int outW, int outH);
void RunScaledViewStretch(ScaledViewAnchor* anchor);
void RunScaledViewDirect(ScaledViewAnchor* anchor);
// Whether both ways leave the same screen.
bool ScaledViewsAgree(ScaledViewAnchor* anchor);
void DestroyScaledViewAnchor(ScaledViewAnchor* anchor);

}  // namespace os::bench
