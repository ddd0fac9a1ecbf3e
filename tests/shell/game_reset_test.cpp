// The whole-game reset: the links and hooks one test installs are gone for the
// next, as a fresh process has them (a name-entry link left installed kept a
// later game's name entry waiting on a dialog nobody answers).
#include <gtest/gtest.h>

#include <cstdio>

#include "support/game_reset.h"
#include "world/level_section.h"

namespace {

std::int32_t NoElement(const char*) { return -1; }

TEST(GameReset, LinksAndHooksComeBackAsAFreshProcessHasThem) {
  const LevelSectionLinks fresh = GetLevelSectionLinks();
  InstallFrontEndPanels();
  ASSERT_NE(GetOverlayLinks().pollNameEntryDialog, nullptr);
  ASSERT_NE(GetScreenLinks().drawCrossHair, nullptr);
  LevelSectionLinks l = fresh;
  l.find_element = NoElement;
  SetLevelSectionLinks(&l);

  ResetGameForTests();

  EXPECT_EQ(GetOverlayLinks().pollNameEntryDialog, nullptr);
  EXPECT_EQ(GetOverlayLinks().openNameEntryDialog, nullptr);
  EXPECT_EQ(GetScreenLinks().drawCrossHair, nullptr);
  EXPECT_EQ(GetScreenLinks().drawCursorSprites, nullptr);
  EXPECT_EQ(GetLevelSectionLinks().find_element, fresh.find_element);
}

// Named values other layers read come back with their module's reset; the
// player's sound levels once outlived every reset.
TEST(GameReset, NamedValuesComeBackAsAFreshProcessHasThem) {
  NetSetupState = kSetupLobby;
  NetGameSettings[kSettingLevel] = 4;
  PeerCount = 3;
  PeerHudRow[2] = 1;
  NetSetupGamePort = 40123;
  std::snprintf(ServerAddress, sizeof ServerAddress, "%s", "127.0.0.1");
  std::snprintf(PlayerName, sizeof PlayerName, "%s", "ODA");
  std::snprintf(FormEmail, sizeof FormEmail, "%s", "a@b");
  SettingsStore.inWindow = 1;
  MusicVolume = 5;
  SoundVolume = 7;
  MusicChoice = 2;
  AlarmVoice = 12;
  KeyState[30] = 0x80;
  CharEdge['a'] = 2;
  MouseButtons = 3;
  JoystickStates[1].present = 1;
  CpuMhz = 999;
  ClockFrequency = 1000;
  TasksPaused = 1;
  SoundReady = 1;
  SoundChannels[5].playPos = 77;
  PrimaryFormat.rate = 22050;
  MenuInput = 8;
  InMainMenu = 0;
  SetGraphicsDetail(0);
  HudSpriteTable[3] = new std::uint8_t[4]{};
  HudSpriteBytes[3] = 4;

  ResetGameForTests();

  const NetSetupValues net;
  EXPECT_EQ(NetSetupState, net.NetSetupState);
  EXPECT_EQ(NetGameSettings[kSettingLevel], 0u);
  EXPECT_EQ(PeerCount, 0);
  EXPECT_EQ(PeerHudRow[2], 0);
  EXPECT_EQ(NetSetupGamePort, 0);
  EXPECT_STREQ(ServerAddress, "");
  EXPECT_STREQ(PlayerName, "");
  EXPECT_STREQ(FormEmail, "");
  EXPECT_EQ(SettingsStore.inWindow, 0u);
  const SoundSettingsValues sound;
  EXPECT_EQ(MusicVolume, sound.MusicVolume);
  EXPECT_EQ(MusicVolume, 127);
  EXPECT_EQ(SoundVolume, 100);
  EXPECT_EQ(MusicChoice, 0);
  EXPECT_EQ(AlarmVoice, 0);
  EXPECT_EQ(KeyState[30], 0);
  EXPECT_EQ(CharEdge['a'], 0);
  EXPECT_EQ(MouseButtons, 0u);
  EXPECT_EQ(JoystickStates[1].present, 0);
  EXPECT_EQ(CpuMhz, 0u);
  EXPECT_EQ(ClockFrequency, ~std::uint64_t{0});
  EXPECT_EQ(TasksPaused.load(), 0u);
  EXPECT_EQ(SoundReady, 0u);
  EXPECT_EQ(SoundChannels[5].playPos, 0u);
  EXPECT_EQ(PrimaryFormat.rate, os::AudioFormat{}.rate);
  EXPECT_EQ(MenuInput, 0);
  EXPECT_EQ(InMainMenu, 1);
  // Detail 0 left the shadows and decals off for every later test.
  EXPECT_EQ(DetailElementShadows, 1);
  EXPECT_EQ(DetailClouds, 1);
  EXPECT_EQ(HudSpriteTable[3], nullptr);
  EXPECT_EQ(HudSpriteBytes[3], 0u);
}

}  // namespace
