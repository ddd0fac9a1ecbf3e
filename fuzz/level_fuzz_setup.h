// A level and a global archive written from fuzz input, and the readers' links, for the level-script targets.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.h"
#include "os/null/null_message_box.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"
#include "world/level/script.h"
#include "world/level/section.h"
#include "world/level/section_links.h"
#include "world/play/game_options.h"

namespace level_fuzz {

inline std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// A content error ends the run of one input, not the fuzzer.
inline void Throw(const char*, const char*, int) { throw 0; }

inline std::int32_t FindElement(const char* name) {
  return name[0] >= 'A' && name[0] <= 'J' && name[1] == 0 ? name[0] - 'A' : -1;
}
inline void SetCombo(std::int32_t, std::int16_t) {}
inline std::uint16_t Sound(std::int32_t, const char*) { return 1; }
inline std::int32_t MainLayer() { return 0; }
inline std::int32_t FindLayer(const char* name) {
  if (std::strcmp(name, "L0") == 0) return 0;
  level::FatalContentError("Zla nazwa layera", name, 1005);
}
inline std::int32_t GameMode() { return 1; }

// Splits the input at NUL bytes into the script and up to two more members;
// the first byte picks the game options. Answers the open script member, or -1.
inline int OpenLevel(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  level::SetFatalErrorHook(Throw);
  static const LevelSectionHooks links = {GameMode, MainLayer, FindLayer, FindElement, SetCombo, Sound};
  level::SetLevelSectionHooks(&links);
  os::null::RenewMessageBoxes();
  RenewPaks();
  if (size < 1) return -1;
  WorldOptions.SinglePlayer = data[0] & 1;
  WorldOptions.Difficulty = (data[0] >> 1) % 4;  // 3 is outside the table: values must stay unchanged
  WorldOptions.NetPlayerCount = (data[0] >> 3) & 3;
  WorldOptions.NetDensitySetting = (data[0] >> 5) & 3;
  WorldOptions.NetBlockSetting = (data[0] >> 7) & 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string parts[3];
  for (std::string& p : parts) {
    const std::size_t cut = rest.find('\0');
    p = std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  content::PakWriter level, global;
  level.Add("LEVEL.CFG", parts[0].empty() ? std::string(" ") : parts[0]);
  level.Add("INC.TXT", parts[1].empty() ? std::string(" ") : parts[1]);
  global.Add("T\\OBJECT.TXT", parts[2].empty() ? std::string(" ") : parts[2]);
  const std::string lp = fuzz_files::Path("LEVEL.PAK"), gp = fuzz_files::Path("GLOBAL.PAK");
  if (!fuzz_files::WritePak(level, lp) || !fuzz_files::WritePak(global, gp)) return -1;
  Paks.LevelPak = OpenPak(lp.c_str(), kPakStreamFlags);
  Paks.GlobalPak = OpenPak(gp.c_str(), kPakStreamFlags);
  if (Paks.LevelPak < 0 || Paks.GlobalPak < 0) return -1;
  return OpenPakFile(Paks.LevelPak, "LEVEL.CFG", "t");
}

}  // namespace level_fuzz
