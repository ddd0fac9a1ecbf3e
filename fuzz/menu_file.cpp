// Fuzz target: a MENU.CFG member of arbitrary text opened at its first page and walked with
// every kind of input word.
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/ui/menu_system.h"
#include "tools/content/pak_writer.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
const std::string& PakPath() {
  static const std::string path = fuzz_files::Path("MENU.PAK");
  return path;
}
constexpr std::uint16_t kInputs[] = {8, 0, 2, 0, 4, 0, 0x20, 0, 0x40, 0, 1, 4, 0, 0x10, 0, 2, 2, 4, 0, 0x10};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  content::PakWriter w;
  if (!w.Add("MENU.CFG", std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, PakPath())) return 0;
  LanguagePak = OpenPak(PakPath().c_str(), kPakStreamFlags);
  if (LanguagePak < 0) return 0;
  ResetMenuSystem();
  if (OpenMenu(Menu, 640, 480, "MENU.CFG", nullptr, "Menu_00") == 0) {
    // A word is taken at once unless the menu waits for its page to come to
    // rest (a chosen item, a page opening): then empty updates carry it on.
    for (std::uint16_t input : kInputs) {
      UpdateMenu(Menu, input);
      for (int i = 1; i < 40 && Menu.state != 0; ++i) UpdateMenu(Menu, 0);
    }
    DrawMenu(Menu);
  }
  CloseMenuFile(Menu);
  CloseAllPaks();
  return 0;
}
