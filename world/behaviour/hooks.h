// The services of other modules that the behaviours call, behind one hook table that start-up or a test fills.
#pragma once
#include <cstdint>

// What a sprite placement and the sprite's state look like to the behaviours.
struct SpriteView {
  std::int32_t screenX, screenY;  // top-left corner of the placed picture, view pixels
  std::int32_t width, height;
  std::uint8_t visible;
  std::uint8_t mirror;
  std::uint8_t cached;  // a picture is decoded; clearing it forces a new decode
  std::uint8_t translucent;
  std::int32_t alpha;
  std::uint8_t darkened;
  std::uint8_t shadow;
  std::uint8_t parallax;
};

enum class SpriteField { Visible, Mirror, ClearCache, Translucent, Alpha, Darkened, Shadow, Parallax };

// Picture sources of the cross-hair: a frame of the weapon set or the tilted flamer.
enum class HudPicture { WeaponFrame, FlameTilt };

struct BehaviourHooks {
  // Sprites. frameSlot indexes the level's sprite slot table.
  bool (*placeSprite)(int sprite, int x, int y, int depth, int frameSlot, bool mirror);
  void (*placeElementSprite)(int slot, int frameSlot, bool mirrored);
  void (*placeHudSprite)(int sprite, int x, int y, HudPicture kind, int set, int frame, bool mirror);
  SpriteView (*spriteView)(int sprite);
  void (*setSprite)(int sprite, SpriteField field, int value);
  void (*frameCut)(int frameSlot, int* cutX, int* cutY);
  // Sound.
  int (*playVoice)(int voice, int volume, int pan, int frequency);
  void (*setVoiceVolume)(int handle, int volume);
  void (*setVoicePan)(int handle, int pan);
  int (*voiceStatus)(int handle);
  void (*stopSound)(int handle);
  void (*requestMusic)(const char* name);
  void (*setFrameRate)(int fps);
  void (*loopSound)(int slot);
  // Spawning and pools.
  void (*spawnElement)(int slot);
  void (*parkElement)(int slot);
  bool (*consumeTakeCount)(int slot);
  void (*respawnFromPool)(int slot);
  void (*pickFreeSpawnSlot)(int slot);
  void (*throwEgg)(int x, int y, int depth, bool forced);
  bool (*eggLimitReached)();
  void (*launchSpecial)(int x, int y, int depth, int kind, int depthOffset);
  // Projection.
  std::int32_t (*projectYMax)(int margin, int depth);
  std::int32_t (*projectYMin)(int margin, int depth);
  void (*screenToWorld)(int sx, int sy, int depth, std::int32_t* wx, std::int32_t* wy);
  // Round flow.
  void (*newGame)();  // the shell installs its NewGame at start-up
  void (*finishRoundHud)(int mode);
  void (*triggerHudFlash)();
  void (*openInfoOverlay)();
  void (*setInfoPanelTexts)();
  // The round's end screens: the result on the HUD, the round-over overlay (the shell's start-up installs them).
  bool (*roundOverShown)();
  void (*openRoundOverOverlay)();
};

namespace behaviour {

// Null entries keep their default: the sprite objects, the sound engine, the
// music, the pacer and the depth projections; the other entries, left null,
// answer false or 0 and do nothing, so the world runs without the shell above it.
void SetBehaviourHooks(const BehaviourHooks& hooks);
const BehaviourHooks& Hooks();
void RenewBehaviourHooks();

}  // namespace behaviour
