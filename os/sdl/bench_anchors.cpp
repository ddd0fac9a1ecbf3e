// The benchmark anchors on SDL's own blitter.
#include <SDL2/SDL.h>

#include <cstring>

#include "os/bench_anchors.h"
#include "os/sdl/view_scale.h"

namespace os::bench {

// Sets up blits to be timed against SDL's own: a colour-keyed copy of 16-bit pixels, and a view
// scaled to a screen in two ways. Each anchor is created once, run any number of times and then
// destroyed; the run and destroy calls accept null. The scaled anchor keeps a screen for either
// way, so ScaledViewsAgree can run both and compare the results.
struct KeyedBlitAnchor {
  SDL_Surface* src = nullptr;
  SDL_Surface* dst = nullptr;
};

KeyedBlitAnchor* CreateKeyedBlitAnchor(const std::uint16_t* pixels, int w, int h, int dw, int dh) {
  auto* a = new KeyedBlitAnchor;
  a->src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565);
  a->dst = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 16, SDL_PIXELFORMAT_RGB565);
  // Either surface may be null here; the destroy call frees just the ones that were made.
  if (!a->src || !a->dst) {
    DestroyKeyedBlitAnchor(a);
    return nullptr;
  }
  // The source rows are packed at w pixels, but SDL may pad a surface row to its pitch, so the
  // rows are copied one by one.
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(a->src->pixels) + y * a->src->pitch, pixels + y * w, std::size_t(w) * 2);
  // Pixels of value 0 become the key and are skipped by the blit.
  SDL_SetColorKey(a->src, SDL_TRUE, 0);
  SDL_SetSurfaceBlendMode(a->src, SDL_BLENDMODE_NONE);
  return a;
}

void RunKeyedBlitAnchor(KeyedBlitAnchor* a, int x, int y) {
  if (!a) return;
  // Built anew for each run because SDL writes the clipped rectangle back into it.
  SDL_Rect to{x, y, a->src->w, a->src->h};
  SDL_BlitSurface(a->src, nullptr, a->dst, &to);
}

void DestroyKeyedBlitAnchor(KeyedBlitAnchor* a) {
  if (!a) return;
  if (a->src) SDL_FreeSurface(a->src);
  if (a->dst) SDL_FreeSurface(a->dst);
  delete a;
}

struct ScaledViewAnchor {
  const std::uint16_t* pixels = nullptr;
  int w = 0, h = 0;
  SDL_Surface* wide = nullptr;       // the widened view, as the renderer's texture holds it
  SDL_Surface* stretched = nullptr;  // the screen the renderer's way leaves
  SDL_Surface* direct = nullptr;     // the screen the backend's own way leaves
  sdl::ViewPlace place;
  sdl::ViewScaler scaler;
};

ScaledViewAnchor* CreateScaledViewAnchor(const std::uint16_t* pixels, int w, int h, int outW, int outH) {
  auto* a = new ScaledViewAnchor;
  // Only the pointer is kept, unlike the keyed anchor's copy: the pixels must outlive the runs.
  a->pixels = pixels;
  a->w = w;
  a->h = h;
  a->wide = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  a->stretched = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGB888);
  a->direct = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGB888);
  if (!a->wide || !a->stretched || !a->direct) {
    DestroyScaledViewAnchor(a);
    return nullptr;
  }
  SDL_SetSurfaceBlendMode(a->wide, SDL_BLENDMODE_NONE);
  a->place = sdl::PlaceView(outW, outH, w, h);
  return a;
}

void RunScaledViewStretch(ScaledViewAnchor* a) {
  if (!a) return;
  for (int y = 0; y < a->h; ++y)
    sdl::WidenRow(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(a->wide->pixels) + y * a->wide->pitch),
                  a->pixels + std::size_t(y) * a->w, a->w);
  // The scaled blit writes only inside the placed rectangle, so the borders around it are cleared
  // here.
  SDL_FillRect(a->stretched, nullptr, 0);
  SDL_Rect to{a->place.x, a->place.y, a->place.w, a->place.h};
  SDL_BlitScaled(a->wide, nullptr, a->stretched, &to);
}

void RunScaledViewDirect(ScaledViewAnchor* a) {
  if (!a) return;
  a->scaler.Show(static_cast<std::uint8_t*>(a->direct->pixels), a->direct->pitch, a->direct->w, a->direct->h, a->place,
                 a->pixels, a->w, a->w, a->h);
}

bool ScaledViewsAgree(ScaledViewAnchor* a) {
  if (!a) return false;
  RunScaledViewStretch(a);
  RunScaledViewDirect(a);
  // Compares four bytes for each visible pixel and leaves out the padding at a row's end, which
  // the two surfaces need not share.
  for (int y = 0; y < a->direct->h; ++y)
    if (std::memcmp(static_cast<std::uint8_t*>(a->direct->pixels) + y * a->direct->pitch,
                    static_cast<std::uint8_t*>(a->stretched->pixels) + y * a->stretched->pitch,
                    std::size_t(a->direct->w) * 4) != 0)
      return false;
  return true;
}

void DestroyScaledViewAnchor(ScaledViewAnchor* a) {
  if (!a) return;
  if (a->wide) SDL_FreeSurface(a->wide);
  if (a->stretched) SDL_FreeSurface(a->stretched);
  if (a->direct) SDL_FreeSurface(a->direct);
  delete a;
}

}  // namespace os::bench
