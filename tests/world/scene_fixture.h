// A play field built straight in memory for the scene and shot tests and benchmarks: one-tile scenery layers in
// pool surfaces, elements with sprites in pool surfaces, the null display's draw target.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/window.h"
#include "tools/content/picture_writers.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/level/surfaces.h"
#include "world/play/game_event.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/spawning/element.h"

namespace scenefix {

using PixelFn = std::function<std::uint16_t(int x, int y)>;

inline PixelFn Solid(std::uint16_t c) {
  return [c](int, int) { return c; };
}

class SceneRig {
 public:
  // Opens the display (640 x 480 in a 1,024 x 1,024 target) and resets every module the scene reads.
  bool Open(int screenW = 640, int screenH = 480) {
    ResetAll();
    DisplayExitOnFailure = 0;
    os::WindowDesc wd;
    wd.title = "scene";
    window_ = os::CreateAppWindow(wd);
    if (!window_ || InitDisplayDevices(window_, nullptr) != 0) return false;
    const int mw = screenW > 640 ? 800 : 640, mh = screenW > 640 ? 600 : 480;
    if (OpenDisplay(1, mw, mh, 16, 1024, 1024, 0) != 0) return false;
    SpriteObjectSettings.ScreenWidth = screenW;
    SpriteObjectSettings.ScreenHeight = screenH;
    Layers.WorldScrollWidth = 1280;
    Layers.WorldScrollHeight = 960;
    spawning::InstallSpriteWorldView();
    return true;
  }
  void Close() {
    ResetAll();
    ShutdownDisplay();
    RenewDisplayManager();
    if (window_) os::DestroyAppWindow(window_);
    window_ = nullptr;
    DisplayExitOnFailure = 1;
  }
  ~SceneRig() { FreeSprites(); }

  // A pool surface of w x h filled by fn; its slot.
  int Surface(int w, int h, const PixelFn& fn) {
    const int slot = nextSlot_++;
    ::Surface& s = SurfacePool[slot];
    if (s.CreateSurface(w, h, true) != 0 || s.LockSurface() != 0) return -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.pixels[y * s.pitch + x] = fn(x, y);
    pitch_ = s.pitch;
    (void)s.UnlockSurface();
    return slot;
  }

  // A layer of one tile: its opaque part (x0, y0, w, h) inside cell (0, 0).
  int AddLayer(std::int32_t depth, int x0, int y0, int w, int h, const PixelFn& fn,
               std::int32_t collision = kLayerNoCollision) {
    const int L = Layers.LayerCount++;
    Layer& l = LayerTable[L];
    l = Layer{};
    l.Depth = depth;
    l.CollisionKind = collision;
    l.TileColumns = l.TileRows = 1;
    LayerTile& t = l.Tiles[0][0];
    t = LayerTile{x0, y0, w, h, Surface(w, h, fn), 0, 0};
    t.pitch = pitch_;
    return L;
  }

  // An element with a w x h sprite of fn's pixels (0 transparent), placed at screen (x, y).
  // With shadow, the frame carries a soft shadow mask that the sprite's shadow pass draws.
  int AddElement(std::int32_t depth, std::int32_t action, int x, int y, int w, int h, const PixelFn& fn,
                 bool shadow = false) {
    const int e = Elements.ElementCount++;
    Element& el = ElementTable[e];
    el = Element{};
    el.ActorDefIndex = 0;
    el.Action = static_cast<std::int16_t>(action);
    el.Active = 1;
    el.Destroyable = 1;
    el.Depth = static_cast<std::int16_t>(depth);
    el.SortKey = -100000;
    el.SetScale = 1.0f;
    el.SpriteObjectSlot = static_cast<std::int16_t>(100 + e);
    std::vector<std::uint16_t> px(std::size_t(w) * h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) px[std::size_t(j) * w + i] = fn(i, j);
    content::Bytes mask;
    if (shadow) {
      std::vector<content::MaskPoint> points;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (px[std::size_t(j) * w + i]) points.push_back({i, j, 0, 8});
      mask = content::EncodeShadowMask(16, points);
    }
    frames_.push_back(
        std::make_unique<content::Bytes>(content::WriteSpriteFile(3, content::EncodeRle16Image(w, h, px), mask, 0x10)));
    auto* o = new SpriteObject(0);
    o->parallax = 0;
    o->shadow = shadow ? 1 : 0;
    o->poolSlot = Surface(w, h, Solid(0));
    o->surfacePitch = pitch_;
    o->surfaceHeight = h;
    SpriteObjectTable[el.SpriteObjectSlot] = o;
    sprites_.push_back(el.SpriteObjectSlot);
    frameOf_.push_back(frames_.back().get());
    Place(e, x, y);
    return e;
  }

  // Moves an element's sprite to screen (x, y), as the behaviour engine's placement would.
  void Place(int e, int x, int y) {
    SpriteObject* o = SpriteObjectTable[ElementTable[e].SpriteObjectSlot];
    const content::Bytes& f = *frameOf_[e];
    o->PlaceSpriteObject(x, y, ElementTable[e].Depth, f.data(), f.size(), -1, false);
  }

  // The view's pixel after a frame.
  std::uint16_t ViewPixel(int x, int y) {
    if (LockDrawTarget() != 0) return 0;
    const std::uint16_t p =
        DisplayManager.DrawTargetPixels[(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                                        DisplayManager.ViewOriginX + x];
    (void)UnlockDrawTarget();
    return p;
  }
  std::vector<std::uint16_t> View() {
    std::vector<std::uint16_t> out;
    if (LockDrawTarget() != 0) return out;
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      for (int x = 0; x < SpriteObjectSettings.ScreenWidth; ++x)
        out.push_back(
            DisplayManager.DrawTargetPixels[(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                                            DisplayManager.ViewOriginX + x]);
    (void)UnlockDrawTarget();
    return out;
  }
  void ClearTarget() {
    if (LockDrawTarget() != 0) return;
    for (int y = 0; y < 1024 && y < DisplayManager.DrawTargetLockHeight; ++y)
      std::memset(DisplayManager.DrawTargetPixels + std::size_t(y) * DisplayManager.DrawTargetPitch, 0,
                  std::size_t(DisplayManager.DrawTargetPitch) * 2);
    (void)UnlockDrawTarget();
  }
  // One frame as the shell draws it: the target locked around the scene.
  void Frame() {
    (void)LockDrawTarget();
    drawing::DrawGameScene();
    (void)UnlockDrawTarget();
  }
  std::vector<std::uint16_t> HitOrder() const {
    return std::vector<std::uint16_t>(SceneDraw.HitOrderList, SceneDraw.HitOrderList + SceneDraw.HitOrderCount);
  }

  static void ResetAll() {
    spawning::FreeAllElements();
    level::RenewLayers();
    drawing::RenewSceneDraw();
    shooting::RenewShots();
    drawing::RenewSnow();
    behaviour::ResetBehaviourState();
    play::RenewPlayState();
    drawing::RenewCamera();
    RenewSpriteObjectState();
    level::ResetSurfaceSlots();
    for (auto& f : SharedResources.HoleFrames) std::memset(f, 0, sizeof f);
    PlayState.LogicTick = 0;
    PlayState.CurrentLevel = 5;
    PlayState.CurrentWeapon = 1;
    GameEvents.ApplyQueue.count = GameEvents.LocalEventQueue.count = 0;
  }

 private:
  void FreeSprites() {
    for (int s : sprites_) {
      delete SpriteObjectTable[s];
      SpriteObjectTable[s] = nullptr;
    }
    sprites_.clear();
    for (int i = kFirstDecalSpriteObject; i < kFirstDecalSpriteObject + kDecalSpriteObjectCount; ++i) {
      delete SpriteObjectTable[i];
      SpriteObjectTable[i] = nullptr;
    }
  }

  os::Window* window_ = nullptr;
  int nextSlot_ = 0;
  int pitch_ = 0;  // of the last surface made
  std::vector<int> sprites_;
  std::vector<std::unique_ptr<content::Bytes>> frames_;
  std::vector<const content::Bytes*> frameOf_;
};

}  // namespace scenefix
