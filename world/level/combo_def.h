// Combinations ([COMBO]) and background sounds ([BKG_RND_SFX]) of a level,
// and their readers.
#pragma once
#include <cstdint>

constexpr int kComboDefCount = 10;
constexpr int kComboMembers = 10;
constexpr int kBackgroundSfxCount = 20;
constexpr std::int16_t kBackgroundSfxMinWidth = 250;  // narrower fields count as this

struct ComboDef {
  char Name[32];
  std::int16_t Members[kComboMembers];  // element slots, in the order of OBJECTS
  std::uint16_t MemberCount;
  std::uint16_t LayerIndex;
  std::uint16_t Points;  // scaled and rounded
  std::uint16_t SoundId;
  std::uint16_t SoundParam1, SoundParam2;  // volume %, width %
  std::uint16_t PosX, PosY;                // layer-picture pixels
  std::uint8_t Closed;                     // will not pay
  std::uint8_t Pending;                    // complete, waits to be paid at DueTick
  std::uint64_t DueTick;
};

struct BackgroundSfxRecord {
  std::uint16_t SoundId;
  std::int16_t Volume;  // percent of the sound level
  std::int16_t PosX;    // world pixels
  std::int16_t Width;   // percent of the screen width
};

// The module's named values: start-up state and reset in one definition.
struct ComboDefValues {
  ComboDef ComboDefs[kComboDefCount]{};
  std::int32_t ComboCount = 0;
  BackgroundSfxRecord BackgroundSfx[kBackgroundSfxCount]{};
  std::int32_t BackgroundSfxCount = 0;
};
extern ComboDefValues ComboDefTables;

namespace level {

// Reads [COMBO] of the open level script; the elements must exist. Without the
// section ComboCount is 0.
void LoadComboSection(int member);
// Reads [BKG_RND_SFX]; without the section BackgroundSfxCount is 0.
void LoadBackgroundSfxSection(int member);

// Both tables empty (tests, start-up).
void RenewComboDefs();

}  // namespace level
