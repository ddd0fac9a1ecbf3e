// The level's sprite slots and sound ids, loaded by name; the level's heap blocks.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kSpriteSlotCount = 12000;  // the last slot is never handed out
constexpr int kFrameSlotMapSize = 2400;  // frames of one actor
constexpr int kSoundNameCount = 1000;
constexpr std::size_t kSoundNameSize = 32;  // 31 characters and the terminator
constexpr int kLevelAllocCapacity = 20000;
constexpr std::int32_t kBombSoundId = 999;  // the two shared bomb voices
constexpr std::size_t kLoadingItemNameSize = 64;

// Content errors of the resource loaders.
constexpr int kNoSpriteSlotCode = 1067;        // "Exception 1067" / "Oooo!"
constexpr int kSoundNameTooLongCode = 1;       // the name / "Za dluga nazwa dzwieku"
constexpr int kMissingMemberCode = 1068;       // the name / "Brak pliku"
constexpr int kBadSpriteFileCode = 1069;       // the name / "Zly plik sprite'a"
constexpr int kTooManyLevelBlocksCode = 1070;  // "Za duzo blokow poziomu" / "Oooo!"
constexpr int kCutSoundFileCode = 1076;        // the name / "Zly plik dzwieku"
constexpr const char* kCutSoundFileCaption = "Zly plik dzwieku";
constexpr const char* kMissingMemberCaption = "Brak pliku";
constexpr const char* kBadSpriteFileCaption = "Zly plik sprite'a";

// The loading screen's step; the shell installs it (null: none).
using LoadingProgressStepFn = void (*)(const char* name);

// The module's named values: start-up state and reset in one definition.
struct LevelResourceValues {
  // Sprite images of the level: SpriteSlotTable[slot] is the loaded sprite file.
  std::uint8_t* SpriteSlotTable[kSpriteSlotCount]{};
  std::uint32_t SpriteSlotBytes[kSpriteSlotCount]{};  // the buffer size of each image
  std::uint8_t SpriteSlotOwned[kSpriteSlotCount]{};
  std::int16_t SpriteSlotCutOffsetX[kSpriteSlotCount]{}, SpriteSlotCutOffsetY[kSpriteSlotCount]{};
  std::int16_t SpriteSlotHotspotX[kSpriteSlotCount]{}, SpriteSlotHotspotY[kSpriteSlotCount]{};
  // One past the highest slot a load has filled: the unload walks only these.
  std::int32_t SpriteSlotHighWater = 0;
  // The slot of each frame of the actor being read.
  std::uint32_t FrameSlotMap[kFrameSlotMapSize]{};

  // The sound registry: ids are voice numbers of the sound engine (1..199 play).
  char SoundNameTable[kSoundNameCount][kSoundNameSize]{};
  std::int32_t LastSoundIndex = 0;
  std::int32_t NextSoundSlot = 1;
  std::int32_t FirstLevelSoundId = 1;
  char SpecialSoundName[16] = "XXX";  // "XXX" until the shared bomb voices are loaded, then "BOMBA.WAV"
  char LoadingItemName[kLoadingItemNameSize]{};

  void* LevelAllocList[kLevelAllocCapacity]{};
  std::int32_t LevelAllocCount = 0;

  LoadingProgressStepFn ProgressStep = nullptr;
};
extern LevelResourceValues LevelResources;
// The tables that the shell and the network read, under their own names.
inline std::uint8_t* (&SpriteSlotTable)[kSpriteSlotCount] = LevelResources.SpriteSlotTable;

namespace level {

void SetLoadingProgressStepHook(LoadingProgressStepFn hook);

// The first free slot; fatal 1067 when that is the last one.
std::int32_t FindFreeSpriteSlot();
// Loads a sprite file into a new slot and maps frameIndex to it. Width and height
// come from bytes 32/34 of the file, or 6/8 with headerFlag (animation frames).
[[nodiscard]] std::int32_t LoadSpriteFile(int pak, std::int32_t frameIndex, const char* name, bool headerFlag,
                                          std::int32_t* bytes, std::int32_t* width, std::int32_t* height);
// One progress step, then the whole member into buffer (capacity bytes).
[[nodiscard]] int LoadPakEntry(int pak, const char* name, void* buffer, std::uint32_t capacity);
// Allocates (size / 2) * 2 + 4 bytes (new[]; the caller owns them), reads the member
// into them and returns its size.
[[nodiscard]] int LoadPakEntryAlloc(int pak, const char* name, std::uint8_t** out);

// A sound id for a WAV name: loaded once and shared, a final 'R' loops it.
[[nodiscard]] std::int32_t LoadSound(int pak, const char* name);
[[nodiscard]] std::int32_t LoadScriptSound(int pak, const char* name);
// The id of an already loaded name (upper-cased in place), -1 to load it, 999 for the bomb.
std::int32_t FindLoadedSound(char* name);
std::int32_t CreateSoundSlot(const void* wav, std::uint32_t wavBytes, bool loop);
void SetSoundName(std::int32_t id, const char* name);

// Blocks from AllocLevelBlock, freed with the level.
void RegisterLevelAlloc(void* block);
void FreeLevelAllocs();
// A zeroed block of `bytes` registered with the level.
void* AllocLevelBlock(std::size_t bytes);

// The level unload's share: sprite slots, sound names and level voices, the heap blocks.
void UnloadLevelResources();
// Everything back to the start-up state, the shared sounds included (tests): the
// level unloaded and the shared voices freed, then the record rebuilt.
void RenewLevelResources();

}  // namespace level
