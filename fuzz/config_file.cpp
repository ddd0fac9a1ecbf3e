// Fuzz target: a configuration member of arbitrary text, loaded, queried and saved.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "platform/config_file.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"

namespace {
// Wraps each input as MENU.CFG in an archive on disk and opens that as the language pak, so the
// parser gets its text through the pak reader. Each line found is then looked up again by its own
// section and key.
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// A name starting with 'p' picks the archive, any other the saved file.
const std::string& Path(const char* ext) {
  static const std::string pak = fuzz_files::Path("LANG.PAK"), saved = fuzz_files::Path("SAVED.CFG");
  return ext[0] == 'p' ? pak : saved;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  content::PakWriter w;
  if (!w.Add("MENU.CFG", std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, Path("pak"))) return 0;
  Paks.LanguagePak = OpenPak(Path("pak").c_str(), kPakStreamFlags);
  if (Paks.LanguagePak < 0) return 0;
  static ConfigFile config;       // large: kept off the stack
  (void)config.Load("MENU.CFG");  // a refused file leaves no lines
  for (int i = 0; i < config.line_count(); ++i) {
    const ConfigLine& l = config.line(i);
    // Little room, so longer values meet a full destination.
    char text[8];
    std::uint32_t hex[2];
    config.GetString(l.section, l.key, text);
    config.GetHexList(l.section, l.key, hex);
    config.Find(l.section, "missing");
  }
  // Also runs after a refused load.
  config.SetString("Fuzz", "Key", "value");
  (void)config.Save(Path("cfg").c_str());
  // The next input writes its archive to the same path.
  CloseAllPaks();
  return 0;
}
