// The widgets' font sets, picture lookups with the render slots, and sprite hooks.
#include "shell/ui/widget_env.h"

#include <cstdio>
#include <cstring>

#include "graphics/gdi_text.h"
#include "world/shared_resources.h"

// Resolves picture and sprite numbers to bytes for the widgets and keeps the state behind those
// lookups. Picture numbers below 110 go to the shared picture table; 110 to 145 go to render slots
// in `g`, which RenderTextToSlot fills and FindIdPicture hands back in place. HUD sprites, their
// drawing and their loading go through function pointers the setters install; until then lookups
// give null and loads give false.
WidgetEnvValues WidgetEnv;

namespace ui {

namespace {
struct State {
  HudSpriteSourceFn sprites = nullptr;
  WidgetSpriteDrawFn draw = nullptr;
  HudSpriteLoadFn loader = nullptr;
  // Zero-filled: a slot nothing was rendered into draws as nothing.
  std::uint8_t slots[kRenderSlotCount][kRenderSlotBytes] = {};
};
State g;
}  // namespace

const std::uint8_t* SharedIdPicture(int number, std::size_t* len) {
  if (len) *len = 0;
  if (number < 0 || number >= kLoadedIdPictures || !IdPictures[number]) return nullptr;
  if (len) *len = SharedResources.IdPictureBytes[number];
  return IdPictures[number];
}

const std::uint8_t* FindIdPicture(int number, std::size_t* len) {
  if (len) *len = 0;
  // A slot number succeeds even before anything was rendered: 120 gives slot 10 at its full 10512
  // bytes, not the length of the text's record.
  if (number >= kLoadedIdPictures && number < kRenderSlotEnd) {
    if (len) *len = kRenderSlotBytes;
    return g.slots[number - kLoadedIdPictures];
  }
  if (number < 0 || number >= kLoadedIdPictures) return nullptr;
  std::size_t n = 0;
  const std::uint8_t* p = SharedIdPicture(number, &n);
  if (!p) return nullptr;
  if (len) *len = n;
  return p;
}

std::size_t RenderTextToSlot(int number, const char* text, std::int32_t selector) {
  if (number < kLoadedIdPictures || number >= kRenderSlotEnd) return 0;
  std::uint8_t* slot = g.slots[number - kLoadedIdPictures];
  std::memset(slot, 0, kRenderSlotBytes);
  const std::size_t n = RenderGdiText(text ? text : "", slot, kRenderSlotBytes, selector);
  // Cleared again in case the failed render had already written part of a record.
  if (n == 0) std::memset(slot, 0, kRenderSlotBytes);
  return n;
}

void FormatPictureRef(int number, char* out, std::size_t cap) {
  if (!out || cap == 0) return;
  std::snprintf(out, cap, "\xFE%03d", number);
}

void SetHudSpriteSource(HudSpriteSourceFn source) { g.sprites = source; }

const std::uint8_t* FindHudSprite(int number, std::size_t* len) {
  if (len) *len = 0;
  if (!g.sprites || number < 0) return nullptr;
  // The source gets a local length, so the caller's stays 0 when the sprite is null.
  std::size_t n = 0;
  const std::uint8_t* p = g.sprites(number, &n);
  if (!p) return nullptr;
  if (len) *len = n;
  return p;
}

void SetWidgetSpriteDraw(WidgetSpriteDrawFn draw) { g.draw = draw; }
WidgetSpriteDrawFn GetWidgetSpriteDraw() { return g.draw; }

void SetHudSpriteLoader(HudSpriteLoadFn loader) { g.loader = loader; }
bool LoadHudSpriteMember(int number, const char* member) { return g.loader && member && g.loader(number, member); }

void RenewWidgetEnv() {
  WidgetEnv = WidgetEnvValues{};
  // Slot pointers handed out earlier keep their address but now read zeros.
  g = State{};
}

}  // namespace ui
