// The level's sprite slots and sound registry, whole-member loads, the level's heap blocks.
#include "world/level/resources.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/image_formats.h"
#include "os/le_bytes.h"
#include "os/process.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/pak.h"
#include "sound/sound_engine.h"
#include "sound/stream.h"
#include "sound/wav.h"
#include "world/level/script.h"

LevelResourceValues LevelResources;

namespace level {

namespace {

// A member's size, or the content error of a member the archive does not hold.
std::uint32_t MemberSizeOrFail(int pak, const char* name) {
  const int size = PakFileSize(pak, name);
  if (size < 0) FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
  return static_cast<std::uint32_t>(size);
}

// Whether a sprite file's image holds every pixel its head promises: a plain
// image its rows, a run-length one codes that cover width x height. A frame
// cut short would draw blank or as garbage.
bool SpriteImageWhole(const std::uint8_t* file, std::uint32_t size, std::uint64_t pixels) {
  const std::uint8_t type = file[sprite_file::kTypeAt];
  const std::uint8_t* image = file + sprite_file::kHeadBytes;
  const std::uint64_t len = size - sprite_file::kHeadBytes;
  switch (type) {
    case 0:
    case 1: return len >= 4 + pixels * 2;
    case 3: {
      std::uint64_t covered = 0;
      for (std::uint64_t at = 6; covered < pixels && at + 2 <= len;) {
        if (le::U16(image + at) != 0xFFFF) {
          ++covered;
          at += 2;
        } else {
          if (at + 6 > len) return false;
          covered += le::U16(image + at + 4);
          at += 6;
        }
      }
      return covered >= pixels;
    }
    case 5: {
      if (len < 6) return false;
      std::uint64_t covered = 0;
      for (std::uint64_t at = 6 + le::U16(image + 4); covered < pixels && at < len;) {
        if (image[at] != 0xFF) {
          ++covered;
          ++at;
        } else {
          if (at + 3 > len) return false;
          covered += image[at + 2];
          at += 3;
        }
      }
      return covered >= pixels;
    }
    default: return true;  // types that prepare nothing
  }
}

}  // namespace

void SetLoadingProgressStepHook(LoadingProgressStepFn hook) { LevelResources.ProgressStep = hook; }

std::int32_t FindFreeSpriteSlot() {
  std::int32_t slot = 0;
  while (slot < kSpriteSlotCount - 1 && SpriteSlotTable[slot]) ++slot;
  if (slot >= kSpriteSlotCount - 1) FatalContentError("Exception 1067", "Oooo!", kNoSpriteSlotCode);
  return slot;
}

std::int32_t LoadSpriteFile(int pak, std::int32_t frameIndex, const char* name, bool headerFlag, std::int32_t* bytes,
                            std::int32_t* width, std::int32_t* height) {
  const std::uint32_t size = MemberSizeOrFail(pak, name);
  // The head must hold the width and height read below.
  if (size < (headerFlag ? 10u : 36u)) FatalContentError(name, kBadSpriteFileCaption, kBadSpriteFileCode);
  const std::int32_t slot = FindFreeSpriteSlot();
  if (frameIndex >= 0 && frameIndex < kFrameSlotMapSize)
    LevelResources.FrameSlotMap[frameIndex] = static_cast<std::uint32_t>(slot);
  const std::uint32_t cap = size / 2 * 2 + 2;
  auto* buffer = new std::uint8_t[cap]();
  SpriteSlotTable[slot] = buffer;
  LevelResources.SpriteSlotBytes[slot] = cap;
  LevelResources.SpriteSlotOwned[slot] = 1;
  if (slot >= LevelResources.SpriteSlotHighWater) LevelResources.SpriteSlotHighWater = slot + 1;
  if (LoadPakEntry(pak, name, buffer, cap) < 0) FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
  const std::int32_t w = le::U16(buffer + (headerFlag ? 6 : 32));
  const std::int32_t h = le::U16(buffer + (headerFlag ? 8 : 34));
  // 65535 x 65535 x 2 does not fit the 32-bit size; such a frame is no sprite the game can hold.
  const std::int64_t frameBytes = std::int64_t(w) * h * 2;
  if (frameBytes > INT32_MAX) FatalContentError(name, kBadSpriteFileCaption, kBadSpriteFileCode);
  if (!headerFlag && !SpriteImageWhole(buffer, size, std::uint64_t(w) * std::uint64_t(h)))
    FatalContentError(name, kBadSpriteFileCaption, kBadSpriteFileCode);
  if (width) *width = w;
  if (height) *height = h;
  if (bytes) *bytes = static_cast<std::int32_t>(frameBytes);
  return slot;
}

int LoadPakEntry(int pak, const char* name, void* buffer, std::uint32_t capacity) {
  os::CopyText(LevelResources.LoadingItemName, sizeof LevelResources.LoadingItemName, name);
  if (LevelResources.ProgressStep) LevelResources.ProgressStep(LevelResources.LoadingItemName);
  return LoadPakFile(pak, name, buffer, 0, false, capacity);
}

int LoadPakEntryAlloc(int pak, const char* name, std::uint8_t** out) {
  os::CopyText(LevelResources.LoadingItemName, sizeof LevelResources.LoadingItemName, name);
  const std::uint32_t size = MemberSizeOrFail(pak, name);
  const std::uint32_t cap = size / 2 * 2 + 4;
  auto* buffer = new std::uint8_t[cap]();
  *out = buffer;
  if (LoadPakEntry(pak, name, buffer, cap) < 0) FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
  return static_cast<int>(size);
}

std::int32_t FindLoadedSound(char* name) {
  if (std::strlen(name) >= kSoundNameSize) FatalContentError(name, "Za dluga nazwa dzwieku", kSoundNameTooLongCode);
  os::AsciiUpperInPlace(name);
  if (std::strcmp(name, "XXX") == 0 || std::strcmp(name, "BOMBA.WAV") == 0) {
    return std::strcmp(LevelResources.SpecialSoundName, "XXX") == 0 ? -1 : kBombSoundId;
  }
  // Several elements play these at once, each with its own voice.
  if (std::strcmp(name, "SAMOLOT.WAV") == 0 || std::strcmp(name, "RAKIETA.WAV") == 0) return -1;
  for (std::int32_t id = 0; id <= LevelResources.LastSoundIndex && id < kSoundNameCount; ++id) {
    if (std::strcmp(LevelResources.SoundNameTable[id], name) == 0) return id;
  }
  return -1;
}

std::int32_t CreateSoundSlot(const void* wav, std::uint32_t wavBytes, bool loop) {
  // 999 names the bomb; a level never gets it as its own id.
  if (LevelResources.NextSoundSlot == kBombSoundId) ++LevelResources.NextSoundSlot;
  const std::int32_t id = LevelResources.NextSoundSlot++;
  // Looping voices take frequency control: their pitch follows the element.
  // The engine ignores voices from 200 up, which levels may reach.
  if (id < kSoundVoiceCount) (void)LoadWavToVoice(id, wav, wavBytes, loop ? kSoundCtrlFrequency : 0);
  return id;
}

void SetSoundName(std::int32_t id, const char* name) {
  if (id < 0 || id >= kSoundNameCount) return;
  os::CopyText(LevelResources.SoundNameTable[id], kSoundNameSize, name);
  if (id > LevelResources.LastSoundIndex) LevelResources.LastSoundIndex = id;
}

std::int32_t LoadSound(int pak, const char* name) {
  // The length is checked before anything is copied into the name field.
  const std::size_t n = std::strlen(name);
  bool loop = n > 0 && os::AsciiUpper(name[n - 1]) == 'R';
  const std::size_t keep = loop ? n - 1 : n;
  if (keep >= kSoundNameSize) FatalContentError(name, "Za dluga nazwa dzwieku", kSoundNameTooLongCode);
  char work[kSoundNameSize];
  std::memcpy(work, name, keep);
  work[keep] = 0;
  const std::int32_t found = FindLoadedSound(work);
  if (found != -1) return found;
  const std::uint32_t size = MemberSizeOrFail(pak, work);
  std::vector<std::uint8_t> scratch(size ? size : 1);
  if (LoadPakEntry(pak, work, scratch.data(), static_cast<std::uint32_t>(scratch.size())) < 0) {
    FatalContentError(work, kMissingMemberCaption, kMissingMemberCode);
  }
  // A WAV cut short would load as silence, or as part of itself, without a word.
  WavImage wav;
  (void)ReadWavImage(scratch.data(), size, &wav);
  if (wav.cut) FatalContentError(work, kCutSoundFileCaption, kCutSoundFileCode);
  const std::int32_t id = CreateSoundSlot(scratch.data(), size, loop);
  SetSoundName(id, work);
  return id;
}

std::int32_t LoadScriptSound(int pak, const char* name) { return LoadSound(pak, name); }

void RegisterLevelAlloc(void* block) {
  if (LevelResources.LevelAllocCount >= kLevelAllocCapacity) {
    delete[] static_cast<std::uint8_t*>(block);
    FatalContentError("Za duzo blokow poziomu", "Oooo!", kTooManyLevelBlocksCode);
  }
  LevelResources.LevelAllocList[LevelResources.LevelAllocCount++] = block;
}

void FreeLevelAllocs() {
  for (std::int32_t i = 0; i < LevelResources.LevelAllocCount; ++i) {
    delete[] static_cast<std::uint8_t*>(LevelResources.LevelAllocList[i]);
    LevelResources.LevelAllocList[i] = nullptr;
  }
  LevelResources.LevelAllocCount = 0;
}

void* AllocLevelBlock(std::size_t bytes) {
  auto* block = new std::uint8_t[bytes ? bytes : 1]();
  RegisterLevelAlloc(block);
  return block;
}

void UnloadLevelResources() {
  // Only loads fill slots, and only below the mark.
  for (int slot = 0; slot < LevelResources.SpriteSlotHighWater && slot < kSpriteSlotCount; ++slot) {
    LevelResources.SpriteSlotCutOffsetX[slot] = LevelResources.SpriteSlotCutOffsetY[slot] = 0;
    if (SpriteSlotTable[slot] && LevelResources.SpriteSlotOwned[slot]) delete[] SpriteSlotTable[slot];
    SpriteSlotTable[slot] = nullptr;
    LevelResources.SpriteSlotBytes[slot] = 0;
    LevelResources.SpriteSlotOwned[slot] = 0;
  }
  LevelResources.SpriteSlotHighWater = 0;
  for (auto& name : LevelResources.SoundNameTable) name[0] = 0;
  for (std::int32_t id = LevelResources.FirstLevelSoundId; id < LevelResources.NextSoundSlot; ++id) FreeVoice(id);
  LevelResources.NextSoundSlot = LevelResources.FirstLevelSoundId;
  LevelResources.LastSoundIndex = 0;
  FreeLevelAllocs();
}

void RenewLevelResources() {
  UnloadLevelResources();
  for (std::int32_t id = 1; id < LevelResources.NextSoundSlot; ++id) FreeVoice(id);
  // Built in place: the slot tables are too large for a fresh copy on the stack.
  RebuildInPlace(LevelResources);
}

}  // namespace level
