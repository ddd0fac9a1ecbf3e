// The HUD sprite table, the weapon board's selection callback and the graphics
// detail switches: what the shell hands the front end and the world.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kHudSpriteCount = 250;
// The table (it owns its sprites) and the switches: start-up state and reset in one definition.
struct WeaponGlueValues {
  std::uint8_t* HudSpriteTable[kHudSpriteCount] = {};
  std::uint32_t HudSpriteBytes[kHudSpriteCount] = {};
  std::uint8_t DetailElementShadows = 1, DetailClouds = 1;
};
extern WeaponGlueValues WeaponGlue;

namespace shell {

// Frees the sprites and sets every detail switch on again (tests).
void RenewWeaponGlue();

// Every HUD sprite from the global archive (the logo from the language archive).
void LoadHudSprites();
void FreeHudSprites();
// One member into HUD sprite n, replacing what was there; false when the
// number is outside the table or the archive does not hold the member.
[[nodiscard]] bool LoadHudSprite(int number, const char* member);
// The sprite n and its length (null when empty).
const std::uint8_t* HudSprite(int number, std::size_t* len);
// The member name of HUD sprite n ("" for the numbers that stay empty).
void HudSpriteName(int number, char* out, std::size_t cap);

void OnWeaponSelected(std::int32_t weapon);
// Levels 0-2 switch the four off, 6-10 on; any other level changes nothing.
// Two of them are the scenery's layer shadows (drawn from level 4, also while
// the camera moves from 5), kept in the world's SceneDraw.
void SetGraphicsDetail(std::int32_t level);

}  // namespace shell
