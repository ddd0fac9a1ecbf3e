// The real program on the demo set in a virtual X display: it shows a frame
// (not all black) and ends cleanly when asked to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/io_fixture.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE)

namespace {

bool OnPath(const char* tool) {
  const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string s;
  std::getline(in, s);
  return s;
}

class RealProgram : public testio::IoTest {};

TEST_F(RealProgram, ShowsAFrameUnderXvfbAndEndsCleanly) {
  if (!OnPath("xvfb-run") || !OnPath("import") || !OnPath("convert")) GTEST_SKIP() << "no Xvfb or ImageMagick";
  if (!std::filesystem::exists(std::filesystem::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
  for (const auto& e : std::filesystem::directory_iterator(TRX_DEMO_DIR))
    if (e.is_regular_file() && e.path().filename() != "trandolux")
      std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
  std::filesystem::create_directories(dir_ / "config");
  std::filesystem::create_directories(dir_ / "run");
  std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
  const std::string env = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' XDG_RUNTIME_DIR='" +
                          (dir_ / "run").string() +
                          "' SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
  // The program, a look at the screen each second until it draws (a loaded machine
  // starts slowly), then a termination request.
  // The X client libraries keep memory until exit: the leak checker is off for it.
  const std::string script =
      "'" + std::string(TRX_GAME_EXE) +
      "' & p=$!; i=0; while [ $i -lt 60 ]; do sleep 1; i=$((i+1)); import -window root shot.png && "
      "[ \"$(convert shot.png -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)\" != 0 ] && break; done; "
      "kill -TERM $p; wait $p; echo $? > rc.txt";
  const std::string command = "cd '" + dir_.string() + "' && " + env +
                              " timeout 180 xvfb-run -a -s '-screen 0 1024x768x24' sh -c '" +
                              [&] {
                                std::string quoted;
                                for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
                                return quoted;
                              }() +
                              "' >out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir_ / "out.txt");
  EXPECT_EQ(ReadFile(dir_ / "rc.txt"), "0");
  ASSERT_TRUE(std::filesystem::exists(dir_ / "shot.png"));
  const std::string mean =
      "convert '" + (dir_ / "shot.png").string() + "' -format '%[fx:maxima.r+maxima.g+maxima.b]' info: > mean.txt";
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + mean).c_str()), 0);
  EXPECT_GT(std::atof(ReadFile(dir_ / "mean.txt").c_str()), 0.0) << "the screen stayed black";
}

}  // namespace

#endif
