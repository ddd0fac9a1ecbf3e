// A level made with the documented tool commands and their defaults (picconv
// tiled, pak pack), loaded and shown by level_view_sdl as the game draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/content/png_image.h"

#if defined(LEVEL_VIEW_TOOL) && defined(PICCONV_TOOL) && defined(PAK_TOOL)
namespace {

namespace fs = std::filesystem;

// Takes drawn art through the command-line tools to a packed level, then checks what the viewer
// draws or what the check command prints. The fixture gives a test an empty folder with two parts:
// level/ holds the converted pictures and the script, game/ holds the archive packed from them.
// PNG files go through picconv into level/, the pak tool packs that folder into game/, and the
// viewer or the check reads the result there. LevelCheckTest adds a ready sprite and sky picture,
// so that its tests supply script text alone.
class LevelToolsTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    const char* tmp = std::getenv("TRX_TEST_TMP");
    // The test's name is part of the path, so tests of this program do not share a folder. It is
    // emptied before use, since a run that was killed never reached TearDown.
    dir = fs::path(tmp ? tmp : "/tmp") /
          ("level_tools_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "level");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The arguments reach the shell as they stand, so callers quote their own paths. The log is
  // overwritten by each run and takes both output streams. A tool killed by a signal gives 128
  // plus its number, 139 for signal 11, so a crash cannot pass for an ordinary exit status of 0 or
  // 1.
  static int Run(const std::string& tool, const std::string& args, const fs::path& log) {
    const std::string cmd = "'" + tool + "' " + args + " >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// One colour a 256-pixel cell: red, green, blue from the left, yellow below.
std::uint32_t CellColour(int x, int y) {
  // The row is tested first, so everything from y = 256 down is yellow whatever its x: (600, 399)
  // is yellow, (600, 200) blue.
  if (y >= 256) return 0xFFFF00;
  return x < 256 ? 0xFF0000 : x < 512 ? 0x00FF00 : 0x0000FF;
}

TEST_F(LevelToolsTest, ALevelOfDefaultToolOutputShowsItsTilesWhereTheGameDrawsThem) {
  // Neither side is a multiple of 256, so the last column and row of cells are cut short. The
  // picture is wider than the 640-pixel view and shorter than its 480 rows, which leaves rows 400
  // to 479 empty for the last check.
  const int w = 700, h = 400;
  content::RgbaImage art;
  art.width = w;
  art.height = h;
  art.rgba.resize(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = CellColour(x, y);
      std::uint8_t* p = &art.rgba[4 * (std::size_t(y) * w + x)];
      p[0] = std::uint8_t(c >> 16);
      p[1] = std::uint8_t(c >> 8);
      p[2] = std::uint8_t(c);
      p[3] = 255;
    }
  ASSERT_TRUE(content::WritePng((dir / "wide.png").string(), art));
  const fs::path log = dir / "log.txt";
  ASSERT_EQ(
      Run(PICCONV_TOOL, "tiled '" + (dir / "wide.png").string() + "' '" + (dir / "level/WIDE.TPC").string() + "'", log),
      0)
      << Read(log);
  {
    // The block closes the script, and so flushes it, before the pak tool reads the folder.
    std::ofstream script(dir / "level/MYLEVEL.CFG");
    // The actor and level sections are empty, so the one layer is all there is to see in the view.
    script << "[LAYERS]\n0 0 0\nWIDE.TPC 16 16 0 TOP NO NO_COLLISION\n[ACTORS]\nEND\n[LEVEL]\nEND\nEOF\n";
  }
  ASSERT_EQ(Run(PAK_TOOL, "pack '" + (dir / "game/MYLEVEL.PAK").string() + "' '" + (dir / "level").string() + "'", log),
            0)
      << Read(log);
  for (const char* pak : {"global.pak", "language.pak"})
    fs::copy_file(fs::path(TRX_DEMO_DIR) / pak, dir / "game" / pak);

  const fs::path shot = dir / "view.png";
  ASSERT_EQ(
      Run(LEVEL_VIEW_TOOL, "--dir '" + (dir / "game").string() + "' --png '" + shot.string() + "' MYLEVEL 7", log), 0)
      << Read(log);
  content::RgbaImage view;
  std::string error;
  ASSERT_TRUE(content::ReadPng(shot.string(), view, &error)) << error;
  // The pixel offsets below are worked out for this size, so a wrong one must end the test here.
  ASSERT_EQ(view.width, 640);
  ASSERT_EQ(view.height, 480);
  // The layer's scroll start is 0: picture pixel (x, y) is view pixel (x, y).
  const struct {
    // The points sit on both sides of the cell borders: 255 is the last red column and 256 the
    // first green, (511, 255) is the last green pixel, and row 399 is the picture's last.
    int x, y;
  } points[] = {{10, 10}, {255, 100}, {256, 100}, {300, 10}, {511, 255}, {600, 200}, {639, 0}, {100, 300}, {600, 399}};
  for (const auto& pt : points) {
    const std::uint8_t* p = &view.rgba[4 * (std::size_t(pt.y) * view.width + pt.x)];
    const std::uint32_t got = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    EXPECT_EQ(got, CellColour(pt.x, pt.y)) << pt.x << "," << pt.y;
  }
  // Below the picture nothing is drawn.
  const std::uint8_t* below = &view.rgba[4 * (std::size_t(450) * view.width + 20)];
  // The OR is zero only when red, green and blue are all zero; alpha is not looked at.
  EXPECT_EQ(below[0] | below[1] | below[2], 0);
}

// A small level of one actor, packed with the tools; `actors` and `objects` are its [ACTORS] and [LEVEL] lines.
class LevelCheckTest : public LevelToolsTest {
 protected:
  // The base class goes first: it empties the test's folder and makes the ones written to here. A
  // failed ASSERT in SetUp keeps the test body from running.
  void SetUp() override {
    LevelToolsTest::SetUp();
    content::RgbaImage art;
    art.width = art.height = 16;
    art.rgba.assign(16 * 16 * 4, 255);
    ASSERT_TRUE(content::WritePng((dir / "hen.png").string(), art));
    const fs::path log = dir / "log.txt";
    ASSERT_EQ(Run(PICCONV_TOOL,
                  "spr '" + (dir / "hen.png").string() + "' '" + (dir / "level/HEN_F01.SPR").string() + "'", log),
              0)
        << Read(log);
    // The recipe plays frames 0 and 1, so the actor needs two files; their pictures may be the
    // same.
    fs::copy_file(dir / "level/HEN_F01.SPR", dir / "level/HEN_F02.SPR");
    // 3000 pixels is more than the 2560 the level scrolls this layer over, so the sky draws no
    // warning unless a test replaces it.
    art.width = 3000;
    art.height = 720;
    art.rgba.assign(std::size_t(3000) * 720 * 4, 255);
    ASSERT_TRUE(content::WritePng((dir / "sky.png").string(), art));
    ASSERT_EQ(
        Run(PICCONV_TOOL, "tiled '" + (dir / "sky.png").string() + "' '" + (dir / "level/SKY.TPC").string() + "'", log),
        0)
        << Read(log);
    for (const char* pak : {"global.pak", "language.pak"})
      fs::copy_file(fs::path(TRX_DEMO_DIR) / pak, dir / "game" / pak);
  }
  // Packs the level and checks it; the tool's status and everything it wrote.
  std::pair<int, std::string> Check(const std::string& actors, const std::string& objects) {
    // The temporary stream closes at the end of the statement, before packing. It also truncates
    // the old script, so a test can call Check several times.
    std::ofstream(dir / "level/MYLEVEL.CFG") << "[LAYERS]\n0 0 0\nSKY.TPC 16 16 0 TOP NO NO_COLLISION\n[ACTORS]\n"
                                             << actors << "END\n[LEVEL]\n"
                                             << objects << "END\n";
    const fs::path log = dir / "log.txt";
    // EXPECT, because an ASSERT cannot be used in a function that returns a value. The check's run
    // then overwrites this log, so the text returned is the check's alone.
    EXPECT_EQ(
        Run(PAK_TOOL, "pack '" + (dir / "game/MYLEVEL.PAK").string() + "' '" + (dir / "level").string() + "'", log), 0);
    const int rc = Run(PAK_TOOL, "check '" + (dir / "game/MYLEVEL.PAK").string() + "' 7", log);
    return {rc, Read(log)};
  }
};

constexpr const char* kHen =
    "NAME = HEN\nPOWER = 10\nDISTANCE = 60\nFRAMES =\n  HEN_F01.SPR HEN_F02.SPR\nEND\nRECIPE FLY NORMAL DO 0 1 END\n";
constexpr const char* kHenObject = "OBJECT HEN1\nACTOR = HEN\nACTION = FLY\nPOSITION = RND\n";

TEST_F(LevelCheckTest, AContentErrorSaysWhereItIs) {
  const std::string hen = kHen;
  // Works on a copy, so the cases stay independent. `from` must occur in the text: replace throws
  // when find gives npos.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = hen;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    std::string actors, objects;
    std::vector<std::string> said;  // lines the check must print, in this order
  } cases[] = {
      {replaced("DO 0 1", "DO 0 3"),
       kHenObject,
       {"content error 1004: Analiza recepty / Numer klatki za duzy, at MYLEVEL.CFG line 11, [ACTORS], actor HEN"}},
      {hen,
       "OBJECT HEN1\nACTOR = HEN\nACTION = FLYY\n",
       {"content error -1: No action / FLYY, at MYLEVEL.CFG line 16, [LEVEL], object HEN1"}},
      // A misspelt FRAMEZ: its frame list is read as keywords, and its END ends the section, so the error comes
      // later and names something far off: the warning names the cause.
      {replaced("FRAMES", "FRAMEZ") + "NAME = DUCK\nPOWER = 10\nDISTANCE = 60\nFRAMES =\n  HEN_F01.SPR\nEND\n",
       "OBJECT DUCK1\nACTOR = DUCK\nACTION = FLY\nPOSITION = RND\n",
       {"warning: MYLEVEL.CFG line 8, [ACTORS], actor HEN: unknown keyword FRAMEZ skipped", "content error"}},
      {replaced("HEN_F02.SPR", "HEN_F03.SPR"), kHenObject, {"content error", "HEN_F03.SPR"}},
  };
  for (const auto& c : cases) {
    const auto [rc, said] = Check(c.actors, c.objects);
    // Exactly 1, so that a crash, reported as 128 or more, is not taken for a content error.
    EXPECT_EQ(rc, 1) << said;
    std::size_t at = 0;
    for (const auto& line : c.said) {
      // Each search starts where the last text was found, which is what enforces the order: the
      // FRAMEZ warning has to come before the content error.
      at = said.find(line, at);
      EXPECT_NE(at, std::string::npos) << "missing: " << line << "\nin: " << said;
      if (at == std::string::npos) break;
    }
  }
}

TEST_F(LevelCheckTest, ALevelThatLoadsSaysSoAndWarnsOfANarrowPicture) {
  const auto [rc, said] = Check(kHen, kHenObject);
  EXPECT_EQ(rc, 0) << said;
  EXPECT_NE(said.find("MYLEVEL.PAK loads as level 7: 1 layers, 1 actors, 1 objects"), std::string::npos) << said;
  EXPECT_EQ(said.find("warning"), std::string::npos) << said;
  // The sky made narrower than the level scrolls it.
  content::RgbaImage narrow;
  narrow.width = 640;
  narrow.height = 720;
  narrow.rgba.assign(std::size_t(640) * 720 * 4, 255);
  ASSERT_TRUE(content::WritePng((dir / "sky.png").string(), narrow));
  ASSERT_EQ(Run(PICCONV_TOOL, "tiled '" + (dir / "sky.png").string() + "' '" + (dir / "level/SKY.TPC").string() + "'",
                dir / "log.txt"),
            0);
  const auto [rc2, said2] = Check(kHen, kHenObject);
  // A warning alone leaves the status at 0.
  EXPECT_EQ(rc2, 0) << said2;
  EXPECT_NE(said2.find("warning: SKY.TPC is 640 pixels wide; the level scrolls this layer over 2560"),
            std::string::npos)
      << said2;
}

TEST_F(LevelCheckTest, TheViewerWritesItsPictureBesideTheCallerAndFailsLoudly) {
  ASSERT_EQ(Check(kHen, kHenObject).first, 0);
  const fs::path log = dir / "log.txt";
  const std::string game = "'" + (dir / "game").string() + "'";
  // Built by hand because the working folder has to change first; the picture's path is relative
  // to it.
  const std::string cmd = "cd '" + dir.string() + "' && '" + LEVEL_VIEW_TOOL + "' --dir " + game +
                          " --png first.png MYLEVEL 7 >'" + log.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(log);
  EXPECT_TRUE(fs::exists(dir / "first.png")) << "relative to the working folder";
  EXPECT_FALSE(fs::exists(dir / "game/first.png"));
  EXPECT_NE(
      Run(LEVEL_VIEW_TOOL, "--dir " + game + " --png '" + (dir / "no/such/folder/x.png").string() + "' MYLEVEL 7", log),
      0);
  // Run replaced the log, so this text comes from the failed run only.
  EXPECT_NE(Read(log).find("x.png"), std::string::npos) << Read(log);
}

}  // namespace
#endif
