// Pictures and sounds loaded once for the whole run: identity pictures, shared voices, weapon frames.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kIdPictureCount = 132;
constexpr int kIdPictureFiles = 110;  // 0..109 from the language archive, the rest blank
constexpr std::size_t kIdPictureBlankBytes = 10000;

constexpr int kWeaponCount = 6;  // weapons 1..6
constexpr std::size_t kWeaponSoundNameSize = 32;
constexpr std::size_t kWeaponHudStride = 64000;  // bytes per weapon
constexpr std::size_t kWeaponHudFrameBytes = 6400;
constexpr int kWeaponHudFrameCount = 43;
constexpr int kFlamerMoveFrameCount = 7;
constexpr std::size_t kFlamerMoveFrameBytes = 4100;
constexpr int kHoleFrameCount = 10;
constexpr std::size_t kHoleFrameBytes = 3000;
constexpr int kSharedSoundCount = 46;  // ids 1..46 from a fresh start

// Content error of a shared frame that does not fit its fixed slot, or a missing picture.
constexpr int kSharedFrameTooBigCode = 1071;  // the name / "Za duzy plik"
constexpr const char* kSharedFrameTooBigCaption = "Za duzy plik";

struct WeaponSounds {
  std::int32_t shot, ts, reload;
  char shotName[kWeaponSoundNameSize], tsName[kWeaponSoundNameSize], reloadName[kWeaponSoundNameSize];
};
// The module's named values: start-up state and reset in one definition.
struct SharedResourceValues {
  std::int32_t BonusVoice{}, ParcelVoice{}, LayoutBonusVoice{}, CartridgeVoice{}, VolumeTestVoice{}, WhistleVoice{};

  std::uint8_t* IdPictures[kIdPictureCount]{};
  std::uint32_t IdPictureBytes[kIdPictureCount]{};

  WeaponSounds WeaponSoundSet[kWeaponCount + 1]{};  // indexed by weapon 1..6; entry 0 unused

  std::int32_t RicochetVoices[3]{};
  std::int32_t MenuItemVoices[2]{};
  std::int32_t BombVoices[2]{};
  std::int32_t FrankVoices[9]{};
  std::int32_t EggVoices[5]{};

  // Weapon w, frame f at w * kWeaponHudStride + f * kWeaponHudFrameBytes.
  std::uint8_t WeaponHudFrames[(kWeaponCount + 1) * kWeaponHudStride]{};
  // The behaviour side calls these FlameTiltFrames.
  std::uint8_t FlamerMoveFrames[kFlamerMoveFrameCount][kFlamerMoveFrameBytes]{};
  std::uint8_t HoleFrames[kHoleFrameCount][kHoleFrameBytes]{};
};
extern SharedResourceValues SharedResources;
// The tables that the shell and the network read, under their own names.
inline std::uint8_t* (&IdPictures)[kIdPictureCount] = SharedResources.IdPictures;
inline WeaponSounds (&WeaponSoundSet)[kWeaponCount + 1] = SharedResources.WeaponSoundSet;
inline std::int32_t (&RicochetVoices)[3] = SharedResources.RicochetVoices;
inline std::int32_t (&MenuItemVoices)[2] = SharedResources.MenuItemVoices;
inline std::uint8_t (&WeaponHudFrames)[(kWeaponCount + 1) * kWeaponHudStride] = SharedResources.WeaponHudFrames;

// The frames each weapon's set holds (the laser has eight).
std::int32_t WeaponHudFramesOf(std::int32_t weapon);

// "PIC\idNNN.pic" 0..109 from LanguagePak; 110..131 blank (zeroed) buffers.
void LoadIdPictures();
void FreeIdPictures();
// The shared voices, then the weapon, flamer and hole frames. Creating the decal
// sprite objects is left to the sprite-object module's hook.
void LoadSharedResources();

// Everything back to the start-up state (tests); frees the identity pictures.
void RenewSharedResources();
