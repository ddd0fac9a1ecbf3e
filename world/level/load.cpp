// The level loading sequence and the unload of the previous level.
#include "world/level/load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/text.h"
#include "platform/file_io.h"
#include "platform/fresh_record.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/actors/reader.h"
#include "world/behaviour/state.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/level/section.h"
#include "world/level/section_links.h"
#include "world/level/surfaces.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/spawning/element.h"
#include "world/spawning/element_spawn.h"
#include "world/spawning/spawn_pass.h"

namespace level {

namespace {

// A frame callback that never comes (no display, a film in front) must not hold
// the load forever: after this many pumps the loader serves the job itself.
constexpr int kMaxPumpsPerRequest = 600;

void Call(void (*fn)()) {
  if (fn) fn();
}

// The name without a directory: the member names and the level's number tests use it.
const char* StemOf(const char* name) {
  const char* s = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') s = p + 1;
  return s;
}

void Format(char (&out)[kLevelFileNameSize], const char* format, const char* name) {
  std::snprintf(out, sizeof out, format, name);
}

// Pumps messages and frames until the frame callback has cleared the flag.
void AwaitFrameCallback(std::uint8_t& request, void (*serve)()) {
  for (int i = 0; request; ++i) {
    if (!CurrentDisplay() || FileLayer.IoProgressHook == DefaultIoProgress || i >= kMaxPumpsPerRequest) {
      if (i >= kMaxPumpsPerRequest) DebugTrace("level load: no frame served the request; served directly");
      serve();
      request = 0;
      break;
    }
    FileLayer.IoProgressHook("", 0, 0);
  }
}

void ServeSpawn() { spawning::SpawnLevelObjects(); }

std::int32_t FindElementLink(const char* name) { return spawning::FindElementByName(name); }
void SetElementCombo(std::int32_t element, std::int16_t combo) {
  if (element >= 0 && element < kElementCount) ElementTable[element].ComboIndex = combo;
}

void LinkSectionReaders() {
  LevelSectionHooks links = GetLevelSectionHooks();
  links.findElement = FindElementLink;
  links.setElementCombo = SetElementCombo;
  SetLevelSectionHooks(&links);
}

void DeleteLevelSpriteObjects() {
  for (int i = 0; i < kSpriteObjectCount; ++i) {
    if (i >= kFirstDecalSpriteObject && i < kFirstDecalSpriteObject + kDecalSpriteObjectCount) continue;
    SpriteObject* o = SpriteObjectTable[i];
    if (!o) continue;
    if (o->poolSlot >= 0 && o->poolSlot < kSurfacePoolSize) SurfacePool[o->poolSlot].ReleaseSurface();
    // The own allocation goes whatever the drawing mode now is; a frame is never freed.
    DeleteSpriteObject(o, 1);
    SpriteObjectTable[i] = nullptr;
  }
}

}  // namespace

void SetLevelLoadHooks(const LevelLoadHooks& hooks) { LevelLoad.Hooks = hooks; }
const LevelLoadHooks& GetLevelLoadHooks() { return LevelLoad.Hooks; }

void MakeLevelFileNames(const char* name) {
  const char* stem = StemOf(name);
  os::CopyText(LevelLoad.LevelStem, sizeof LevelLoad.LevelStem, stem);
  Format(LevelLoad.LevelPakName, "%s.PAK", name);
  Format(LevelLoad.LevelCfgName, "%s.CFG", stem);
  bool mode1 = PlayState.GameMode == kGameModeAgainstClock;
  if (LevelTraits().musicFollowsTemporaryMode)
    mode1 = !(LevelLoad.Hooks.temporaryMode1 && LevelLoad.Hooks.temporaryMode1());
  Format(LevelLoad.LevelMusicName, mode1 ? "%sC.MUZ" : "%s.MUZ", name);
  Format(LevelLoad.LevelAltMusicName, "%sB.MUZ", name);
}

void UnloadLevel() {
  DeleteLevelSpriteObjects();
  ReleaseLevelSurfaces();
  UnloadLayers();
  UnloadLevelResources();  // sprite slots, sound names and level voices, level blocks
  actors::UnloadActorTables();
  // Parameters to their defaults; the TAKE cursor back at the normal list.
  ResetLevelParameters();
  // A script without [LEVEL] must not spawn the last level's objects.
  LevelObjects.LevelObjectCount = 0;
  ComboDefTables.ComboCount = 0;
  ComboDefTables.BackgroundSfxCount = 0;
  // The spawning and behaviour values are the level's; the mascot's power and
  // the egg damage belong to the game and outlive it.
  spawning::ResetSpawning();
  const std::int32_t power = BehaviourValues.FrankPower;
  const std::uint8_t eggDamage = BehaviourValues.EggDamageOn;
  behaviour::ResetBehaviourState();
  BehaviourValues.FrankPower = power;
  BehaviourValues.EggDamageOn = eggDamage;
}

void LoadLevel(const char* name) {
  if (!name) name = "";
  spawning::InstallSpriteWorldView();
  LinkSectionReaders();
  PrepareLevelSectionLoad();
  ActorDefs.BgColourSet = 0;
  Call(LevelLoad.Hooks.prepareLevelSwitch);
  play::FreeMeterSprites();
  LevelLoad.RespawnQueuedAtSpawn = 0;
  for (int i = 0; i < 200; ++i) StopSound(i | 0x200);
  for (int ch = 1; ch <= 4; ++ch) StopSound(ch);
  LevelLoad.LevelObjectsSpawned = 0;
  LevelLoad.LevelReady = 0;
  UnloadLevel();
  ResetSurfaceSlots();
  spawning::FreeAllElements();
  MakeLevelFileNames(name);

  Paks.LevelPak = OpenPak(LevelLoad.LevelPakName, kPakStreamFlags);
  LevelLoad.LevelScript = OpenPakFile(Paks.LevelPak, LevelLoad.LevelCfgName, "t");
  // Random bytes or an empty file would load as an empty level that counts as won.
  if (!ScriptHasASection(LevelLoad.LevelScript))
    FatalContentError(LevelLoad.LevelCfgName, kNoSectionCaption, kNoSectionCode);
  LoadLayersSection(LevelLoad.LevelScript);
  Call(LevelLoad.Hooks.resetClocks);
  actors::LoadActorsSection(LevelLoad.LevelScript);
  LoadLevelSection(LevelLoad.LevelScript);
  spawning::ApplyTakeOnly();
  Elements.ElementCount = 0;
  LevelLoad.LevelOneCycleCount = 0;
  LoadLayerPictures();

  LevelLoad.SpawnRequest = 1;
  AwaitFrameCallback(LevelLoad.SpawnRequest, ServeSpawn);
  LevelSurfaces.SpriteSurfaceCount = LevelSurfaces.NextSurfaceSlot;
  LevelLoad.LevelObjectsSpawned = 1;

  ComboDefTables.ComboCount = 0;
  LoadComboSection(LevelLoad.LevelScript);
  LoadBackgroundSfxSection(LevelLoad.LevelScript);
  (void)ClosePakFile(LevelLoad.LevelScript);
  (void)ClosePak(Paks.LevelPak);
  LevelLoad.LevelScript = -1;
  Paks.LevelPak = -1;

  LevelLoad.SurfaceRebuildRequest = 1;
  AwaitFrameCallback(LevelLoad.SurfaceRebuildRequest, RebuildLevelSurfaces);
  LevelLoad.LevelReady = 1;

  const std::int32_t layers = std::clamp(Layers.LayerCount, 0, kLayerCount);
  for (std::int32_t i = 0; i < layers; ++i) {
    Layer& L = LayerTable[i];
    if (L.OffsetY == kLayerOffsetBottom) {
      L.OffsetY = L.WorldHeight / 10 - L.PictureHeight + 1;
      L.AnchorShift = L.OffsetY - (L.WorldHeight480 / 10 - L.PictureHeight + 1);
    } else {
      L.AnchorShift = 0;
    }
  }
  Call(LevelLoad.Hooks.resetClocks);
  play::PrepareLevelRound();
  if (!std::strstr(LevelLoad.LevelStem, "12")) StopSound(5);
}

void ServeLevelLoadRequests() {
  if (LevelLoad.SpawnRequest) {
    spawning::SpawnLevelObjects();
    LevelLoad.SpawnRequest = 0;
  }
  if (LevelLoad.SurfaceRebuildRequest) {
    RebuildLevelSurfaces();
    LevelLoad.SurfaceRebuildRequest = 0;
  }
}

void RestoreLevelSurfaces() {
  if (LevelLoad.LevelObjectsSpawned) BuildLevelSurfaces(0);
}

void RenewLevelLoad() {
  UnloadLevel();
  spawning::FreeAllElements();
  ResetLevelSurfaces();
  play::FreeMeterSprites();
  RebuildInPlace(LevelLoad);
}

}  // namespace level
