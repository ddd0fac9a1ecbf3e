// The program entry: the single-instance guard, every service started in its
// fixed order, the main loop and the loader's message pump, and the shutdown in
// its order from every exit path.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/play/state.h"  // ScreenWidth, ScreenHeight

constexpr const char* kGameWindowName = "Trandolux Nivora Edition";
constexpr const char* kRegistryKeyPath = "Software\\Quellmark\\Trandolux Nivora Demo2";
constexpr const char* kVersionText = "V.2.00 Demo";
constexpr int kLanguageFontSize = 152000;  // each "A%d.FNT" of language.pak
constexpr int kGlobalFontSize = 22000;     // each "L%d.FNT" of global.pak
constexpr int kFontCount = 9;

// What start-up sets for the rest of the program.
struct StartupValues {
  std::uint8_t VideoMemoryAllowed = 1;
  char MenuFileName[16] = "MENU.CFG";  // kMenuFileName, also before start-up names it
  char RegistryKeyPath[64] = "";
  char LogoPictureNames[2][16] = {"", ""};
  std::int16_t LogoLastIndex = 0;
  char LanguageName[32] = "";
  char VersionText[16] = "";
  std::uint16_t MusicVariantToggle = 0;
  std::uint8_t BackgroundSurfaceReady = 0;
  // The 9 glyph fonts of each archive and the bytes each holds.
  std::uint8_t LanguageFonts[kFontCount][kLanguageFontSize] = {};
  std::uint8_t GlobalFonts[kFontCount][kGlobalFontSize] = {};
  std::int32_t LanguageFontBytes[kFontCount] = {};
  std::int32_t GlobalFontBytes[kFontCount] = {};
  std::vector<std::string> serviceLog;
};
extern StartupValues Startup;

namespace shell {

void RenewStartupValues();

// A plain, case-sensitive substring test.
bool ContainsText(const char* text, const char* part);
// The language's name by its number, upper-cased; "INTERNATIONAL" for a number
// the table does not list. Writes at most cap bytes, terminator included.
void LanguageNameFor(int number, char* out, std::size_t cap);
// (1024 - size) / 2: where the view lies in the draw target.
std::int32_t ViewOriginFor(std::int32_t size);

// The entry. Returns only for a second copy (1); every other end of the program
// goes through ShutdownGame or a service's own exit.
int GameMain(const char* commandLine);
[[noreturn]] void ShutdownGame();
// The parts of the entry: start-up to the main loop (1 for a second copy, else 0),
// the loop itself, and the shutdown's steps without the exit.
[[nodiscard]] int StartGameServices(const char* commandLine);
[[noreturn]] void RunMainLoop();
// One pass of the loop: a message, a pacer step, or a wait for either.
void RunMainLoopPass();

// The loader's progress hook: pumps messages and pacer steps while a level loads.
// A pump without a file name (a wait of the loader or the round preparation)
// waits for the pacer's next step, so every such pump runs one step.
std::int8_t LoaderProgressCallback(const char* name, std::uint32_t done, std::uint32_t total);

// True while a network session is open: only then is there anything to pump.
bool NetSessionOpen();
// With no message waiting and no pacer step due, waits for a message, the step's
// time or, while a session is open, the next network step. False when a step is
// due now (nothing was waited for).
bool WaitForPacerStep();
void RunShutdownSteps();

// Each service's start and stop as start-up and shutdown run them, in order
// (tests read it; the program keeps it too, it is small).
const std::vector<std::string>& ServiceLog();
void ClearServiceLog();

}  // namespace shell
