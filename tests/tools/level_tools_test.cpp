// A level made with the documented tool commands and their defaults (picconv
// tiled, pak pack), loaded and shown by level_view_sdl as the game draws it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/content/png_image.h"

#if defined(LEVEL_VIEW_TOOL) && defined(PICCONV_TOOL) && defined(PAK_TOOL)
namespace {

namespace fs = std::filesystem;

class LevelToolsTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir = fs::path(tmp ? tmp : "/tmp") /
          ("level_tools_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "level");
  }
  void TearDown() override { fs::remove_all(dir); }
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
  if (y >= 256) return 0xFFFF00;
  return x < 256 ? 0xFF0000 : x < 512 ? 0x00FF00 : 0x0000FF;
}

TEST_F(LevelToolsTest, ALevelOfDefaultToolOutputShowsItsTilesWhereTheGameDrawsThem) {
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
    std::ofstream script(dir / "level/MYLEVEL.CFG");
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
  ASSERT_EQ(view.width, 640);
  ASSERT_EQ(view.height, 480);
  // The layer's scroll start is 0: picture pixel (x, y) is view pixel (x, y).
  const struct {
    int x, y;
  } points[] = {{10, 10}, {255, 100}, {256, 100}, {300, 10}, {511, 255}, {600, 200}, {639, 0}, {100, 300}, {600, 399}};
  for (const auto& pt : points) {
    const std::uint8_t* p = &view.rgba[4 * (std::size_t(pt.y) * view.width + pt.x)];
    const std::uint32_t got = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    EXPECT_EQ(got, CellColour(pt.x, pt.y)) << pt.x << "," << pt.y;
  }
  // Below the picture nothing is drawn.
  const std::uint8_t* below = &view.rgba[4 * (std::size_t(450) * view.width + 20)];
  EXPECT_EQ(below[0] | below[1] | below[2], 0);
}

}  // namespace
#endif
