// A test level: a level archive with its script and frames, a global archive with sounds, recorded content errors.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/pak.h"
#include "support/io_fixture.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_writers.h"
#include "tools/content/wav_writer.h"
#include "world/actors/def.h"
#include "world/actors/reader.h"
#include "world/drawing/camera.h"
#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/shared_resources.h"

namespace testlevel {

struct Fatal {
  std::string text, caption;
  int code = 0;
  bool operator==(const Fatal&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Fatal& f) {
  return os << "(" << f.text << ", " << f.caption << ", " << f.code << ")";
}

struct FatalRecord {
  static inline Fatal last;
  static void Hook(const char* t, const char* c, int k) {
    last = {t, c, k};
    throw last;  // stands in for the exit
  }
};

using Members = std::map<std::string, content::Bytes>;

// A 16-bit sprite file of w x h pixels.
inline content::Bytes Sprite(int w = 1, int h = 1) {
  return content::WriteSpriteFile(0, content::WriteImage16(w, h, std::vector<std::uint16_t>(w * h, 0x1234)), {}, 0x10);
}
// A run-length sprite whose palette a tint changes.
inline content::Bytes PaletteSprite() {
  return content::WriteSpriteFile(5, content::EncodeRle8Image(2, 1, {0xFFFF, 0x0000}, {0, 1}), {}, 0x10);
}
inline content::Bytes Wav() {
  const std::int16_t samples[4] = {0, 100, -100, 0};
  return content::BuildWav16(samples, 1, 22050);
}
inline content::Bytes Text(const std::string& s) { return content::Bytes(s.begin(), s.end()); }

class LevelTest : public testio::IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    Clear();
    level::SetFatalErrorHook(FatalRecord::Hook);
    FatalRecord::last = {};
  }
  void TearDown() override {
    Clear();
    level::SetFatalErrorHook(nullptr);
    IoTest::TearDown();
  }
  static void Clear() {
    level::RenewLevelResources();
    actors::RenewActorDefs();
    level::RenewLayers();
    RenewSharedResources();
    WorldOptions.Difficulty = 1;
    WorldOptions.SinglePlayer = 1;
    PlayState.CurrentLevel = -1;
    SpriteObjectSettings.ScreenWidth = 640;
    SpriteObjectSettings.ScreenHeight = 480;
  }

  static void WriteArchive(const std::string& file, const Members& members) {
    content::PakWriter w;
    for (const auto& [name, data] : members) ASSERT_TRUE(w.Add(name, data)) << w.error();
    ASSERT_TRUE(w.Write(file)) << w.error();
  }

  // Writes and opens both archives; returns the script's text member.
  int Level(const std::string& script, Members level = {}, Members global = {}, const char* stem = "LEVEL05") {
    level[std::string(stem) + ".CFG"] = Text(script.empty() ? "EOF\n" : script);
    if (level.size() == 1) level["DUMMY.BIN"] = {0};
    if (global.empty()) global["DUMMY.BIN"] = {0};
    // The archive table holds ten: the last level's two are closed before a test builds another.
    if (Paks.LevelPak >= 0) (void)ClosePak(Paks.LevelPak);
    if (Paks.GlobalPak >= 0) (void)ClosePak(Paks.GlobalPak);
    Paks.LevelPak = Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = -1;
    WriteArchive(std::string(stem) + ".pak", level);
    WriteArchive("global.pak", global);
    Paks.LevelPak = OpenPak((std::string(stem) + ".PAK").c_str(), kPakStreamFlags);
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("GLOBAL.PAK", kPakStreamFlags);
    std::snprintf(LevelLoad.LevelPakName, 16, "%s.PAK", stem);
    return OpenPakFile(Paks.LevelPak, (std::string(stem) + ".CFG").c_str(), "t");
  }

  // Reads [LAYERS] and [ACTORS]; the content error it ended with, if any.
  Fatal Load(int script) {
    try {
      level::LoadLayersSection(script);
      actors::LoadActorsSection(script);
    } catch (const Fatal& f) { return f; }
    return {};
  }
};

}  // namespace testlevel
