// Switching between 640 x 480 and 800 x 600 at run time, and laying the HUD, the
// message panel, the menus and the weapon board out again for the screen size.
#pragma once
#include <cstdint>

constexpr std::uint32_t kAllWeaponsMask = 63;

namespace ui {

// The steps of a switch to w x h (window or full screen as it is).
void SwitchDisplaySize(std::int32_t width, std::int32_t height);
void SwitchTo800x600();
void SwitchTo640x480();
void RebuildHudAndMenus();
// The info panel's eleven texts for the screen, and its score pop-ups cleared.
void SetLevelInfoPanelTexts();
void InitWeaponBoardForScreen();
void ResetWeaponBoardMask();

}  // namespace ui
