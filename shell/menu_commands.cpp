// Keys and clicks to menu input, menu codes to their effects, the idle timer and the detail option.
#include "shell/menu_commands.h"

#include "graphics/localised_text.h"
#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/menu_paths.h"
#include "shell/settings.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/widget_env.h"
#include "sound/game_sound.h"
#include "world/play/game_options.h"

// Turns keys and mouse buttons into one menu input per call and carries out the codes the menu
// returns. Each full DispatchMenuCommand reads the highlighted item from the MenuEvent stored
// earlier, gathers the arrow keys, acts on that stored code, adds Enter, clicks and held buttons,
// and then lets ui::UpdateMenu produce the next MenuEvent. A choice therefore takes effect one
// call after it is made, which lets a page being left hand its values to the settings first.
// MenuCommands holds the shared values; g holds the installed links and the last mouse position.
MenuCommandValues MenuCommands;

namespace shell {

namespace {
constexpr std::uint8_t kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyUp = 0xC8, kKeyDown = 0xD0;
constexpr std::uint8_t kKeyReturn = 0x1C, kKeyPadEnter = 0x9C, kKeyEscape = 0x01;

struct State {
  MenuCommandHooks links{};
  std::int32_t lastMouseX = 0, lastMouseY = 0;
};
State g;

// A null link yields a value-initialised result, so 0 or false, and a null void link is simply
// skipped. Callers must cope with a zero answer: without screenWidth, for example, the apply
// option sees width 0 and switches no mode.
template <class F, class... A>
auto Call(F* f, A... a) -> decltype(f(a...)) {
  using R = decltype(f(a...));
  if (!f) return R();
  return f(a...);
}

std::uint32_t Value(int page, int item) { return ui::GetItemValue(MenuModule.Menu, page, item); }

// The code of a path whose item is chosen.
constexpr std::uint32_t Chosen(std::uint32_t path) { return kMenuAnnounce + path; }

bool IsFireOrReload(std::uint32_t path) {
  return path == kPathMouseFire || path == kPathMouseReload || path == kPathInGameMouseFire ||
         path == kPathInGameMouseReload;
}

// The highlighted item holds a binding: by its path, and by its flag so that
// every binding item is exempt (weapons 4 to 6 among them).
bool KeyBindingHighlighted(std::uint32_t path) {
  if (IsArrowExemptItem(path)) return true;
  // currentItem is checked against itemCount before it indexes the array, so a menu without a
  // highlighted item answers false.
  const int item = MenuModule.Menu.currentItem;
  return item >= 0 && item < MenuModule.Menu.itemCount &&
         (MenuModule.Menu.items[item].flags & menu_flag::kKeyBinding) && MenuModule.Menu.state == 0;
}

// The sound settings, the options block and the music channel take the volume together, so what is
// stored and what is heard agree.
void SetMusicVolume(std::int32_t volume) {
  SoundSettings.MusicVolume = WorldOptions.GameOptions.musicVolume = volume;
  Call(g.links.setMusicChannelVolume, volume);
}

// Called again on each dispatch while the tune item is highlighted, so the music restarts only
// when the choice differs from the stored one. The push keeps the other menu's options page in
// step.
void ChangeMusicChoice(std::int32_t choice, int otherPage) {
  const std::int32_t before = SoundSettings.MusicChoice;
  SoundSettings.MusicChoice = WorldOptions.GameOptions.musicChoice = choice;
  ui::PushSettingsToMenuPage(otherPage);
  if (choice != before) PlayLevelMusic(1);
}

// The board is filled before the overlay opens on it. Variants 0 and 1 show the local tables, 2
// and 3 the server's, and any other number falls to the last case.
void OpenBoard(std::int32_t variant) {
  switch (variant) {
    case 0: FillBoardFromList1(); break;
    case 1: FillBoardFromList2(); break;
    case 2: FillBoardFromCopy1(); break;
    default: FillBoardFromCopy2(); break;
  }
  Call(g.links.openHighScoreOverlay, variant);
  if (SoundSettings.MusicChoice == 0) RequestMusic("HIDISP.PCM", 0);
}

// Pages that are entered get their values from the block first, so what is shown
// and what a later save pulls back are the stored options.
void EnterValuePage(int page) {
  ui::PushSettingsToMenuPage(page);
  ui::SetMenuValuesPage(MenuModule.Menu, page);
}

// Cases with Chosen answer the one-time announcement of a pick. Cases with a bare path repeat on
// each call while the item is highlighted, so what they do must bear repeating with an unchanged
// value.
void ActMain(std::uint32_t e) {
  switch (e) {
    case Chosen(kPathNewGameScoreChase):
    case Chosen(kPathNewGameAgainstClock):
      Call(g.links.setGameMode, e == Chosen(kPathNewGameScoreChase) ? kGameModeScoreChase : kGameModeAgainstClock);
      Call(g.links.setReturnToLobby, false);
      Call(g.links.newGameFromMenu);  // the round flow starts the game
      break;
    case Chosen(kPathScoresLocalChase): OpenBoard(0); break;
    case Chosen(kPathScoresLocalClock): OpenBoard(1); break;
    case Chosen(kPathScoresServerChase): OpenBoard(2); break;
    case Chosen(kPathScoresServerClock): OpenBoard(3); break;
    case Chosen(kPathNewGameNetwork):
      Call(g.links.resetSessionClose);
      Call(g.links.openNameEntryDialog, LocalisedText[kTextNameEntryTitle], Settings.PlayerName, 10);
      // Once netSetupState reports a value other than 0, DispatchMenuCommand returns at its first
      // test, so the menu stays still while the set-up runs.
      Call(g.links.setNetSetupState, 1);
      Call(g.links.setReturnToLobby, true);
      Call(g.links.loadNetGameOptions);
      break;
    case Chosen(kPathScoresSubmit):
      Call(g.links.resetSubmission);
      Call(g.links.setNetSetupState, 16);
      break;
    case Chosen(kPathOptions):
    case Chosen(kPathNetworkBack):
    case Chosen(kPathMouseBack): EnterValuePage(3); break;
    // The keyboard page's own way back (or Escape) returns to the options page,
    // which must show its own values again, not the bindings.
    case Chosen(kPathKeysBack):
      // The bindings must be pulled out of page 1 before the options page is entered, or edits
      // made there would not reach the settings.
      ui::PullSettingsFromMenuPage(1);
      EnterValuePage(3);
      break;
    case Chosen(kPathOptionsNetwork): EnterValuePage(4); break;
    case kPathNetworkStartLevel: ui::ClampMenuOption(); break;
    case Chosen(kPathOptionsKeyboard): EnterValuePage(1); break;
    case Chosen(kPathKeysMouse): EnterValuePage(2); break;
    case kPathOptionsMusic:
      SetMusicVolume(ui::MusicVolumeFromPercent(static_cast<std::int32_t>(Value(3, 3))));
      ui::PushSettingsToMenuPage(5);
      break;
    case kPathOptionsSound:
      SoundSettings.SoundVolume = WorldOptions.GameOptions.soundVolume = static_cast<std::int32_t>(Value(3, 4));
      ui::PreviewSoundVolume();
      ui::PushSettingsToMenuPage(5);
      break;
    case kPathOptionsTune: ChangeMusicChoice(static_cast<std::int32_t>(Value(3, 5)), 5); break;
    case kPathOptionsDetail:
      WorldOptions.GameOptions.detail = static_cast<std::int32_t>(Value(3, 2));
      ui::PushSettingsToMenuPage(5);
      break;
    case Chosen(kPathCredits): Call(g.links.openCreditsOverlay); break;
    case Chosen(kPathQuit):
      // Stores the present display mode for the next start; this has to precede SaveSettings to be
      // written with it.
      Settings.SettingsStore.inWindow = Call(g.links.fullScreen) ? 0 : 1;
      SaveSettings();
      MenuCommands.InMainMenu = 0;
      Call(g.links.startFade, kFadeExitSlideshow);
      break;
    case Chosen(kPathOptionsApply): {
      // ReadEnterAndClick pulled page 3 when the item was pressed, one call earlier, so the
      // settings saved here already match the page.
      SaveSettings();
      const std::int32_t width = Call(g.links.screenWidth);
      // Value 0 asks for 640x480 and 1 for 800x600. The mode changes only when the current width
      // belongs to the other choice, so applying an unchanged size leaves the display alone.
      const std::uint32_t wanted = Value(3, 1);
      if (width == 640 && wanted == 1) Call(g.links.switchTo800x600);
      if (width == 800 && wanted == 0) Call(g.links.switchTo640x480);
      break;
    }
    default: break;
  }
}

// The two menus reuse path numbers: 0x24 is the detail item here but the music volume in ActMain.
// That is why ActOnMenuEvent must choose by InMainMenu.
void ActInGame(std::uint32_t e) {
  switch (e) {
    case Chosen(kPathInGameLeave):
      if (WorldOptions.SinglePlayer) {
        Call(g.links.startFade, kFadeReopenMainMenu);
        Call(g.links.stopAllSounds);
      } else {
        Call(g.links.leaveNetworkRound);
      }
      break;
    case Chosen(kPathInGameResume):
      MenuCommands.MenuOpen = 0;
      Call(g.links.queuePauseState, 0);
      break;
    case Chosen(kPathInGameOptions):
    case Chosen(kPathInGameMouseBack): EnterValuePage(5); break;
    case Chosen(kPathInGameKeysBack):
      ui::PullSettingsFromMenuPage(1);
      EnterValuePage(5);
      break;
    case Chosen(kPathInGameKeyboard): EnterValuePage(1); break;
    case Chosen(kPathInGameSave): SaveSettings(); break;
    case Chosen(kPathInGameKeysMouse): EnterValuePage(2); break;
    case kPathInGameMusic:
      // The page holds a percentage and the channel takes 0 to 128 for it: 50 becomes 50 * 128 /
      // 100 = 64, and 99 becomes 126 because the division drops the fraction.
      SetMusicVolume(static_cast<std::int32_t>(Value(5, 0)) * 128 / 100);
      ui::PushSettingsToMenuPage(3);
      break;
    case kPathInGameSound:
      SoundSettings.SoundVolume = WorldOptions.GameOptions.soundVolume = static_cast<std::int32_t>(Value(5, 1));
      ui::PreviewSoundVolume();
      ui::PushSettingsToMenuPage(3);
      break;
    case kPathInGameTune: ChangeMusicChoice(static_cast<std::int32_t>(Value(5, 2)), 3); break;
    case kPathInGameDetail:
      WorldOptions.GameOptions.detail = static_cast<std::int32_t>(Value(5, 3));
      ui::PushSettingsToMenuPage(3);
      break;
    default: break;
  }
}

// The highlighted item and what kind of input it takes.
struct Highlight {
  std::uint32_t path;
  bool levelItem;  // a volume or speed: the arrows and buttons step it while held
  bool keyItem;    // a binding: Enter and clicks capture a key or button
};

Highlight ReadHighlight() {
  Highlight h{};
  // The mask keeps the low 28 bits, ample for the longest path here, 0x782A, so an announced
  // choice can still be matched to its item.
  h.path = MenuCommands.MenuEvent & 0x0FFFFFFF;
  h.levelItem = MenuCommands.InMainMenu
                    ? (h.path == kPathOptionsMusic || h.path == kPathOptionsSound || h.path == kPathNetworkSpeed)
                    : (h.path == kPathInGameMusic || h.path == kPathInGameSound);
  h.keyItem = KeyBindingHighlighted(h.path);
  return h;
}

// Each later key overrides the earlier ones.
void ReadArrowKeys(const Highlight& h) {
  if (KeyPressed(kKeyDown)) MenuCommands.MenuInput = menu_input::kDown;
  if (KeyPressed(kKeyUp)) MenuCommands.MenuInput = menu_input::kUp;
  // A level item reads the key's held state and so keeps stepping; other items need a new press
  // for each step.
  const bool left = h.levelItem ? KeyDown(kKeyLeft) : KeyPressed(kKeyLeft);
  const bool right = h.levelItem ? KeyDown(kKeyRight) : KeyPressed(kKeyRight);
  if (!h.keyItem) {
    if (left) MenuCommands.MenuInput = menu_input::kStepDown;
    if (right) MenuCommands.MenuInput = menu_input::kStepUp;
  }
  if (KeyPressed(kKeyEscape)) MenuCommands.MenuInput = menu_input::kBackItem;
}

// Enter or a fresh click activates the item (or starts a capture), and the
// pages it leaves give their values back to the settings.
void ReadEnterAndClick(const Highlight& h, bool leftButton) {
  const bool enter = KeyPressed(kKeyReturn) || KeyPressed(kKeyPadEnter);
  // Only the call in which the button goes down counts as a click; holding it is left to
  // ReadButtons.
  const bool click = leftButton && !MenuCommands.LeftHeldLastCall;
  MenuCommands.PointerInput = 0;
  if (!enter && !click) return;
  MenuCommands.PointerInput = leftButton ? 128 : 0;
  // A left arrow in the same call keeps its step and wins over Enter or a click. Any other input
  // gathered so far is replaced by the activation.
  if (MenuCommands.MenuInput != menu_input::kStepDown) {
    MenuCommands.MenuInput = menu_input::kActivate;
    if (enter && !leftButton) {
      if (IsFireOrReload(h.path))
        MenuCommands.MenuInput = menu_input::kCapture | menu_input::kCaptureButtons;
      else if (h.keyItem)
        MenuCommands.MenuInput = menu_input::kCapture;
    }
  }
  // These pulls run in the call of the press. The announced choice is acted on in the next call,
  // where EnterValuePage loads the new page from settings that now include the edits.
  if (MenuCommands.InMainMenu && h.path == kPathNetworkBack) ui::PullSettingsFromMenuPage(4);
  if (MenuCommands.InMainMenu &&
      (h.path == kPathOptionsNetwork || h.path == kPathOptionsKeyboard || h.path == kPathOptionsApply))
    ui::PullSettingsFromMenuPage(3);
  if (h.path == kPathKeysMouse) ui::PullSettingsFromMenuPage(1);
  if (h.path == kPathMouseBack) ui::PullSettingsFromMenuPage(2);
}

// A held button steps a level item, captures for a binding, else steps the value.
void ReadButtons(const Highlight& h, bool leftButton) {
  // Input is combined with OR here so that an activation set by ReadEnterAndClick in the same call
  // survives. With both buttons held the left one decides.
  if (h.levelItem) {
    MenuCommands.MenuInput |= leftButton ? menu_input::kStepDown : menu_input::kStepUp;
  } else if (leftButton) {
    if (IsFireOrReload(h.path))
      MenuCommands.MenuInput |= menu_input::kCapture | menu_input::kCaptureButtons;
    else if (h.keyItem)
      MenuCommands.MenuInput |= menu_input::kCapture;
    else
      MenuCommands.MenuInput |= menu_input::kStepDown;
  } else if (!h.keyItem) {
    MenuCommands.MenuInput |= menu_input::kStepUp;
  }
  MenuCommands.PointerInput = 128;
}

// Idle in the main menu's root dismisses the menu and, a while later, starts
// attract play in the other game mode.
void RunIdleTimer() {
  const std::uint64_t step = Call(g.links.stepCounter);
  const bool moved = InputLayer.MouseX != g.lastMouseX || InputLayer.MouseY != g.lastMouseY;
  g.lastMouseX = InputLayer.MouseX;
  g.lastMouseY = InputLayer.MouseY;
  // The deadline moves before it is compared, so activity in the very step it would expire still
  // postpones it. While the credits show it keeps moving too.
  if (MenuCommands.MenuInput || moved || Call(g.links.creditsShown)) MenuCommands.IdleDeadline = step + kIdleSteps;
  // If the last activity was at step 1000, the menu is dismissed at step 3700 and AttractDeadline
  // becomes 3790. The path test limits this to highlighted root items; deeper paths and announced
  // choices are larger.
  if (step == MenuCommands.IdleDeadline && MenuCommands.InMainMenu && MenuCommands.MenuEvent < kPathRootEnd) {
    MenuCommands.MenuInput = menu_input::kDismiss;
    MenuCommands.AttractPending = 1;
    MenuCommands.AttractDeadline = step + kAttractDelay;
  }
  // In the example above the fade starts at step 3791 at the earliest. Waiting out kStateFadeOut
  // keeps a running fade from being started again and the game mode from flipping back.
  if (MenuCommands.AttractPending && step > MenuCommands.AttractDeadline && Call(g.links.gameState) != kStateFadeOut) {
    Call(g.links.startFade, kFadeStartAttractLevel);
    Call(g.links.setGameMode,
         Call(g.links.gameMode) == kGameModeAgainstClock ? kGameModeScoreChase : kGameModeAgainstClock);
  }
}

// The detail option to the graphics detail, the shadows and the text blend.
void ApplyDetail() {
  static constexpr std::int32_t kDetailLevels[3] = {0, 4, 6};
  // A stored detail outside 0 to 2 counts as 1, which keeps the table index in range. Detail 0
  // gives level 0 without shadows or text blending; 1 gives level 4 and 2 gives level 6, both with
  // them.
  const std::int32_t detail = WorldOptions.GameOptions.detail >= 0 && WorldOptions.GameOptions.detail <= 2
                                  ? WorldOptions.GameOptions.detail
                                  : 1;
  Call(g.links.setGraphicsDetail, kDetailLevels[detail]);
  Call(g.links.setShadows, detail != 0);
  WidgetEnv.TextBlendEnabled = detail != 0;
}
}  // namespace

// Replaces the whole set, so entries left null in the argument drop links installed before. To
// change one link, start from a copy of GetMenuCommandHooks.
void SetMenuCommandHooks(const MenuCommandHooks& links) { g.links = links; }
const MenuCommandHooks& GetMenuCommandHooks() { return g.links; }

// The ranges rely on consecutive path values: 6 keys, 5 mouse and weapon items and the board in
// the main menu, then 6 and 5 in the game, 23 in all.
bool IsArrowExemptItem(std::uint32_t path) {
  return (path >= kPathKeysUp && path <= kPathKeysPause) || (path >= kPathMouseFire && path <= kPathMouseWeapon3) ||
         path == kPathMouseBoard || (path >= kPathInGameKeysUp && path <= kPathInGameKeysPause) ||
         (path >= kPathInGameMouseFire && path <= kPathInGameMouseWeapon3);
}

void ActOnMenuEvent(std::uint32_t event) {
  if (MenuCommands.InMainMenu)
    ActMain(event);
  else
    ActInGame(event);
}

void DispatchMenuCommand() {
  // This return leaves MenuInput and MenuEvent as they were, so a pending code waits until the
  // fade-in or network set-up is over. The next test also keeps MenuEvent but has cleared the
  // input.
  if (Timer.SceneFadeInCountdown > 0 || Call(g.links.netSetupState) != 0) return;
  MenuCommands.MenuInput = 0;
  if (!MenuCommands.MenuOpen || Call(g.links.levelLoading) || MenuCommands.HighScoreBoardOpen ||
      Call(g.links.introPlaying))
    return;
  const Highlight highlight = ReadHighlight();
  MenuCommands.ValueItemHeld = highlight.levelItem;
  ReadArrowKeys(highlight);
  // The previous call's code.
  ActOnMenuEvent(MenuCommands.MenuEvent);
  const bool leftButton = InputLayer.MouseButtons & 1;
  const bool rightButton = InputLayer.MouseButtons & 2;
  ReadEnterAndClick(highlight, leftButton);
  // Must follow ReadEnterAndClick, which clears PointerInput and may overwrite MenuInput with a
  // plain activation.
  if (leftButton || rightButton) ReadButtons(highlight, leftButton);
  RunIdleTimer();
  // The menu takes the input of this call, then it is spent.
  MenuCommands.MenuEvent = ui::UpdateMenu(
      MenuModule.Menu,
      static_cast<std::uint16_t>(MenuCommands.MenuInput | MenuCommands.PointerInput | (leftButton ? 128 : 0)));
  MenuCommands.MenuInput = 0;
  ApplyDetail();
  // Stored last, since ReadEnterAndClick needs the previous call's state. Calls that return early
  // leave it unchanged.
  MenuCommands.LeftHeldLastCall = leftButton;
}

// The installed links go as well, so SetMenuCommandHooks must run again before the dispatcher can
// affect anything outside.
void RenewMenuCommands() {
  g = State{};
  MenuCommands = MenuCommandValues{};
}

}  // namespace shell
