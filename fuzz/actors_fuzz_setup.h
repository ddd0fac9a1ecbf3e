// A level archive with frames and an include, a global archive with a template and sounds, for the [LAYERS] and
// [ACTORS] targets.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_files.h"
#include "os/null/null_message_box.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_writers.h"
#include "tools/content/wav_writer.h"
#include "world/actors/def.h"
#include "world/actors/reader.h"
#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/play/game_options.h"

namespace actors_fuzz {

inline std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// A content error ends the run of one input, not the fuzzer.
inline void Throw(const char*, const char*, int) { throw 0; }

// Between inputs, the records one input may have written and what the game
// clears between levels: the full resets wipe 8 MB of definitions and 12,000
// sprite slots, far more than an input reaches.
inline void Reset() {
  // A recipe line before any NAME writes the current definition.
  const std::int32_t touched =
      std::min(std::max(ActorDefs.ActorDefCount, ActorDefs.CurrentActorDef) + 1, kActorDefCount);
  for (std::int32_t i = 0; i < touched; ++i) ActorDefTable[i] = ActorDef{};
  ActorDefs.ActorDefCount = ActorDefs.CurrentActorDef = 0;
  actors::UnloadActorTables();
  level::RenewLayers();
  level::UnloadLevelResources();
  CloseAllPaks();
}

// Splits the input at NUL bytes into the script, an include member and a
// template; the first byte picks the options. Answers the open script, or -1.
inline int OpenLevel(const std::uint8_t* data, std::size_t size) {
  SetIoErrorHook(GiveUp);
  level::SetFatalErrorHook(Throw);
  // The start-up state once; each target clears after every input with Reset.
  static const bool started = [] {
    actors::RenewActorDefs();
    level::RenewLayers();
    level::RenewLevelResources();
    RenewPaks();
    return true;
  }();
  (void)started;
  os::null::RenewMessageBoxes();
  if (size < 1) return -1;
  WorldOptions.SinglePlayer = data[0] & 1;
  WorldOptions.Difficulty = (data[0] >> 1) % 4;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // More than 449 definitions end the program by design; such inputs say nothing new.
  std::size_t names = 0;
  for (std::size_t at = rest.find("NAME"); at != std::string_view::npos; at = rest.find("NAME", at + 1)) ++names;
  if (names >= kActorDefUsable) return -1;
  std::string parts[3];
  for (std::string& p : parts) {
    const std::size_t cut = rest.find('\0');
    p = std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (p.empty()) p = " ";
  }
  static const content::Bytes sprite = content::WriteSpriteFile(0, content::WriteImage16(2, 2, {1, 2, 3, 4}), {}, 0x10);
  static const content::Bytes tinted =
      content::WriteSpriteFile(5, content::EncodeRle8Image(2, 1, {0xFFFF, 0x1234}, {0, 1}), {}, 0x10);
  static const std::int16_t samples[2] = {0, 1};
  static const content::Bytes wav = content::BuildWav16(samples, 1, 22050);
  content::PakWriter level, global;
  level.Add("LEVEL05.CFG", parts[0]);
  level.Add("INC.TXT", parts[1]);
  for (const char* f : {"F0.SPR", "F1.SPR", "A05.SPR", "A10.SPR", "D\\F2.SPR", "ANIMX"}) level.Add(f, sprite);
  level.Add("KS_P.SPR", tinted);
  level.Add("M.MSK", std::string("mask"));
  global.Add("T\\ACTOR.TXT", parts[2]);
  global.Add("S.WAV", wav);
  global.Add("F0.SPR", sprite);
  const std::string lp = fuzz_files::Path("LEVEL.PAK"), gp = fuzz_files::Path("GLOBAL.PAK");
  if (!fuzz_files::WritePak(level, lp) || !fuzz_files::WritePak(global, gp)) return -1;
  Paks.LevelPak = OpenPak(lp.c_str(), kPakStreamFlags);
  Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak(gp.c_str(), kPakStreamFlags);
  if (Paks.LevelPak < 0 || Paks.GlobalPak < 0) return -1;
  std::snprintf(LevelLoad.LevelPakName, 16, "LEVEL05.PAK");
  return OpenPakFile(Paks.LevelPak, "LEVEL05.CFG", "t");
}

}  // namespace actors_fuzz
