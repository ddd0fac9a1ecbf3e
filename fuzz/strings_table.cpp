// Fuzz target: a strings.txt member of arbitrary bytes read into the text table, then upper-cased.
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "graphics/localised_text.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
constexpr int kCasedTexts = 8;
const std::string& PakPath() {
  static const std::string path = fuzz_files::Path("LANG.PAK");
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  content::PakWriter w;
  if (!w.Add("strings.txt", std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, PakPath())) return 0;
  Paks.LanguagePak = OpenPak(PakPath().c_str(), kPakStreamFlags);
  if (Paks.LanguagePak < 0) return 0;
  RenewLocalisedText();
  LoadStringTable(Paks.LanguagePak);
  SetLanguageLocale();
  // Each upper-casing opens and closes two conversions, which loads and unloads
  // the code page's module: the texts the file gave, a few, and one empty text.
  int cased = 0;
  bool emptyCased = false;
  for (int i = kFirstFileText; i < kLocalisedTextCount && cased < kCasedTexts; ++i) {
    const bool empty = LocalisedText[i][0] == 0;
    if (empty && emptyCased) continue;
    emptyCased = emptyCased || empty;
    UpperCaseText(LocalisedText[i], kLocalisedTextSize);
    ++cased;
  }
  RestoreLocale();
  CloseAllPaks();
  return 0;
}
