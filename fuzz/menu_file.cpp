// Fuzz target: a MENU.CFG member of arbitrary text opened at its first page and walked with
// every kind of input word, each given once the page has come to rest.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/ui/menu_system.h"
#include "tools/content/pak_writer.h"
#include "world/level/script.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// A menu file without a page is a content error: it ends the input, not the fuzzer.
void Throw(const char*, const char*, int) { throw 0; }
const std::string& PakPath() {
  static const std::string path = fuzz_files::Path("MENU.PAK");
  return path;
}
// Opening the page rebuilds it already, so the words start with a move.
constexpr std::uint16_t kInputs[] = {2, 0, 4, 0, 0x20, 0, 0x40, 0, 1, 4, 0, 0x10, 0, 2, 2, 4, 0, 0x10};
// A leave and the next page's entry come to rest in about 130 frames with the waits cut.
constexpr int kSettleFrames = 200;
// Every value a page reads searches the whole file: a larger file only costs more.
constexpr std::size_t kMaxInput = 2048;

// Each item waits ten frames a place before it moves in at ten pixels a frame: the same for
// every input. The waits are cut to one frame and the entries start faster; each still
// slows down and lands on its place through the same steps.
constexpr std::int32_t kEntrySpeed = 24 << 16;
void Hurry(MenuSystem& m) {
  auto cut = [](TextItem& t) {
    if (t.delay > 1) t.delay = 1;
    if (!(t.flags & text_item::kEntryBits)) return;
    t.horizontalSpeed = std::max(t.horizontalSpeed, kEntrySpeed);
    t.verticalSpeed = std::max(t.verticalSpeed, kEntrySpeed);
  };
  for (int i = 0; i < kMenuItems; ++i) {
    cut(m.captions[i]);
    cut(m.values[i]);
  }
  cut(m.title);
}

// Empty updates until the page comes to rest (a word given while it moves is dropped). A key
// capture at rest waits for a key, which no empty update brings.
bool Waiting(const MenuSystem& m) {
  if (m.state == 0) return false;
  return !(m.state & (menu_input::kCapture | menu_input::kCaptureButtons)) || !ui::MenuAtRest(m);
}

void Settle(MenuSystem& m) {
  for (int i = 0; i < kSettleFrames && Waiting(m); ++i) {
    Hurry(m);
    ui::UpdateMenu(m, 0);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;  // not kept in the corpus
  SetIoErrorHook(GiveUp);
  content::PakWriter w;
  if (!w.Add("MENU.CFG", std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, PakPath())) return 0;
  Paks.LanguagePak = OpenPak(PakPath().c_str(), kPakStreamFlags);
  if (Paks.LanguagePak < 0) return 0;
  ui::RenewMenuSystem();
  level::SetFatalErrorHook(Throw);
  int opened = -1;
  try {
    opened = ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", nullptr, "Menu_00");
  } catch (int) { opened = -1; }
  if (opened == 0) {
    // The walk for one input length in four: it opens three more pages, which costs as
    // much as reading and laying out the first page of several inputs.
    if (size % 4 == 0)
      for (std::uint16_t input : kInputs) {
        Settle(MenuModule.Menu);
        ui::UpdateMenu(MenuModule.Menu, input);
      }
    Settle(MenuModule.Menu);
    ui::DrawMenu(MenuModule.Menu);
  }
  ui::CloseMenuFile(MenuModule.Menu);
  CloseAllPaks();
  return 0;
}
