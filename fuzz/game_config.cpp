// Fuzz target: a GAME.CFG of arbitrary text in the global archive, read as start-up reads it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "os/message_box.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/game_config.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// The bad-command box: its text must be a terminated, printable text.
os::BoxAnswer CheckBox(const char* text, const char*, const os::BoxStyle& style) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) >= 0x7F) __builtin_trap();
  return os::GiveUpAnswer(style.buttons);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  os::SetMessageBoxHook(CheckBox);
  static const std::string pak = fuzz_files::Path("GLOBAL.PAK");
  content::PakWriter w;
  if (!w.Add("GAME.CFG", std::string_view(reinterpret_cast<const char*>(data), size), true)) return 0;
  if (!fuzz_files::WritePak(w, pak)) return 0;
  Paks.GlobalPak = OpenPak(pak.c_str(), kPakStreamFlags);
  if (Paks.GlobalPak < 0) return 0;
  shell::RenewTuning();
  shell::ReadGameConfig();
  CloseAllPaks();
  return 0;
}
