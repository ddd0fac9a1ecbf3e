// A test's weapon in hand: every weapon owned, this one selected with its clips
// on the weapon board and loaded.
#pragma once
#include <cstdint>

#include "shell/ui/weapon_board.h"
#include "world/play/state.h"

namespace weaponfix {

inline void Arm(std::int32_t weapon, std::int32_t clips = 2) {
  ui::SetOwnedWeapons(0x3F);
  ui::SetClipCount(weapon, clips);
  ui::ReloadWeapon(weapon);
  ui::SelectWeapon(weapon);
  PlayState.CurrentWeapon = weapon;
}

}  // namespace weaponfix
