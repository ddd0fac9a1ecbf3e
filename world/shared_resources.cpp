// The run's shared pictures and sounds, loaded once before the first level.
#include "world/shared_resources.h"

#include <cstdio>
#include <cstring>

#include "os/text.h"
#include "platform/pak.h"
#include "sound/game_sound.h"
#include "world/level/resources.h"
#include "world/level/script.h"

// Fills the sounds and pictures that stay loaded across levels. Sounds go through level::LoadSound
// into voice ids, HUD, flamer and hole frames into fixed slots, and id pictures into heap buffers
// owned through IdPictures. A missing or oversized picture is reported through FatalContentError.
// LoadSharedResources must finish its sounds before it records where the level sounds begin; the
// id pictures have their own load and free calls.
SharedResourceValues SharedResources;

namespace {

// Per weapon 1..6: shot, ts, reload.
constexpr const char* kWeaponSoundNames[kWeaponCount][3] = {
    {"pistol_sh.wav", "pistol_ts.wav", "pistol_rl.wav"},    {"shotgun_sh.wav", "shotgun_ts.wav", "shotgun_rl.wav"},
    {"SUBMGUN_sh.wav", "SUBMGUN_ts.wav", "SUBMGUN_rl.wav"}, {"MINIGUN_sh.wavR", "MINIGUN_ts.wav", "MINIGUN_rl.wav"},
    {"LASER_sh.wav", "LASER_ts.wav", "LASER_rl.wav"},       {"FLAMER_sh.wav", "FLAMER_ts.wav", "FLAMER_rl.wav"},
};
// Indexed by weapon - 1. The loader adds frame number and extension, so weapon 2 starts at
// SG\SHOTGUN_F01.SPR.
constexpr const char* kWeaponHudStems[kWeaponCount] = {"SG\\CELOWNIK1B", "SG\\SHOTGUN", "SG\\RABINPOZIOM",
                                                       "SG\\MINIGUN",    "SG\\LASER",   "SG\\MIOTACZ"};
// The laser set is read before the minigun set.
constexpr int kWeaponHudOrder[kWeaponCount] = {1, 2, 3, 5, 4, 6};

// Weapon sounds sit under their own folder in the sound pak: pistol_sh.wav is looked up as
// GUNSFX\pistol_sh.wav.
std::int32_t WeaponSound(const char* name) {
  char path[48];
  std::snprintf(path, sizeof path, "GUNSFX\\%s", name);
  return level::LoadSound(Paks.SoundPak, path);
}

// A member into a fixed slot; one that does not fit is a content error.
void LoadFixed(int pak, const char* name, std::uint8_t* slot, std::size_t bytes) {
  // The size is asked first so that an oversized member gets its own caption and code, apart from
  // a missing one. A member smaller than the slot is accepted.
  const int size = PakFileSize(pak, name);
  if (size < 0) level::FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
  if (static_cast<std::size_t>(size) > bytes)
    level::FatalContentError(name, kSharedFrameTooBigCaption, kSharedFrameTooBigCode);
  if (level::LoadPakEntry(pak, name, slot, static_cast<std::uint32_t>(bytes)) < 0) {
    level::FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
  }
}

}  // namespace

// Weapon 5 has one frame more than the rest. The loader takes its frame count from here, so a
// higher number needs both the files and room within kWeaponHudStride.
std::int32_t WeaponHudFramesOf(std::int32_t weapon) { return weapon == 5 ? 8 : 7; }

void LoadIdPictures() {
  for (int i = 0; i < kIdPictureFiles; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "PIC\\id%03d.pic", i);
    const int size = PakFileSize(Paks.LanguagePak, name);
    if (size < 0) level::FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
    // Releases the buffer of an earlier load, so the function can run again; on the first run the
    // pointer must be null.
    delete[] IdPictures[i];
    const std::uint32_t bytes = static_cast<std::uint32_t>(size);
    // The buffer is zeroed, and an empty member still gets one byte, although its recorded size
    // stays 0.
    IdPictures[i] = new std::uint8_t[bytes ? bytes : 1]();
    SharedResources.IdPictureBytes[i] = bytes;
    if (level::LoadPakEntry(Paks.LanguagePak, name, IdPictures[i], bytes) < 0) {
      level::FatalContentError(name, kMissingMemberCaption, kMissingMemberCode);
    }
  }
  // The front end renders names into these; they start blank.
  for (int i = kIdPictureFiles; i < kIdPictureCount; ++i) {
    delete[] IdPictures[i];
    IdPictures[i] = new std::uint8_t[kIdPictureBlankBytes]();
    SharedResources.IdPictureBytes[i] = kIdPictureBlankBytes;
  }
}

void FreeIdPictures() {
  for (int i = 0; i < kIdPictureCount; ++i) {
    delete[] IdPictures[i];
    // Nulling the pointer makes a second free, or the delete in a later LoadIdPictures, do
    // nothing.
    IdPictures[i] = nullptr;
    SharedResources.IdPictureBytes[i] = 0;
  }
}

void LoadSharedResources() {
  for (int i = 0; i < 3; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "RICOCHET%02d.WAV", i + 1);
    RicochetVoices[i] = level::LoadSound(Paks.SoundPak, name);
  }
  for (int w = 1; w <= kWeaponCount; ++w) {
    // WeaponSoundSet is indexed by the weapon number itself, from 1, while the name table starts
    // at 0.
    WeaponSounds& s = WeaponSoundSet[w];
    os::CopyText(s.shotName, sizeof s.shotName, kWeaponSoundNames[w - 1][0]);
    os::CopyText(s.tsName, sizeof s.tsName, kWeaponSoundNames[w - 1][1]);
    os::CopyText(s.reloadName, sizeof s.reloadName, kWeaponSoundNames[w - 1][2]);
  }
  for (int w = 1; w <= kWeaponCount; ++w) {
    WeaponSounds& s = WeaponSoundSet[w];
    // Loads by the names copied into the set above, so the copying loop has to run first.
    s.shot = WeaponSound(s.shotName);
    s.ts = WeaponSound(s.tsName);
    s.reload = WeaponSound(s.reloadName);
  }
  SharedResources.BonusVoice = level::LoadSound(Paks.SoundPak, "UBOTBONUS.WAV");
  SharedResources.ParcelVoice = level::LoadSound(Paks.SoundPak, "PACZKA.WAV");
  SharedResources.LayoutBonusVoice = level::LoadSound(Paks.SoundPak, "BONUS07.WAV");
  SharedResources.CartridgeVoice = level::LoadSound(Paks.SoundPak, "PACZKAZ.WAV");
  SharedResources.VolumeTestVoice = level::LoadSound(Paks.SoundPak, "VOLTEST.WAV");
  AlarmVoice = level::LoadSound(Paks.SoundPak, "BUDZIK2.WAV");
  SharedResources.WhistleVoice = level::LoadSound(Paks.SoundPak, "GWIZDEK.WAV");
  MenuItemVoices[0] = level::LoadSound(Paks.SoundPak, "MENUITEM0.WAV");
  MenuItemVoices[1] = level::LoadSound(Paks.SoundPak, "MENUITEM1.WAV");
  // Two voices of one name: not shared while the special name is "XXX".
  std::snprintf(LevelResources.SpecialSoundName, sizeof LevelResources.SpecialSoundName, "XXX");
  SharedResources.BombVoices[0] = level::LoadSound(Paks.SoundPak, "BOMBA.WAV");
  SharedResources.BombVoices[1] = level::LoadSound(Paks.SoundPak, "BOMBA.WAV");
  // Set only after both loads; set earlier, it would let the second load share the first one's
  // voice.
  std::snprintf(LevelResources.SpecialSoundName, sizeof LevelResources.SpecialSoundName, "BOMBA.WAV");
  for (int i = 0; i < 9; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "FRANK%02d.WAV", i + 1);
    SharedResources.FrankVoices[i] = level::LoadSound(Paks.SoundPak, name);
  }
  for (int i = 0; i < 5; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "EGG%02d.WAV", i + 1);
    SharedResources.EggVoices[i] = level::LoadSound(Paks.SoundPak, name);
  }
  // The next free slot marks the end of the shared sounds. A shared sound loaded after this line
  // would fall in the level's range.
  LevelResources.FirstLevelSoundId = LevelResources.NextSoundSlot;

  for (const int w : kWeaponHudOrder) {
    for (int f = 0; f < WeaponHudFramesOf(w); ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "%s_F%02d.SPR", kWeaponHudStems[w - 1], f + 1);
      // Rows are found by the weapon number, not number - 1, so row 0 is left unfilled here.
      // Weapon 2's fourth frame, file _F04, goes to 2 * kWeaponHudStride + 3 *
      // kWeaponHudFrameBytes.
      LoadFixed(Paks.SpritePak, name, WeaponHudFrames + w * kWeaponHudStride + f * kWeaponHudFrameBytes,
                kWeaponHudFrameBytes);
    }
  }
  for (int f = 0; f < kFlamerMoveFrameCount; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "SG\\MIOTACZRUCH_F%02d.SPR", f + 1);
    // File numbers start at 1 and array indices at 0, so _F01 fills frame 0; the hole frames below
    // follow the same rule.
    LoadFixed(Paks.SpritePak, name, SharedResources.FlamerMoveFrames[f], kFlamerMoveFrameBytes);
  }
  for (int f = 0; f < kHoleFrameCount; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "STRZALM_F%02d.B8", f + 1);
    LoadFixed(Paks.SpritePak, name, SharedResources.HoleFrames[f], kHoleFrameBytes);
  }
}

void RenewSharedResources() {
  // The buffers are freed explicitly, because assigning a fresh record does not release them.
  FreeIdPictures();
  SharedResources = SharedResourceValues{};
  AlarmVoice = 0;  // the sound layer's, filled by this loader
}
