// Fuzz target: a whole level loaded from its archive as the level flow loads one,
// on the fake display with the loader's frame pump. The input is split at NUL
// bytes into the script and three members (a layer picture and two frames); the
// first byte picks, member by member, the input's bytes or a good member written
// here, so the script meets real pictures and the pictures a real script.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.h"
#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "os/message_box.h"
#include "os/null/null_display.h"
#include "os/window.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_writers.h"
#include "world/level/combo_def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/level/section.h"
#include "world/play/round_prep.h"

namespace {
std::uint8_t GiveUp(std::int8_t, const char*) { return 0; }
// A content error ends the load of one input, not the fuzzer.
void Throw(const char*, const char*, int) { throw 0; }
os::BoxAnswer NoBox(const char*, const char*, const os::BoxStyle& style) { return os::GiveUpAnswer(style.buttons); }
std::int8_t Pump(const char*, std::uint32_t, std::uint32_t) {
  (void)PresentFrame(0);
  return 0;
}
void Frame() { level::ServeLevelLoadRequests(); }

const char* kScript =
    "[LAYERS]\n0 20 10\nSKY.TPC 16 16 0 TOP NO NO_COLLISION\n"
    "[ACTORS]\nNAME = KURA\nFRAMES = K1.SPR K2.SPR END\nRECIPE FLY NORMAL = 0 1 END\nEND\n"
    "[LEVEL]\nOBJECT A\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nEND\nEOF\n";

// As wide as the main layer's world, in tiles of the game's cell, so that a good
// layer passes the loader's checks without a warning; all but the first tile are
// empty, so that it costs one surface.
content::Bytes GoodLayer() {
  std::vector<std::uint16_t> px(2560 * 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * 2560 + x] = 0x07E0;
  return content::WriteTiledPicture(0, 2560, 16, px, 256, 16, {});
}
content::Bytes GoodFrame(std::uint16_t colour) {
  return content::WriteSpriteFile(3, content::EncodeRle16Image(6, 4, std::vector<std::uint16_t>(24, colour)), {}, 0x10);
}

void ResetLevel() {
  level::RenewLevelLoad();
  play::RenewRoundPrep();
  level::RenewLevelObjects();
  level::RenewLevelSection();
  level::RenewComboDefs();
  RenewSpriteObjectState();
}

// The shell's loading screen reports its closing animation's end; without it the
// round preparation would pump hundreds of frames for each input.
void LoadingAnimationEnds() { RoundPrep.LoadingAnimationDone = 1; }

// What stays from one input to the next: the display, the hooks, the good members
// and the global archive.
struct Fixture {
  bool ready = false;
  content::Bytes layer, frame1, frame2;
  std::string levelPath, globalPath;
};
Fixture g;

bool SetUp() {
  os::null::RenewDisplay();
  // Frames are presented as the loader presents them, but none is kept for a test to read.
  os::null::SetFrameCaptureLimit(0);
  RenewDisplayManager();
  RenewFramePacer();
  DisplayExitOnFailure = 0;
  os::WindowDesc wd;
  wd.title = "level";
  os::Window* window = os::CreateAppWindow(wd);
  if (!window || InitDisplayDevices(window, level::RestoreLevelSurfaces) != 0 ||
      OpenDisplay(1, 640, 480, 16, 1024, 1024, 0) != 0)
    return false;
  SetIoErrorHook(GiveUp);
  SetIoProgressHook(Pump);
  level::SetFatalErrorHook(Throw);
  os::SetMessageBoxHook(NoBox);
  g.layer = GoodLayer();
  g.frame1 = GoodFrame(0xF800);
  g.frame2 = GoodFrame(0x001F);
  g.levelPath = fuzz_files::Path("LEVEL05.PAK");
  g.globalPath = fuzz_files::Path("GLOBAL.PAK");
  content::PakWriter global;
  global.Add("DUMMY.BIN", content::Bytes{0}, false);
  return fuzz_files::WritePak(global, g.globalPath);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g.ready = SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || !g.ready) return 0;
  CloseAllPaks();
  ResetLevel();
  RoundPrepHooks hooks{};
  hooks.finishLoading = LoadingAnimationEnds;
  play::SetRoundPrepHooks(hooks);
  DisplayManager.FrameCallback = Frame;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string parts[4];
  for (std::string& p : parts) {
    const std::size_t cut = rest.find('\0');
    p = std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  auto bytes = [](const std::string& s) { return content::Bytes(s.begin(), s.end()); };
  const std::uint8_t pick = data[0];
  content::PakWriter level;
  level.Add("LEVEL05.CFG", (pick & 1) || parts[0].empty() ? std::string(kScript) : parts[0]);
  level.Add("SKY.TPC", (pick & 2) ? g.layer : bytes(parts[1]), false);
  level.Add("K1.SPR", (pick & 4) ? g.frame1 : bytes(parts[2]), false);
  level.Add("K2.SPR", (pick & 8) ? g.frame2 : bytes(parts[3]), false);
  if (!fuzz_files::WritePak(level, g.levelPath)) return 0;
  Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak(g.globalPath.c_str(), kPakStreamFlags);
  if (Paks.GlobalPak < 0) return 0;
  // The loader forms "<stem>.PAK" in the working folder's sense: give it the full stem.
  const std::string stem = g.levelPath.substr(0, g.levelPath.size() - 4);
  try {
    level::LoadLevel(stem.c_str());
  } catch (int) {}
  level::UnloadLevel();
  CloseAllPaks();
  return 0;
}
