// The paths of the menu items the dispatcher acts on. Nibble 0 of a path is the
// item (counted from 1) on its page, the nibbles above it the items that led
// there from the root page, the root's own in nibble 1. The menu reports a path
// while its item is highlighted, and the path plus `kMenuAnnounce` once when it
// is chosen. The values are fixed by the page order of "MENU.CFG".
#pragma once
#include <cstdint>

// The file whose pages these paths walk (MenuFileName).
constexpr const char* kMenuFileName = "MENU.CFG";

// Paths below this are the root page's own items.
constexpr std::uint32_t kPathRootEnd = 0x10;

// ---- the main menu ("Menu_00") ----
constexpr std::uint32_t kPathOptions = 0x2;
constexpr std::uint32_t kPathCredits = 0x4;
constexpr std::uint32_t kPathQuit = 0x5;
// New game.
constexpr std::uint32_t kPathNewGameScoreChase = 0x11;    // game mode 0
constexpr std::uint32_t kPathNewGameAgainstClock = 0x12;  // game mode 1
constexpr std::uint32_t kPathNewGameNetwork = 0x13;
// Options (value page 3).
constexpr std::uint32_t kPathOptionsDetail = 0x23;
constexpr std::uint32_t kPathOptionsMusic = 0x24;
constexpr std::uint32_t kPathOptionsSound = 0x25;
constexpr std::uint32_t kPathOptionsTune = 0x26;
constexpr std::uint32_t kPathOptionsNetwork = 0x27;
constexpr std::uint32_t kPathOptionsKeyboard = 0x28;
constexpr std::uint32_t kPathOptionsApply = 0x29;
// Options, network game (value page 4).
constexpr std::uint32_t kPathNetworkSpeed = 0x724;
constexpr std::uint32_t kPathNetworkStartLevel = 0x726;
constexpr std::uint32_t kPathNetworkBack = 0x728;
// Options, keyboard (value page 1): up, down, left, right, boss and pause keys.
constexpr std::uint32_t kPathKeysUp = 0x821;
constexpr std::uint32_t kPathKeysPause = 0x826;
constexpr std::uint32_t kPathKeysMouse = 0x827;
constexpr std::uint32_t kPathKeysBack = 0x828;
// Options, keyboard, mouse and weapons (value page 2): fire, reload, weapons 1 to 6.
constexpr std::uint32_t kPathMouseFire = 0x7821;
constexpr std::uint32_t kPathMouseReload = 0x7822;
constexpr std::uint32_t kPathMouseWeapon3 = 0x7825;
constexpr std::uint32_t kPathMouseBoard = 0x7829;
constexpr std::uint32_t kPathMouseBack = 0x782A;
// High scores: the local tables of game modes 0 and 1, the server's, submitting.
constexpr std::uint32_t kPathScoresLocalChase = 0x31;
constexpr std::uint32_t kPathScoresLocalClock = 0x32;
constexpr std::uint32_t kPathScoresServerChase = 0x33;
constexpr std::uint32_t kPathScoresServerClock = 0x34;
constexpr std::uint32_t kPathScoresSubmit = 0x35;

// ---- the in-game menu ("iMenu_00") ----
constexpr std::uint32_t kPathInGameResume = 0x1;
constexpr std::uint32_t kPathInGameOptions = 0x2;
constexpr std::uint32_t kPathInGameLeave = 0x3;
// Options (value page 5).
constexpr std::uint32_t kPathInGameMusic = 0x21;
constexpr std::uint32_t kPathInGameSound = 0x22;
constexpr std::uint32_t kPathInGameTune = 0x23;
constexpr std::uint32_t kPathInGameDetail = 0x24;
constexpr std::uint32_t kPathInGameKeyboard = 0x25;
constexpr std::uint32_t kPathInGameSave = 0x26;
// Options, keyboard (value page 1), and its mouse and weapons page (value page 2).
constexpr std::uint32_t kPathInGameKeysUp = 0x521;
constexpr std::uint32_t kPathInGameKeysPause = 0x526;
constexpr std::uint32_t kPathInGameKeysMouse = 0x527;
constexpr std::uint32_t kPathInGameKeysBack = 0x528;
constexpr std::uint32_t kPathInGameMouseFire = 0x7521;
constexpr std::uint32_t kPathInGameMouseReload = 0x7522;
constexpr std::uint32_t kPathInGameMouseWeapon3 = 0x7525;
constexpr std::uint32_t kPathInGameMouseBack = 0x752A;
