// Start-up in its fixed order, the main loop and the loader's pump, and the shutdown in its order.
#include "shell/startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "graphics/surface_pool.h"
#include "net/session_layer.h"
#include "os/clock.h"
#include "os/message_box.h"
#include "os/process.h"
#include "os/rand.h"
#include "os/settings_store.h"
#include "os/text.h"
#include "os/window.h"
#include "platform/app_hooks.h"
#include "platform/crash.h"
#include "platform/file_io.h"
#include "platform/fresh_record.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "platform/tasks.h"
#include "shell/frame_driver.h"
#include "shell/game_config.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_paths.h"
#include "shell/netui/dialog_model.h"
#include "shell/settings.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"

StartupValues Startup;

namespace shell {

// Rebuilt in place: the font buffers make the record too large for the stack.
void RenewStartupValues() { RebuildInPlace(Startup); }

namespace {

// An inactive window's longest wait while a session is open (the pacer's 250 a second).
constexpr std::uint32_t kInactiveNetWaitMs = 4;

std::vector<std::string>& Log() { return Startup.serviceLog; }
void Step(const char* name) { Log().emplace_back(name); }

// The I/O box's Cancel ends the program from inside a service: the task threads
// stop first, so none runs on into the exit.
void StopThreadsBeforeExit() {
  ShutdownSound();
  StopAllTasks();
}

std::int32_t SoundScreenWidth() { return SpriteObjectSettings.ScreenWidth; }
std::uint64_t SoundLogicTick() { return PlayState.LogicTick; }

// Fonts live in fixed buffers; a member larger than its buffer is refused by
// the loader (a format failure through the I/O hook), never copied in.
void LoadFonts() {
  char name[16];
  for (int i = 0; i < kFontCount; ++i) {
    std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
    const int n = LoadPakFile(Paks.LanguagePak, name, Startup.LanguageFonts[i], 0, false, kLanguageFontSize);
    Startup.LanguageFontBytes[i] = n > 0 ? n : 0;
    WidgetEnv.FontSetA[i] = {Startup.LanguageFontBytes[i] ? Startup.LanguageFonts[i] : nullptr,
                             static_cast<std::size_t>(Startup.LanguageFontBytes[i])};
  }
  for (int i = 0; i < kFontCount; ++i) {
    std::snprintf(name, sizeof name, "L%d.FNT", i + 1);
    const int n = LoadPakFile(Paks.GlobalPak, name, Startup.GlobalFonts[i], 0, false, kGlobalFontSize);
    Startup.GlobalFontBytes[i] = n > 0 ? n : 0;
    WidgetEnv.FontSetL[i] = {Startup.GlobalFontBytes[i] ? Startup.GlobalFonts[i] : nullptr,
                             static_cast<std::size_t>(Startup.GlobalFontBytes[i])};
  }
}

// Messages of the early drain go to the procedure untranslated; a quit ends here.
void DrainMessages() {
  os::Message m;
  while (os::TakeMessage(&m)) {
    if (m.kind == os::MessageKind::Quit) os::Exit(0);
    MainWindowProc(m);
  }
}

// The installer's part on a first run: a store that holds the game folder and
// asks for a window, so the game never starts full screen on a desktop it has
// not seen. A damaged store is moved aside, never written over, and a fresh one
// takes its place with the installer's values it still held whole; answers
// whether that happened.
bool SeedSettingsStore() {
  char directory[kDirectoryBytes] = ".", server[kServerAddressBytes] = "";
  std::uint8_t window[4] = {1, 0, 0, 0};
  char kept[4096] = "";
  if (os::OpenSettingsStore()) {
    if (!os::SettingsStoreDamaged()) {
      os::CloseSettingsStore();
      return false;
    }
    char scratch[kDirectoryBytes];
    if (os::ReadStoreValue("Directory", os::StoreType::Text, scratch, sizeof scratch))
      os::CopyText(directory, sizeof directory, scratch);
    if (os::ReadStoreValue("Server", os::StoreType::Text, scratch, sizeof server))
      os::CopyText(server, sizeof server, scratch);
    std::uint8_t stored[4];
    if (os::ReadStoreValue("InWindow", os::StoreType::Dword, stored, sizeof stored)) std::memcpy(window, stored, 4);
    os::CloseSettingsStore();
    char path[4096] = "";
    (void)os::SettingsStorePath(path, sizeof path);  // the message names what it can
    const bool setAside = os::SetAsideSettingsStore(kept, sizeof kept);
    char text[3 * 4096];
    if (setAside)
      std::snprintf(text, sizeof text,
                    "The settings file %s was damaged.\nIt was kept as %s, and the game starts with its default "
                    "settings.",
                    path, kept);
    else
      std::snprintf(text, sizeof text,
                    "The settings file %s is damaged and could not be moved aside.\nThe game runs with its default "
                    "settings and leaves the file as it is.",
                    path);
    const os::BoxStyle style{os::BoxButtons::Ok, os::BoxIcon::Exclamation, AppWin, true};
    os::MessageBoxAndStderr(text, kSettingsCaption, style);
    if (!setAside) return false;
  }
  if (!os::CreateSettingsStore(directory, server)) return false;
  if (!os::OpenSettingsStore()) return false;
  (void)os::WriteStoreValue("InWindow", os::StoreType::Dword, window, sizeof window);
  (void)os::CommitSettingsStore();
  os::CloseSettingsStore();
  return kept[0] != 0;
}

struct LanguageRow {
  int number;
  const char* name;
};
constexpr LanguageRow kLanguages[] = {
    {1, "arabic"},      {2, "portuguese"}, {3, "bulgarian"},  {5, "czech"},
    {6, "danish"},      {7, "dutch"},      {9, "finnish"},    {10, "french"},
    {11, "german"},     {12, "greek"},     {14, "hungarian"}, {15, "italian"},
    {16, "japanese"},   {17, "korean"},    {18, "norwegian"}, {19, "polish"},
    {20, "portuguese"}, {21, "romanian"},  {22, "russian"},   {24, "chinese-simplified"},
    {26, "spanish"},    {27, "swedish"},   {28, "thai"},      {29, "chinese-traditional"},
    {30, "turkish"},
};

// A second copy ends before anything else exists; true when this one is it.
bool RefuseSecondCopy() {
  if (!CreateInstanceMutex()) return false;
  // Without a window the refusal would be silent.
  std::fputs("Trandolux: a copy of the game is already running for this user.\n", stderr);
  Step("instance refused");
  return true;
}

void ReadCommandLine(const char* commandLine) {
  // "sys" anywhere puts the work surfaces into system memory.
  if (ContainsText(commandLine, "sys")) {
    Startup.VideoMemoryAllowed = 0;
    VideoMemorySurfaces = 0;
  }
}

// The window, shown at once; the display gives it its size later.
void OpenGameWindow() {
  os::WindowDesc desc;
  desc.title = kGameWindowName;
  desc.width = desc.height = 300;
  desc.visible = true;
  AppWin = os::CreateAppWindow(desc);
  if (!AppWin) {
    // Nothing would ever activate the game: say why and end.
    std::fprintf(stderr, "Trandolux: the game window could not be opened: %s.\n", os::WindowFailure());
    os::Exit(1);
  }
  Step("window");
  // Messages the new window raised go before anything waits on it.
  DrainMessages();
}

// The crash reporter, with the sound and display releases it may run.
void InstallCrashReporting() {
  InstallCrashHandler();
  SetCrashShutdownHooks(ShutdownSound, ReleaseDisplayForCrash);
  BeforeExitHook = StopThreadsBeforeExit;
  Step("crash handler");
}

// The stored settings; the world reads the game options from world/play/game_options.h.
// Answers whether the game starts in a window.
bool LoadStoredSettings() {
  os::CopyText(Startup.RegistryKeyPath, sizeof Startup.RegistryKeyPath, kRegistryKeyPath);
  InstallStoreRecords();
  const bool freshStore = SeedSettingsStore();
  Settings.SettingsStore.config[0] = 0;
  (void)LoadSettings();
  // In place of a damaged store: a whole one at once, not only at the logo's end.
  if (freshStore) ApplyFirstRunDefaults();
  return Settings.SettingsStore.inWindow != 0;
}

// The screen size the settings chose, and the start logo's pictures.
void ChooseScreenAndLogo() {
  const bool big_screen = WorldOptions.GameOptions.resolution == 1;
  os::CopyText(Startup.MenuFileName, sizeof Startup.MenuFileName, kMenuFileName);
  SpriteObjectSettings.ScreenWidth = big_screen ? 800 : 640;
  SpriteObjectSettings.ScreenHeight = big_screen ? 600 : 480;
  Startup.LogoLastIndex = 1;
  os::CopyText(Startup.LogoPictureNames[0], sizeof Startup.LogoPictureNames[0], "LOGOTT.B16");
  os::CopyText(Startup.LogoPictureNames[1], sizeof Startup.LogoPictureNames[1], "LOGO.B16");
}

// The warm-up is what varies the random sequence from run to run.
void WarmUpRandom() {
  const std::uint64_t warm = os::ReadTsc() % 100;
  for (std::uint64_t i = 0; i < warm; ++i) os::Rand();
}

// The timer tasks, then the mouse and keyboard. Start-up goes on past a
// service that fails to start: that service stays off.
void StartTasksAndInput() {
  (void)InitTasks();
  Step("tasks");
  (void)InitInput(AppWin, nullptr);
  (void)InitKeyboard();
  Step("input");
  Input.CursorInWindow = 1;
}

// The dialog manager; the network lock, the service and both sessions
// marked not initialised.
void StartDialogsAndNetwork() {
  netui::InitDialogManager(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight);
  net::NetStartup();
}

// The texts before anything shows one.
void LoadLanguage() {
  Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
  LoadStringTable(Paks.LanguagePak, AppWin);
  // The dialogs' typed text follows the language's code page.
  netui::InstallDialogService();
  Step("language.pak");
  LanguageNameFor(static_cast<int>(Language.LanguageNumber), Startup.LanguageName, sizeof Startup.LanguageName);
}

void StartTimerAndSound() {
  // The timer starts once the window and the texts exist.
  (void)StartTask(kTimerTaskSlot, kTimerPeriodMs, TimerTick, kTaskTimerMode);
  Step("timer");
  // A failure leaves the game silent.
  (void)InitSound(AppWin, 44100);
  Step("sound");
}

// The display, with the activation and film links it reads.
void StartDisplay(bool inWindow) {
  DisplayManager.AppActiveHook = IsAppActive;
  DisplayManager.MovieStateHook = ui::MovieStateForDisplay;
  (void)InitDisplayDevices(AppWin, ui::RestoreAfterDisplayChange);
  (void)OpenDisplay(inWindow ? kDisplayWindowed : kDisplayFullScreen, SpriteObjectSettings.ScreenWidth,
                    SpriteObjectSettings.ScreenHeight, 16, 1024, 1024, 0);
  Step("display");
  Startup.BackgroundSurfaceReady = 1;
  DisplayManager.ViewOriginX = ViewOriginFor(SpriteObjectSettings.ScreenWidth);
  DisplayManager.ViewOriginY = ViewOriginFor(SpriteObjectSettings.ScreenHeight);
}

// The frame callbacks, the game's hook tables and its sound links.
void InstallGameLinks() {
  FramePacer.TickCallback = UpdateFrame;
  DisplayManager.FrameCallback = RenderFrame;
  InstallGameHooks();
  ResetGameSound();
  SetGameSoundHooks({SoundScreenWidth, SoundLogicTick, LevelTuneName, LevelAltTuneName});
}

// The version text, the shared archive of sprites and sounds, the game's tuning,
// the pictures and the fonts.
void LoadSharedContent() {
  os::CopyText(Startup.VersionText, sizeof Startup.VersionText, kVersionText);
  Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
  Paks.SpritePak = Paks.SoundPak = Paks.GlobalPak;
  Step("global.pak");
  // The upgrades again: their tuning comes from the file just read.
  ReadGameConfig();
  ResetUpgrades();
  Step("GAME.CFG");
  LoadIdPictures();
  LoadFonts();
  // Key names, board names and notices stand beside menu text (font step 3).
  FitLanguageFontsToMenuFont(WidgetEnv.FontSetA[3], AppWin);
  Step("fonts");
}

// The weapon board at the screen size, the background surface, the menu's
// sound link and the front-end panels.
void InstallFrontEnd() {
  ui::ResetWeaponBoard(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, OnWeaponSelected);
  (void)ui::CreateBackgroundSurface();
  ui::SetMenuCallback(MenuModule.Menu, ui::OnMenuSound);
  ui::InstallFrontEndPanels();
}

// The start logo comes first.
void EnterStartLogo() {
  Points.Score = 0;
  play::SetCurrentLevel(-1);
  Shell.GameState = kStateLogo;
  ResetClocks();
}

}  // namespace

const std::vector<std::string>& ServiceLog() { return Log(); }
void ClearServiceLog() { Log().clear(); }

bool ContainsText(const char* text, const char* part) {
  if (!text || !part || !*part) return false;
  return std::strstr(text, part) != nullptr;
}

void LanguageNameFor(int number, char* out, std::size_t cap) {
  if (!out || cap == 0) return;
  const char* name = "international";
  for (const LanguageRow& row : kLanguages)
    if (row.number == number) name = row.name;
  os::CopyText(out, cap, name);
  for (char* p = out; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

std::int32_t ViewOriginFor(std::int32_t size) { return (1024 - size) / 2; }

int StartGameServices(const char* commandLine) {
  ClearServiceLog();
  if (RefuseSecondCopy()) return 1;
  Step("instance");
  ReadCommandLine(commandLine);
  // Neither network session is open yet.
  GameNetSession.initialised = 0;
  ServerNetSession.initialised = 0;
  OpenGameWindow();
  InstallCrashReporting();
  const bool inWindow = LoadStoredSettings();
  ChooseScreenAndLogo();
  // Every load from here on drives the loading screen.
  SetIoProgressHook(LoaderProgressCallback);
  WarmUpRandom();
  StartTasksAndInput();
  StartDialogsAndNetwork();
  // Which of a level's two tunes plays first.
  Startup.MusicVariantToggle = static_cast<std::uint16_t>(os::Rand() % 2);
  LoadLanguage();
  StartTimerAndSound();
  StartDisplay(inWindow);
  InstallGameLinks();
  // The weapon upgrades at their built-in tuning.
  ResetUpgrades();
  LoadSharedContent();
  InstallFrontEnd();
  EnterStartLogo();
  return 0;
}

namespace {
// The longest wait between two pumps of an open session (ENet's timers run in them).
constexpr std::uint64_t kNetStepsPerSecond = 250;

void DispatchWaitingMessages() {
  os::Message m;
  while (os::TakeMessage(&m)) {
    if (m.kind == os::MessageKind::Quit) ShutdownGame();
    MainWindowProc(m);
  }
}
}  // namespace

bool NetSessionOpen() { return GameNetSession.object || ServerNetSession.object; }

bool WaitForPacerStep() {
  std::uint64_t due = NextPacerStepTime();
  const std::uint64_t now = ReadTsc();
  if (std::int64_t(due - now) <= 0) return false;
  const std::uint64_t tps = TaskLayer.TscPerSecond ? TaskLayer.TscPerSecond : 1000000000ull;
  if (NetSessionOpen() && std::int64_t(due - now) > std::int64_t(tps / kNetStepsPerSecond))
    due = now + tps / kNetStepsPerSecond;
  (void)os::WaitMessageUntil(due, tps);
  return true;
}

std::int8_t LoaderProgressCallback(const char* name, std::uint32_t, std::uint32_t) {
  // Only the main thread pumps; a load on another thread just goes on.
  if (!os::IsMainThread() || !Shell.LevelLoading) return 0;
  if (NetSessionOpen()) net::NetPump();
  DispatchWaitingMessages();
  // A wait's pump lasts until its step is due; the messages that come meanwhile
  // go to the window at once.
  if (name && !*name)
    while (Shell.LevelLoading && Input.AppActive && !Shell.SkipLoaderFrame && WaitForPacerStep()) {
      if (NetSessionOpen()) net::NetPump();
      DispatchWaitingMessages();
    }
  if (Input.AppActive && !Shell.SkipLoaderFrame)
    RunFrame();
  else if (!Input.AppActive)
    (void)os::WaitMessage(100);
  PlayPendingLoadingShot();
  return 0;
}

void RunMainLoopPass() {
  if (NetSessionOpen()) net::NetPump();
  os::Message m;
  if (os::PeekMessage(&m)) {
    (void)os::TakeMessage(&m);  // the message peeked just now
    if (m.kind == os::MessageKind::Quit) ShutdownGame();
    // The SDL pump offered every event to the open dialogs first; only what
    // they left reaches the window procedure.
    MainWindowProc(m);
  } else if (Input.AppActive) {
    // Between steps the loop sleeps on the window's events instead of spinning.
    if (!WaitForPacerStep()) RunFrame();
  } else {
    // The window rests, the network does not: a peer measures its round trip
    // by our answers, so an open session is pumped at the pacer's net pace.
    (void)os::WaitMessage(NetSessionOpen() ? kInactiveNetWaitMs : 1000);
  }
}

void RunMainLoop() {
  for (;;) RunMainLoopPass();
}

void RunShutdownSteps() {
  // The film and the sound stop before what they read goes.
  ui::StopMovie();
  ShutdownSound();
  Step("sound stopped");
  FreeGdiText();
  FreeIdPictures();
  ReleaseInstanceMutex();
  Step("instance released");
  // Both network sessions close (12 s each at most), then the lock goes.
  ui::CloseMenuFile(MenuModule.Menu);
  Step("menu file closed");
  net::NetShutdown();
  CloseAllPaks();
  CloseAllFiles();
  Step("archives closed");
  ShutdownInput();
  Step("input stopped");
  // Joins the timer and the sound task before the process ends.
  StopAllTasks();
  Step("tasks stopped");
  ShutdownDisplay();
  Step("display stopped");
  os::DestroyAppWindow(AppWin);
  AppWin = nullptr;
  Step("window destroyed");
  BeforeExitHook = nullptr;
}

void ShutdownGame() {
  // The options and tables changed in this run outlive it.
  SaveSettings();
  RunShutdownSteps();
  os::Exit(0);
}

int GameMain(const char* commandLine) {
  const int refused = StartGameServices(commandLine);
  if (refused) return refused;
  RunMainLoop();
}

}  // namespace shell
