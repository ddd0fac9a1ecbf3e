// The [LAYERS] reader, the layer lookups and the layer pictures of a level.
#include "world/level/layers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/process.h"
#include "os/rand.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/pak.h"
#include "world/drawing/camera.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

LayerValues Layers;

namespace level {

namespace {

constexpr int kTooManyLayersCode = 1007;
constexpr int kBadMainLayerCode = 1008;
constexpr int kLayerValueCode = 1011;
constexpr const char* kLayerValueCaption = "Zla wartosc layera";

// A mask member of the level archive, or nothing when it is empty or missing.
void LoadMask(const char* name, std::uint8_t*& mask, std::uint8_t& owned, std::uint32_t& bytes) {
  if (!PakFileExists(Paks.LevelPak, name)) return;
  const int size = PakFileSize(Paks.LevelPak, name);
  if (size <= 0) return;
  const std::uint32_t cap = static_cast<std::uint32_t>(size) + 16;
  auto* buffer = new std::uint8_t[cap]();
  if (LoadPakEntry(Paks.LevelPak, name, buffer, cap) < 0) {
    delete[] buffer;
    return;
  }
  mask = buffer;
  bytes = static_cast<std::uint32_t>(size);
  owned = 1;
}

void FreeMask(std::uint8_t*& mask, std::uint8_t& owned, std::uint32_t& bytes) {
  if (owned) delete[] mask;
  mask = nullptr;
  owned = 0;
  bytes = 0;
}

// A world value worked out in 64 bits; one its 32-bit field cannot hold is a content error naming the layer.
std::int32_t Fit(std::int64_t v, const char* layer) {
  if (v < INT32_MIN || v > INT32_MAX) FatalContentError(layer, kLayerValueCaption, kLayerValueCode);
  return static_cast<std::int32_t>(v);
}

// The scroll start the script gives and the main layer's world size.
struct LayerGeometry {
  std::int32_t gx = 0, gy = 0;
  std::int32_t mainWidth = 25600, mainHeight = 7200;
};

// Levels 20, 11 and 12 have a main layer of their own size, and 20 and 11 their own scroll start.
void FixLevelGeometry(LayerGeometry& g) {
  if (std::strstr(LevelLoad.LevelPakName, "20")) {
    g.mainWidth = 10870;
    if (SpriteObjectSettings.ScreenWidth == 640) {
      g.gx = 45;
      g.gy = 25;
    } else {
      g.gx = 30;
      g.gy = 10;
    }
  } else if (std::strstr(LevelLoad.LevelPakName, "11")) {
    g.mainWidth = 8000;
    g.mainHeight = 22400;
    if (SpriteObjectSettings.ScreenWidth == 640) g.gx = 16;
  } else if (std::strstr(LevelLoad.LevelPakName, "12")) {
    g.mainWidth = 11160;
  }
}

// An optional WATERMASK, then an optional METALMASK, then the two scroll divisors.
void ReadMasksAndDivisors(ScriptReader& r, Layer& L, const char* name) {
  char word[kScriptTokenSize], b[kScriptTokenSize];
  r.UpperWord(word);
  r.UpperWord(b);
  FreeMask(L.WaterMask, L.WaterMaskOwned, L.WaterMaskBytes);
  FreeMask(L.MetalMask, L.MetalMaskOwned, L.MetalMaskBytes);
  if (std::strcmp(word, "WATERMASK") == 0) {
    LoadMask(b, L.WaterMask, L.WaterMaskOwned, L.WaterMaskBytes);
    r.UpperWord(word);
    r.UpperWord(b);
  }
  if (std::strcmp(word, "METALMASK") == 0) {
    LoadMask(b, L.MetalMask, L.MetalMaskOwned, L.MetalMaskBytes);
    r.Int(L.DivX, name);
    r.Int(L.DivY, name);
  } else {
    L.DivX = ScriptInt(word, name);
    L.DivY = ScriptInt(b, name);
  }
}

// The start scroll and the depth follow from the divisors.
void PlaceLayer(Layer& L, const LayerGeometry& g, const char* name) {
  L.HitSound = -1;
  L.ScrollX = static_cast<float>(std::int64_t(g.gx) * L.DivX);
  L.ScrollY = static_cast<float>(std::int64_t(g.gy) * L.DivY);
  // Depth is a percentage: a divisor that puts it outside 0..100 is no layer the scene can place.
  const std::int64_t depth = 100 - (std::int64_t(L.DivX) * 10) / 16;
  if (depth < 0 || depth > 100) FatalContentError(name, kLayerValueCaption, kLayerValueCode);
  L.Depth = static_cast<std::int32_t>(depth);
}

void ReadLayerOffsets(ScriptReader& r, Layer& L, const char* name) {
  char word[kScriptTokenSize];
  r.Int(L.OffsetX, name);
  r.UpperWord(word);
  if (std::strcmp(word, "TOP") == 0)
    L.OffsetY = kLayerOffsetTop;
  else if (std::strcmp(word, "BOTTOM") == 0)
    L.OffsetY = kLayerOffsetBottom;
  else
    L.OffsetY = ScriptInt(word, name);
}

// SHOOT_SING or any other word, then how shots and the sky treat the layer.
void ReadLayerKind(ScriptReader& r, Layer& L, const char* name) {
  char word[kScriptTokenSize], b[kScriptTokenSize];
  r.UpperWord(word);
  L.ShootSing = std::strcmp(word, "SHOOT_SING") == 0;
  L.Cloud = 0;
  L.Sky = 0;
  r.UpperWord(word);
  if (std::strcmp(word, "NO_COLLISION") == 0) {
    L.CollisionKind = kLayerNoCollision;
  } else if (std::strcmp(word, "TO_SHOOT_L") == 0 || std::strcmp(word, "TO_SHOOT_R") == 0) {
    L.CollisionKind = kLayerToShoot;
    L.Push = word[9] == 'L' ? 30 : -30;
    r.UpperWord(b);
    L.HitSound = LoadScriptSound(Paks.GlobalPak, b);
  } else if (std::strcmp(word, "CLOUD") == 0) {
    L.CollisionKind = kLayerNoCollision;
    L.Cloud = 1;
    r.Int(L.CloudSkyValue, name);
  } else if (std::strcmp(word, "SKY") == 0) {
    L.CollisionKind = kLayerNoCollision;
    L.Sky = 1;
    r.Int(L.CloudSkyValue, name);
  } else {
    L.CollisionKind = kLayerSolid;
  }
}

// One line of the section, from its picture name on, into the next free layer.
void ReadLayer(ScriptReader& r, const char* picture, const LayerGeometry& g) {
  if (Layers.LayerCount >= kLayerCount) FatalContentError("Za duzo layerow", picture, kTooManyLayersCode);
  const std::int32_t n = Layers.LayerCount;
  Layer& L = LayerTable[n];
  std::snprintf(Layers.LayerPictureNames[n], kLayerNameSize, "%.31s", picture);
  const char* name = Layers.LayerPictureNames[n];
  ReadMasksAndDivisors(r, L, name);
  PlaceLayer(L, g, name);
  ReadLayerOffsets(r, L, name);
  ReadLayerKind(r, L, name);
  L.ShotState = 0;
  L.HitValue = 0;
}

void CheckMainLayer() {
  if (Layers.MainLayer >= 0 && Layers.MainLayer < Layers.LayerCount) return;
  char caption[16];
  std::snprintf(caption, sizeof caption, "%d", Layers.MainLayer);
  FatalContentError("Zly numer glownego layera", caption, kBadMainLayerCode);
}

// Every other layer's world scales with the main layer's by its divisors; the camera starts at the script's scroll.
void SizeLayerWorlds(const LayerGeometry& g) {
  Layer& M = LayerTable[Layers.MainLayer];
  M.WorldWidth = g.mainWidth;
  M.WorldHeight = g.mainHeight;
  // A main layer that does not scroll would divide by zero below; it scrolls as 1.
  const std::int64_t mdx = M.DivX ? M.DivX : 1, mdy = M.DivY ? M.DivY : 1;
  const std::int64_t W = SpriteObjectSettings.ScreenWidth, H = SpriteObjectSettings.ScreenHeight;
  for (std::int32_t i = 0; i < Layers.LayerCount; ++i) {
    if (i == Layers.MainLayer) continue;
    Layer& L = LayerTable[i];
    const char* name = Layers.LayerPictureNames[i];
    L.WorldWidth = Fit(((M.WorldWidth - W * 10) / mdx) * L.DivX + W * 10, name);
    L.WorldHeight = Fit(((M.WorldHeight - H * 10) / mdy) * L.DivY + H * 10, name);
    L.WorldHeight480 = Fit(((M.WorldHeight - 4800) / mdy) * L.DivY + 4800, name);
  }
  const char* mainName = Layers.LayerPictureNames[Layers.MainLayer];
  Layers.WorldScrollWidth = Fit(((M.WorldWidth / 10 - W) * 10 / mdx) * 16 + W, mainName);
  Layers.WorldScrollHeight = Fit(((M.WorldHeight / 10 - H) * 10 / mdy) * 16 + H, mainName);
  Camera.CameraX = Fit(std::int64_t(g.gx) * 16 - (Layers.WorldScrollWidth - W) / 2, mainName);
  Camera.CameraY = Fit(std::int64_t(g.gy) * 16 - (Layers.WorldScrollHeight - H) / 2, mainName);
}

}  // namespace

void LoadLayersSection(int script) {
  Layers.LayerCount = 0;
  if (!SeekScriptSection(script, "[LAYERS]")) return;
  ScriptReader r(script);
  LayerGeometry g;
  r.Int(Layers.MainLayer, "[LAYERS]");
  r.Int(g.gx, "[LAYERS]");
  r.Int(g.gy, "[LAYERS]");
  FixLevelGeometry(g);

  char word[kScriptTokenSize];
  r.UpperWord(word);
  for (auto& layer : LayerTable) layer.Depth = 0;
  // The next header ends the layers; so does EOF, which names no picture.
  while (word[0] && word[0] != '[' && std::strcmp(word, "EOF") != 0) {
    ReadLayer(r, word, g);
    ++Layers.LayerCount;
    if (!r.UpperWord(word)) break;  // the script ended: the section ends with it
  }

  if (Layers.LayerCount == 0) return;
  CheckMainLayer();
  SizeLayerWorlds(g);
}

std::int32_t FindLayerPictureName(const char* name, std::int32_t count) {
  count = std::clamp(count, 0, kLayerCount);
  for (std::int32_t i = 0; i < count; ++i) {
    if (std::strcmp(Layers.LayerPictureNames[i], name) == 0) return i;
  }
  return -1;
}

std::int32_t FindLayerByName(const char* name) {
  const std::int32_t i = FindLayerPictureName(name, Layers.LayerCount);
  if (i < 0) FatalContentError("Zla nazwa layera", name, 1005);
  return i;
}

void PickDistinctRandom(std::int16_t* out, std::int32_t n, std::int32_t range) {
  if (n > range) n = std::max(range, 0);
  for (std::int32_t i = 0; i < n; ++i) {
    if (!WorldOptions.SinglePlayer) {
      out[i] = static_cast<std::int16_t>(i);
      continue;
    }
    bool again = true;
    while (again) {
      out[i] = static_cast<std::int16_t>(os::Rand() % range);
      again = false;
      for (std::int32_t j = 0; j < i; ++j) again = again || out[j] == out[i];
    }
  }
}

void LoadLayerPictures() {
  for (std::int32_t i = 0; i < Layers.LayerCount; ++i) {
    const int size = PakFileSize(Paks.LevelPak, Layers.LayerPictureNames[i]);
    if (size < 0) FatalContentError(Layers.LayerPictureNames[i], kMissingMemberCaption, kMissingMemberCode);
    const std::uint32_t cap = static_cast<std::uint32_t>(size) / 2 * 2 + 4;
    if (Layers.LayerPictureOwned[i]) delete[] Layers.LayerPictures[i];
    Layers.LayerPictures[i] = new std::uint8_t[cap]();
    Layers.LayerPictureBytes[i] = cap;
    Layers.LayerPictureMembers[i] = static_cast<std::uint32_t>(size);
    Layers.LayerPictureOwned[i] = 1;
    if (LoadPakEntry(Paks.LevelPak, Layers.LayerPictureNames[i], Layers.LayerPictures[i], cap) < 0) {
      FatalContentError(Layers.LayerPictureNames[i], kMissingMemberCaption, kMissingMemberCode);
    }
  }
}

void UnloadLayers() {
  for (std::int32_t i = 0; i < kLayerCount; ++i) {
    if (Layers.LayerPictureOwned[i]) delete[] Layers.LayerPictures[i];
    Layers.LayerPictures[i] = nullptr;
    Layers.LayerPictureOwned[i] = 0;
    Layers.LayerPictureBytes[i] = 0;
    Layers.LayerPictureMembers[i] = 0;
    Layers.LayerPictureNames[i][0] = 0;
    Layer& L = LayerTable[i];
    FreeMask(L.WaterMask, L.WaterMaskOwned, L.WaterMaskBytes);
    FreeMask(L.MetalMask, L.MetalMaskOwned, L.MetalMaskBytes);
  }
}

void RenewLayers() {
  UnloadLayers();
  // Built in place: the tiles make the record too large for a fresh copy on the stack.
  RebuildInPlace(Layers);
}

}  // namespace level
