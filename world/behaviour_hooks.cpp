// Defaults of the behaviours' service hooks: nothing happens, and sprites are views in a table of our own.
#include "world/behaviour_hooks.h"

#include "world/play_state.h"

namespace {

constexpr int kSpriteViews = 800;
constexpr int kWorldHeight = 1024;

struct State {
  SpriteView sprites[kSpriteViews] = {};
  BehaviourHooks hooks = {};
};
State g;

// Null for a sprite number outside 0 to 799, so the defaults ignore such a sprite instead of
// writing past the table.
SpriteView* ViewAt(int sprite) { return sprite >= 0 && sprite < kSpriteViews ? &g.sprites[sprite] : nullptr; }

bool DefaultPlace(int sprite, int x, int y, int, int, bool mirror) {
  if (SpriteView* v = ViewAt(sprite)) {
    v->screenX = x;
    v->screenY = y;
    v->mirror = mirror;
    v->visible = 1;
    v->cached = 1;
  }
  // Reports success even for a sprite without a view, so a caller can't use the result to detect a
  // bad number.
  return true;
}
void DefaultPlaceElement(int, int, bool) {}
void DefaultPlaceHud(int sprite, int x, int y, HudPicture, int, int, bool mirror) {
  DefaultPlace(sprite, x, y, 0, -1, mirror);
}
SpriteView DefaultView(int sprite) {
  const SpriteView* v = ViewAt(sprite);
  // An unknown sprite gives a fresh SpriteView, and the result is a copy: changing it does not
  // touch the table.
  return v ? *v : SpriteView{};
}
void DefaultSet(int sprite, SpriteField field, int value) {
  SpriteView* v = ViewAt(sprite);
  if (!v) return;
  const auto b = static_cast<std::uint8_t>(value != 0);
  switch (field) {
    case SpriteField::Visible: v->visible = b; break;
    case SpriteField::Mirror: v->mirror = b; break;
    // The value is ignored here: naming the field is enough to clear the flag.
    case SpriteField::ClearCache: v->cached = 0; break;
    case SpriteField::Translucent: v->translucent = b; break;
    // Alpha keeps the full number, while the switches are reduced to 0 or 1 through b.
    case SpriteField::Alpha: v->alpha = value; break;
    case SpriteField::Darkened: v->darkened = b; break;
    case SpriteField::Shadow: v->shadow = b; break;
    case SpriteField::Parallax: v->parallax = b; break;
  }
}
// Both pointers are written without a test, so callers must pass two valid ones.
void DefaultCut(int, int* x, int* y) { *x = *y = 0; }
bool False1(int) { return false; }
bool False0() { return false; }
int Zero4(int, int, int, int) { return 0; }
void Nop2(int, int) {}
void Nop1(int) {}
void Nop0() {}
int Zero1(int) { return 0; }
void NopStr(const char*) {}
void NopEgg(int, int, int, bool) {}
void NopSpecial(int, int, int, int, int) {}
void NopParticle(int, int, int, int, int, int) {}
void NopPoints(int, int, int) {}
void NopBlast(int, int, int, int, int, int) {}
void NopBurn(int, int, int, int, int) {}
// Depth 100 and beyond project as 99, where the factor would be 0.
float Factor(int depth) {
  if (depth > 99) depth = 99;
  // With both clamps the factor stays between 0.01 and 1, so the divisions below never meet a
  // zero.
  if (depth < 0) depth = 0;
  return static_cast<float>(100 - depth) / 100.0f;
}
std::int32_t DefaultYMax(int margin, int depth) {
  // The half view is widened by the depth factor, then half the height the view leaves uncovered
  // is added. With ScreenHeight 768, margin 0 and depth 50 this is 384 / 0.5 + 128 = 896.
  return static_cast<std::int32_t>(static_cast<float>(margin + ScreenHeight / 2) / Factor(depth) +
                                   static_cast<float>(kWorldHeight - ScreenHeight) / 2.0f);
}
std::int32_t DefaultYMin(int margin, int depth) {
  // The mirror image of DefaultYMax: the same example gives -896.
  return static_cast<std::int32_t>(-static_cast<float>(margin + ScreenHeight / 2) / Factor(depth) -
                                   static_cast<float>(kWorldHeight - ScreenHeight) / 2.0f);
}
void DefaultScreenToWorld(int sx, int sy, int, std::int32_t* wx, std::int32_t* wy) {
  *wx = sx;
  *wy = sy;
}
void DefaultSpriteToWorld(int sprite, int, std::int32_t* wx, std::int32_t* wy) {
  // World and screen coincide in the defaults, so the stored screen position is returned whatever
  // the depth.
  const SpriteView v = DefaultView(sprite);
  *wx = v.screenX;
  *wy = v.screenY;
}
void NopExtra(int, int) {}
void NopTrail(int, int, int) {}

template <typename F>
void Fill(F& slot, F fallback) {
  // Slot and fallback must deduce the same F, so a default whose signature differs from its hook
  // does not compile.
  if (!slot) slot = fallback;
}

// Works on its own copy and keeps the hooks that are already set. A newly added hook needs a line
// here, or it stays null for callers.
BehaviourHooks WithDefaults(BehaviourHooks h) {
  Fill(h.placeSprite, DefaultPlace);
  Fill(h.placeElementSprite, DefaultPlaceElement);
  Fill(h.placeHudSprite, DefaultPlaceHud);
  Fill(h.spriteView, DefaultView);
  Fill(h.setSprite, DefaultSet);
  Fill(h.frameCut, DefaultCut);
  Fill(h.stepFrameAnim, False1);
  Fill(h.playVoice, Zero4);
  Fill(h.setVoiceVolume, Nop2);
  Fill(h.setVoicePan, Nop2);
  Fill(h.voiceStatus, Zero1);
  Fill(h.stopSound, Nop1);
  Fill(h.requestMusic, NopStr);
  Fill(h.setFrameRate, Nop1);
  Fill(h.loopSound, Nop1);
  Fill(h.spawnElement, Nop1);
  Fill(h.parkElement, Nop1);
  Fill(h.consumeTakeCount, False1);
  Fill(h.respawnFromPool, Nop1);
  Fill(h.pickFreeSpawnSlot, Nop1);
  Fill(h.throwEgg, NopEgg);
  Fill(h.eggLimitReached, False0);
  Fill(h.launchSpecial, NopSpecial);
  Fill(h.addParticle, NopParticle);
  Fill(h.collectCartridge, Nop2);
  Fill(h.addPoints, NopPoints);
  Fill(h.blastRect, NopBlast);
  Fill(h.burnRect, NopBurn);
  Fill(h.setFrankState, Nop1);
  Fill(h.eggDamage, Zero1);
  Fill(h.eggPenalty, Zero1);
  Fill(h.projectYMax, DefaultYMax);
  Fill(h.projectYMin, DefaultYMin);
  Fill(h.screenToWorld, DefaultScreenToWorld);
  Fill(h.spriteToWorld, DefaultSpriteToWorld);
  Fill(h.newGame, Nop0);
  Fill(h.finishRoundHud, Nop1);
  Fill(h.triggerHudFlash, Nop0);
  Fill(h.openInfoOverlay, Nop0);
  Fill(h.setInfoPanelTexts, Nop0);
  Fill(h.countLevelKill, Nop1);
  Fill(h.levelExtra, NopExtra);
  Fill(h.resetStarTrail, NopTrail);
  return h;
}

}  // namespace

void SetBehaviourHooks(const BehaviourHooks& hooks) { g.hooks = WithDefaults(hooks); }

const BehaviourHooks& Hooks() {
  // placeSprite stands for the whole set: WithDefaults never leaves it null, so one test tells
  // whether the filling has been done.
  if (!g.hooks.placeSprite) g.hooks = WithDefaults(g.hooks);
  return g.hooks;
}

// Drops installed hooks as well as the views; the next Hooks() call fills the set with defaults
// again.
void ResetBehaviourHooks() { g = State{}; }
