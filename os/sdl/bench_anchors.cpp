// The benchmark anchors on SDL's own blitter.
#include <SDL2/SDL.h>

#include <cstring>

#include "os/bench_anchors.h"

namespace os::bench {

struct KeyedBlitAnchor {
  SDL_Surface* src = nullptr;
  SDL_Surface* dst = nullptr;
};

KeyedBlitAnchor* CreateKeyedBlitAnchor(const std::uint16_t* pixels, int w, int h, int dw, int dh) {
  auto* a = new KeyedBlitAnchor;
  a->src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
  a->dst = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 16, SDL_PIXELFORMAT_RGB565);
  if (!a->src || !a->dst) {
    DestroyKeyedBlitAnchor(a);
    return nullptr;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(a->src->pixels) + y * a->src->pitch, pixels + y * w, std::size_t(w) * 2);
  SDL_SetColorKey(a->src, SDL_TRUE, 0);
  SDL_SetSurfaceBlendMode(a->src, SDL_BLENDMODE_NONE);
  return a;
}

void RunKeyedBlitAnchor(KeyedBlitAnchor* a, int x, int y) {
  if (!a) return;
  SDL_Rect to{x, y, a->src->w, a->src->h};
  SDL_BlitSurface(a->src, nullptr, a->dst, &to);
}

void DestroyKeyedBlitAnchor(KeyedBlitAnchor* a) {
  if (!a) return;
  if (a->src) SDL_FreeSurface(a->src);
  if (a->dst) SDL_FreeSurface(a->dst);
  delete a;
}

}  // namespace os::bench
