// The whole-game reset: the links and hooks one test installs are gone for the
// next, as a fresh process has them (a name-entry link left installed kept a
// later game's name entry waiting on a dialog nobody answers).
#include <gtest/gtest.h>

#include <cstdio>

#include "support/game_reset.h"
#include "world/level/section.h"
#include "world/level/section_links.h"

namespace {

// Checks that one call of RenewGameForTests puts the game's process-wide state back to its start
// values. Both tests work the same way: they dirty global tables and structs directly or through
// the modules' own calls, run the reset once, then compare. The expected values come from a copy
// taken before the changes, from literals, or from a values struct built with its defaults. State
// left behind would leak into whichever test runs next in the same process.
std::int32_t NoElement(const char*) { return -1; }

TEST(GameReset, LinksAndHooksComeBackAsAFreshProcessHasThem) {
  // Copied by value before anything is installed, so the later SetLevelSectionHooks cannot alter
  // it. The test therefore needs the section hooks to be untouched when it starts.
  const LevelSectionHooks fresh = level::GetLevelSectionHooks();
  ui::InstallFrontEndPanels();
  // These two checks prove that the installation really filled the entries; without them the null
  // checks after the reset could pass on tables that were empty all along.
  ASSERT_NE(ui::GetOverlayHooks().pollNameEntryDialog, nullptr);
  ASSERT_NE(ui::GetScreenHooks().drawCrossHair, nullptr);
  // Starts from the whole fresh table and swaps one entry, so the other section links stay as they
  // were. NoElement cannot be the fresh entry, since it is local to this file.
  LevelSectionHooks l = fresh;
  l.findElement = NoElement;
  level::SetLevelSectionHooks(&l);

  RenewGameForTests();

  EXPECT_EQ(ui::GetOverlayHooks().pollNameEntryDialog, nullptr);
  EXPECT_EQ(ui::GetOverlayHooks().openNameEntryDialog, nullptr);
  EXPECT_EQ(ui::GetScreenHooks().drawCrossHair, nullptr);
  EXPECT_EQ(ui::GetScreenHooks().drawCursorSprites, nullptr);
  // Compared with the copy rather than with null, because the fresh table may hold a function of
  // its own here.
  EXPECT_EQ(level::GetLevelSectionHooks().findElement, fresh.findElement);
}

// Named values other layers read come back with their module's reset; the
// player's sound levels once outlived every reset.
TEST(GameReset, NamedValuesComeBackAsAFreshProcessHasThem) {
  // A value written in this block has to differ from its fresh one, or its check after the reset
  // proves nothing. Anyone adding a field needs both halves: the dirty value here and the expected
  // one below.
  NetSetup.NetSetupState = kSetupLobby;
  GameSetup.NetGameSettings[kSettingLevel] = 4;
  GameSetup.PeerCount = 3;
  PlayerHudRow[2] = 1;
  NetSetup.NetSetupGamePort = 40123;
  std::snprintf(Settings.ServerAddress, sizeof Settings.ServerAddress, "%s", "127.0.0.1");
  std::snprintf(Settings.PlayerName, sizeof Settings.PlayerName, "%s", "ODA");
  std::snprintf(Settings.FormEmail, sizeof Settings.FormEmail, "%s", "a@b");
  Settings.SettingsStore.inWindow = 1;
  SoundSettings.MusicVolume = 5;
  SoundSettings.SoundVolume = 7;
  SoundSettings.MusicChoice = 2;
  AlarmVoice = 12;
  KeyState[30] = 0x80;
  InputLayer.CharEdge['a'] = 2;
  InputLayer.MouseButtons = 3;
  InputLayer.JoystickStates[1].present = 1;
  TaskLayer.CpuMhz = 999;
  TaskLayer.ClockFrequency = 1000;
  TaskLayer.TasksPaused = 1;
  SoundEngine.SoundReady = 1;
  SoundEngine.SoundChannels[5].playPos = 77;
  SoundEngine.PrimaryFormat.rate = 22050;
  MenuCommands.MenuInput = 8;
  // Dirtied with 0 because the fresh value is 1. StartPending and TextBlendEnabled further down
  // are the same; a reset that merely zeroed memory would fail on all three.
  MenuCommands.InMainMenu = 0;
  shell::SetGraphicsDetail(0);
  // The array passes to the table: the test keeps no pointer of its own and never deletes it, and
  // the slot is expected to be null after the reset.
  WeaponGlue.HudSpriteTable[3] = new std::uint8_t[4]{};
  WeaponGlue.HudSpriteBytes[3] = 4;
  Startup.LanguageFonts[2][7] = 9;
  // Writing at kGlobalFontSize - 1 catches a reset that clears only the front of the buffer. The
  // bar's ramp below is marked at its far index for the same reason.
  Startup.GlobalFonts[8][kGlobalFontSize - 1] = 9;
  Startup.LanguageFontBytes[2] = 100;
  Startup.GlobalFontBytes[8] = 100;
  Startup.serviceLog.emplace_back("window");
  GameHooks.BossBarMeters[4].width = 30;
  GameHooks.BossBarMeters[4].ramp[kBarRampSize - 1] = 5;
  CreditsModule.CreditsPageShown = 1;
  PlayState.Round.ResultHudShown = 1;
  std::snprintf(LocalisedText[kTextLoadingCaption], kLocalisedTextSize, "%s", "PAUSE");
  Language.LanguageNumber = 11;
  MenuModule.MenuCursorX = 40;
  MenuModule.MenuCursorY = 50;
  MenuModule.LastKeyMessage = kEscapeKeyWord;
  OptionPages.FireIsKey = 1;
  OptionPages.ReloadIsKey = 1;
  OptionPages.OptionStepCounter = [] { return std::uint64_t{7}; };
  OptionPages.PlayVolumeTestSound = [](std::int32_t) {};
  WorldOptions.GameOptions.highestStage = 5;
  // These references point into Startup's font buffers, which the reset clears as well. Both sides
  // have to go together, or a reference would still claim 3 bytes of an emptied font.
  WidgetEnv.FontSetA[0] = {Startup.LanguageFonts[0], 3};
  WidgetEnv.FontSetL[8] = {Startup.GlobalFonts[8], 3};
  WidgetEnv.TextBlendEnabled = 0;
  // A last session's transport: queued and batched records, the handshake.
  Transport.PeerEventQueues[1].count = 3;
  Transport.PeerEventQueues[1].events[2].type = 105;
  Transport.PeerBatchBuffers[2].words[0] = 4;
  Transport.PeerBatchBuffers[2].words[4] = 9;
  Transport.ReadyPending = 1;
  Transport.StartPending = 0;
  Transport.NetClock = 600;
  Transport.StatusAwaited[3] = 1;
  Transport.StatusMisses[3] = 2;
  Transport.ConnectionLost = 1;
  Transport.RoundOverOpened = 1;
  Transport.LastSentScore = 90;
  Transport.FlushCounter = 12;
  Transport.SettingsReceived = 1;
  Transport.SetupAcked[2] = 1;
  Transport.ReceivedGameSettings.peerCount = 3;
  // The dialog models and the sessions.
  NetDialogs.LocalChatDialog.lineCount = 2;
  NetDialogs.RefuseOpen = true;
  // Points at a member of the same struct, so the reset has to bring this back to null as well as
  // renewing the manager itself.
  NetDialogs.ActiveDialogManager = &NetDialogs.DialogManager;
  ServerForms.HighScoreFormModel.score0 = 500;
  ListingNetSession.playerLimit = 4;
  GameNetSession.connectionCount = 2;
  // Null is the dirty value here: a fresh session holds NullNetCallback, not an empty pointer.
  ServerNetSession.receiveCallback = nullptr;
  NetSessions.NetCheckResult = [](std::uint32_t, const char*) { return std::uint32_t{1}; };
  Overlay.OverlayScreen = kOverlayCredits;
  Overlay.CreditsResult = 2;
  FrontEnd.BossPlayerWasPaused = 1;
  Screens.LoadPercentShown = 40;

  RenewGameForTests();

  // A default-built struct supplies the expected values, so these checks follow a changed default
  // by themselves. The variable does not get in the way of net::NullNetCallback below, because
  // name lookup before :: ignores variables.
  const NetSetupValues net;
  EXPECT_EQ(NetSetup.NetSetupState, net.NetSetupState);
  EXPECT_EQ(GameSetup.NetGameSettings[kSettingLevel], 0u);
  EXPECT_EQ(GameSetup.PeerCount, 0);
  EXPECT_EQ(PlayerHudRow[2], 0);
  EXPECT_EQ(NetSetup.NetSetupGamePort, 0);
  EXPECT_STREQ(Settings.ServerAddress, "");
  EXPECT_STREQ(Settings.PlayerName, "");
  EXPECT_STREQ(Settings.FormEmail, "");
  EXPECT_EQ(Settings.SettingsStore.inWindow, 0u);
  const SoundSettingsValues sound;
  EXPECT_EQ(SoundSettings.MusicVolume, sound.MusicVolume);
  // The literal pins the default itself; the line before would still pass if the struct's initial
  // volume were changed.
  EXPECT_EQ(SoundSettings.MusicVolume, 127);
  EXPECT_EQ(SoundSettings.SoundVolume, 100);
  EXPECT_EQ(SoundSettings.MusicChoice, 0);
  EXPECT_EQ(AlarmVoice, 0);
  EXPECT_EQ(KeyState[30], 0);
  EXPECT_EQ(InputLayer.CharEdge['a'], 0);
  EXPECT_EQ(InputLayer.MouseButtons, 0u);
  EXPECT_EQ(InputLayer.JoystickStates[1].present, 0);
  EXPECT_EQ(TaskLayer.CpuMhz, 0u);
  // The fresh frequency has all 64 bits set, so clearing the struct to zero would not restore it.
  EXPECT_EQ(TaskLayer.ClockFrequency, ~std::uint64_t{0});
  EXPECT_EQ(TaskLayer.TasksPaused.load(), 0u);
  EXPECT_EQ(SoundEngine.SoundReady, 0u);
  EXPECT_EQ(SoundEngine.SoundChannels[5].playPos, 0u);
  EXPECT_EQ(SoundEngine.PrimaryFormat.rate, os::AudioFormat{}.rate);
  EXPECT_EQ(MenuCommands.MenuInput, 0);
  EXPECT_EQ(MenuCommands.InMainMenu, 1);
  // Detail 0 left the shadows and decals off for every later test.
  EXPECT_EQ(WeaponGlue.DetailElementShadows, 1);
  EXPECT_EQ(WeaponGlue.DetailClouds, 1);
  EXPECT_EQ(WeaponGlue.HudSpriteTable[3], nullptr);
  EXPECT_EQ(WeaponGlue.HudSpriteBytes[3], 0u);
  EXPECT_EQ(Startup.LanguageFonts[2][7], 0);
  EXPECT_EQ(Startup.GlobalFonts[8][kGlobalFontSize - 1], 0);
  EXPECT_EQ(Startup.LanguageFontBytes[2], 0);
  EXPECT_EQ(Startup.GlobalFontBytes[8], 0);
  EXPECT_TRUE(shell::ServiceLog().empty());
  EXPECT_EQ(GameHooks.BossBarMeters[4].width, 0);
  EXPECT_EQ(GameHooks.BossBarMeters[4].ramp[kBarRampSize - 1], 0);
  EXPECT_EQ(CreditsModule.CreditsPageShown, 0);
  EXPECT_EQ(PlayState.Round.ResultHudShown, 0);
  EXPECT_STREQ(LocalisedText[kTextLoadingCaption], "");
  EXPECT_EQ(Language.LanguageNumber, 0u);
  const MenuSystemValues menu;
  EXPECT_EQ(MenuModule.MenuCursorX, menu.MenuCursorX);
  EXPECT_EQ(MenuModule.MenuCursorY, menu.MenuCursorY);
  EXPECT_EQ(MenuModule.LastKeyMessage, menu.LastKeyMessage);
  EXPECT_EQ(OptionPages.FireIsKey, 0);
  EXPECT_EQ(OptionPages.ReloadIsKey, 0);
  EXPECT_EQ(OptionPages.OptionStepCounter, nullptr);
  EXPECT_EQ(OptionPages.PlayVolumeTestSound, nullptr);
  // A zeroed block is only the starting point; SetDefaultGameOptions fills it, and the reset has
  // to arrive at the same highestStage.
  GameOptionsBlock options{};
  play::SetDefaultGameOptions(options, 1);
  EXPECT_EQ(WorldOptions.GameOptions.highestStage, options.highestStage);
  EXPECT_EQ(WidgetEnv.FontSetA[0].data, nullptr);
  EXPECT_EQ(WidgetEnv.FontSetL[8].len, 0u);
  EXPECT_EQ(WidgetEnv.TextBlendEnabled, 1);
  EXPECT_EQ(Transport.PeerEventQueues[1].count, 0);
  EXPECT_EQ(Transport.PeerEventQueues[1].events[2].type, 0u);
  EXPECT_EQ(Transport.PeerBatchBuffers[2].words[0], 0u);
  EXPECT_EQ(Transport.PeerBatchBuffers[2].words[4], 0u);
  EXPECT_EQ(Transport.ReadyPending, 0);
  EXPECT_EQ(Transport.StartPending, 1);
  EXPECT_EQ(Transport.NetClock, 0);
  EXPECT_EQ(Transport.StatusAwaited[3], 0);
  EXPECT_EQ(Transport.StatusMisses[3], 0);
  EXPECT_EQ(Transport.ConnectionLost, 0);
  EXPECT_EQ(Transport.RoundOverOpened, 0);
  EXPECT_EQ(Transport.LastSentScore, 0);
  EXPECT_EQ(Transport.FlushCounter, 0);
  EXPECT_EQ(Transport.SettingsReceived, 0);
  EXPECT_EQ(Transport.SetupAcked[2], 0);
  EXPECT_EQ(Transport.ReceivedGameSettings.peerCount, 0);
  EXPECT_EQ(NetDialogs.LocalChatDialog.lineCount, 0);
  EXPECT_FALSE(NetDialogs.RefuseOpen);
  EXPECT_EQ(NetDialogs.ActiveDialogManager, nullptr);
  EXPECT_EQ(ServerForms.HighScoreFormModel.score0, 0);
  EXPECT_EQ(ListingNetSession.playerLimit, 0);
  EXPECT_EQ(GameNetSession.connectionCount, 0);
  // A session starts and resets with the callback that answers 0.
  EXPECT_EQ(ServerNetSession.receiveCallback, &net::NullNetCallback);
  // This session's callback was not touched above, only its playerLimit, so the check shows that
  // the reset leaves a working callback there and not a null one.
  EXPECT_EQ(ListingNetSession.receiveCallback, &net::NullNetCallback);
  // The reset has to put the default function back in place of the lambda; null would be wrong
  // here, unlike for the two option page hooks.
  EXPECT_EQ(NetSessions.NetCheckResult, &net::DefaultNetCheckResult);
  const OverlayState overlay;
  EXPECT_EQ(Overlay.OverlayScreen, overlay.OverlayScreen);
  EXPECT_EQ(Overlay.CreditsResult, overlay.CreditsResult);
  EXPECT_EQ(FrontEnd.BossPlayerWasPaused, FrontEndState{}.BossPlayerWasPaused);
  EXPECT_EQ(Screens.LoadPercentShown, StateScreenState{}.LoadPercentShown);
}

}  // namespace
