// Fuzz target: a CREDITS.CFG of arbitrary text paged through by the credits screen,
// skipping ahead now and then, to its end or a bound of updates.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/ui/credits.h"
#include "shell/ui/widget_env.h"
#include "tools/content/font_writer.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }

// Every font of the set: a glyph of each printable character.
void LoadFonts() {
  static content::Bytes font;
  if (font.empty()) {
    std::array<content::FontEntry, 256> entries{};
    for (int c = 32; c < 256; ++c) entries[c].advance = 5;
    font = content::WriteGlyphFont(entries);
  }
  for (GlyphFontRef& f : WidgetEnv.FontSetA) f = {font.data(), font.size()};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  LoadFonts();
  static const std::string pak = fuzz_files::Path("LANGUAGE.PAK");
  content::PakWriter w;
  if (!w.Add(kCreditsFileName, std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, pak)) return 0;
  Paks.LanguagePak = OpenPak(pak.c_str(), kPakStreamFlags);
  if (Paks.LanguagePak < 0) return 0;
  ui::RenewCredits();
  ui::OpenCredits(CreditsModule.Credits, 640, 480, kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  // Every 97th update skips to the next page; a page rests 60 updates a line.
  for (int i = 0; i < 4000; ++i) {
    if (ui::UpdateCredits(CreditsModule.Credits, i % 97 == 96 ? kCreditsNext : 0) == kCreditsOver) break;
  }
  CreditsModule.Credits.file.Close();
  CloseAllPaks();
  return 0;
}
