// `WeaponBoard`: the ammunition of the six weapons, the HUD weapon with its clip
// count and row of rounds, and the board the player picks a weapon from.
#pragma once
#include <cstdint>

#include "shell/ui/image_item.h"

constexpr int kBoardWeapons = 7;  // slot 0 the HUD's current weapon, 1..6 the weapons
constexpr int kRoundImages = 7;
constexpr int kRoundStates = 32;
constexpr std::int32_t kMaxClips = 9;

// Command words and results.
constexpr std::uint32_t kBoardShowWeapon = 0x8000;
constexpr std::uint32_t kBoardSwitchOut = 0x10000;
constexpr std::uint32_t kBoardOpen = 0x20000;
constexpr std::uint32_t kBoardClose = 0x40000;
constexpr std::uint32_t kBoardHighlight = 0x80000;
constexpr std::uint32_t kBoardReloadWord = 0x200000;
constexpr std::uint32_t kBoardChoose = 4;
constexpr std::uint32_t kBoardNext = 1;
constexpr std::uint32_t kBoardPrevious = 2;
constexpr std::int32_t kBoardShown = 1, kBoardSwitched = 2, kBoardOpened = 3, kBoardClosed = 4, kBoardBusy = 5;

constexpr std::uint32_t kSlotCurrent = 0x40;
constexpr std::uint32_t kBoardBitOpen = 0x1;
constexpr std::uint32_t kBoardBitShown = 0x2;

struct WeaponSlot {
  std::uint32_t flags = 0;
  std::int32_t pictureWidth = 0, pictureHeight = 0;
  std::int32_t clips = 0;  // 0..9
  ImageItem weaponImage;
  ImageItem digitImage;
};

struct WeaponAmmo {
  std::int32_t rounds = 0;
  std::int32_t fired = 0;
  std::int32_t firstRound = 0;  // 0..6
  // Weapons 1..4: 0 loaded, 1..15 spent and animating, 16 finished. Weapons 5
  // and 6: byte 0 is the gauge level.
  std::uint8_t states[kRoundStates] = {};
};

using WeaponSelectedFn = void (*)(std::int32_t weapon);

struct WeaponBoard {
  std::uint32_t queued = 0;
  std::uint32_t running = 0;
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t highlighted = 0;
  std::int32_t callCounter = 0;
  std::int32_t hoverCounter = 0;
  std::int32_t gaugeRefill = 0;
  std::int32_t current = 1;
  std::int32_t switchTarget = 0;
  std::uint32_t boardBits = 0;
  WeaponSelectedFn onSelected = nullptr;
  WeaponSlot slots[kBoardWeapons];
  std::int32_t clipSizes[kBoardWeapons] = {0, 5, 10, 20, 20, 15, 15};
  std::int32_t pendingClipSizes[kBoardWeapons] = {};
  std::uint32_t ownedMask = 1;
  WeaponAmmo ammo[kBoardWeapons];
  ImageItem roundImages[kRoundImages];
  std::int32_t lastMouseX = -1, lastMouseY = -1;  // the cursor at the previous call
};

extern WeaponBoard Board;

namespace ui {

void ResetWeaponBoard(std::int32_t width, std::int32_t height, WeaponSelectedFn callback);
std::int32_t WeaponBoardCommand(std::uint32_t word);
void SetOwnedWeapons(std::uint32_t mask);
std::uint32_t GetOwnedWeapons();
std::int32_t GetRoundsLeft(std::int32_t weapon);
std::int32_t GetClipCount(std::int32_t weapon);
std::int32_t GetClipSize(std::int32_t weapon);
std::int32_t GetCurrentWeapon();
// The size the weapon's next reload takes, 0 none.
std::int32_t GetPendingClipSize(std::int32_t weapon);
void SetPendingClipSize(std::int32_t weapon, std::int32_t size);
void SetClipCount(std::int32_t weapon, std::int32_t n);
void SelectWeapon(std::int32_t weapon);
void ReloadWeapon(std::int32_t weapon);
void FireRound();
std::int32_t RoundFrameBase(std::int32_t weapon);
void HighlightNextWeapon(std::int32_t weapon);
void HighlightPreviousWeapon();
std::int32_t WeaponHoverTick();
void LayoutRounds();
void FlyOffRounds();
std::int32_t DrawWeaponBoard();
void CloseWeaponBoard();

// The construction state (size 640 x 480, the pistol owned).
void RenewWeaponBoardState();

}  // namespace ui
