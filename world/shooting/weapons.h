// Weapons: clips, the weapons owned, switching, clip and splash upgrades, and
// the two area attacks (blast and burn) of the behaviour engine.
#pragma once
#include <cstdint>

// Weapons 1 pistol, 2 shotgun, 3 sub-machine gun, 4 minigun, 5 laser, 6 flamer.
constexpr int kWeaponRows = 7;  // row 0 unused
constexpr int kUpgradeLevels = 3;
constexpr std::int32_t kMaxClipsGiven = 8;
constexpr std::uint64_t kWeaponSwitchGate = 30;
constexpr std::uint32_t kBoardSwitch = 0x80000;
constexpr std::uint32_t kBoardReload = 0x200000;

// The module's named values: start-up state and reset in one definition. The
// tables hold their defaults until GAME.CFG replaces them.
struct WeaponValues {
  std::int16_t ClipUpgradeTable[kWeaponRows][kUpgradeLevels] = {{0, 0, 0},    {5, 10, 15},  {4, 8, 12},  {10, 20, 30},
                                                                {20, 30, 40}, {15, 20, 30}, {15, 20, 30}};
  std::int16_t SplashUpgradeTable[kWeaponRows][kUpgradeLevels] = {
      {0, 0, 0}, {8, 8, 8}, {30, 40, 50}, {12, 14, 16}, {-8, -6, -4}, {50, 60, 70}, {-50, -30, -15}};
  std::uint8_t ClipUpgradeOwned[kWeaponRows][kUpgradeLevels]{};
  std::uint8_t SplashUpgradeOwned[kWeaponRows][kUpgradeLevels]{};
  std::int32_t WeaponSplash[kWeaponRows]{};  // the splash table's level 0 at start
  std::int32_t WeaponSplashHalf[kWeaponRows]{};
  std::uint64_t WeaponSwitchTick = 0;

  WeaponValues() {
    for (int w = 0; w < kWeaponRows; ++w) {
      WeaponSplash[w] = SplashUpgradeTable[w][0];
      WeaponSplashHalf[w] = WeaponSplash[w] / 2;
    }
  }
};
extern WeaponValues Weapons;
// The tables that the shell and the network read, under their own names.
inline std::int16_t (&ClipUpgradeTable)[kWeaponRows][kUpgradeLevels] = Weapons.ClipUpgradeTable;
inline std::int16_t (&SplashUpgradeTable)[kWeaponRows][kUpgradeLevels] = Weapons.SplashUpgradeTable;
inline std::int32_t (&WeaponSplash)[kWeaponRows] = Weapons.WeaponSplash;
inline std::int32_t (&WeaponSplashHalf)[kWeaponRows] = Weapons.WeaponSplashHalf;

namespace shooting {

void AddWeaponClip(std::int32_t weapon);
std::int32_t WeaponFromBit(std::uint32_t bit);  // 1, 2, 4 .. 32 give 1..6, else 0
bool IsWeaponBitOwned(std::uint32_t bit);
bool IsWeaponOwned(std::int32_t weapon);
void GiveWeapon(std::uint32_t bit);
void RequestWeaponSwitch(std::int32_t weapon);
void PlayWeaponSound(std::int32_t weapon);
void UpgradeWeaponClip(std::int32_t weapon, std::int32_t level);
bool HasClipUpgrade(std::int32_t weapon, std::int32_t level);
bool HasSplashUpgrade(std::int32_t weapon, std::int32_t level);
void UpgradeWeaponSplash(std::int32_t weapon, std::int32_t level);
bool IsCartridgeUseless(std::int32_t slot);
// The clip upgrade a cartridge value 10..23 gives; false for the values that give none.
bool ClipCartridgeUpgrade(std::int32_t cartridge, std::int32_t* weapon, std::int32_t* level);

// GAME.CFG's replacements of the tables. A splash of 0 is refused: the shot
// spread divides by it.
bool SetClipUpgradeSizes(std::int32_t weapon, std::int32_t level1, std::int32_t level2);
bool SetSplashUpgradeValues(std::int32_t weapon, std::int32_t level0, std::int32_t level1, std::int32_t level2);

// Rectangles in screen pixels, open: a sprite position on an edge is outside.
void BlastElementsInRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t factor,
                         std::int32_t player);
void BurnElementsInRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t factor);

// A new game: the marks cleared, the splashes at level 0, the switch gate open.
void ResetWeaponUpgrades();
// Back to the start-up state, the tables at their defaults (tests).
void RenewWeapons();

}  // namespace shooting
