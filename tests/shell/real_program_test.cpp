// The real program on the demo set in a virtual X display: it shows a frame
// (not all black) and ends cleanly when asked to, also while it starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/io_fixture.h"
#include "support/xvfb_screen.h"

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

class RealProgram : public testio::IoTest {
 protected:
  // The demo set and fresh settings in the test's folder; false when the tools
  // or the set are missing.
  bool Prepare() {
    if (!OnPath("Xvfb") || !OnPath("import") || !OnPath("convert")) {
      why_ = "no Xvfb or ImageMagick";
      return false;
    }
    if (!std::filesystem::exists(std::filesystem::path(TRX_DEMO_DIR) / "global.pak")) {
      why_ = "no demo set";
      return false;
    }
    for (const auto& e : std::filesystem::directory_iterator(TRX_DEMO_DIR))
      if (e.is_regular_file() && e.path().filename() != "trandolux")
        std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(dir_ / "run");
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    return true;
  }

  // Runs the shell script with a virtual X display of its own; $GAME names the
  // program. What the game and the script printed goes to out.txt.
  int RunUnderXvfb(const std::string& script) {
    if (!x_.Start()) return -1;
    // The X client libraries keep memory until exit: the leak checker is off for it.
    const std::string env = "DISPLAY=" + x_.name + " XDG_CONFIG_HOME='" + (dir_ / "config").string() +
                            "' XDG_RUNTIME_DIR='" + (dir_ / "run").string() + "' GAME='" + std::string(TRX_GAME_EXE) +
                            "' SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command =
        "cd '" + dir_.string() + "' && " + env + " timeout 180 sh -c '" + quoted + "' >out.txt 2>&1";
    const int rc = std::system(command.c_str());
    x_.Stop();
    return rc;
  }

  std::string Said() { return "the run said:\n" + ReadAll(dir_ / "out.txt"); }

  static std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string why_;
  test_support::OwnXDisplay x_;
};

TEST_F(RealProgram, ShowsAFrameUnderXvfbAndEndsCleanly) {
  if (!Prepare()) GTEST_SKIP() << why_;
  // The program, a look at the screen each second until it draws (a loaded machine
  // starts slowly), then a termination request.
  const std::string script =
      "\"$GAME\" & p=$!; i=0; while [ $i -lt 60 ]; do sleep 1; i=$((i+1)); import -window root shot.png && "
      "[ \"$(convert shot.png -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)\" != 0 ] && break; done; "
      "kill -TERM $p; wait $p; echo $? > rc.txt";
  ASSERT_EQ(RunUnderXvfb(script), 0) << Said();
  EXPECT_EQ(ReadFile(dir_ / "rc.txt"), "0") << Said();
  ASSERT_TRUE(std::filesystem::exists(dir_ / "shot.png"));
  const std::string mean =
      "convert '" + (dir_ / "shot.png").string() + "' -format '%[fx:maxima.r+maxima.g+maxima.b]' info: > mean.txt";
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + mean).c_str()), 0);
  EXPECT_GT(std::atof(ReadFile(dir_ / "mean.txt").c_str()), 0.0) << "the screen stayed black\n" << Said();
}

// A termination request that comes while the window is being made (the renderer
// probe, a child of the game, is running then) still ends the game.
TEST_F(RealProgram, EndsWhenAskedWhileItsWindowIsBeingMade) {
  if (!Prepare()) GTEST_SKIP() << why_;
  const std::string script =
      "\"$GAME\" & p=$!; i=0; while [ $i -lt 3000 ]; do "
      "if grep -qs \"^PPid:[[:space:]]*$p\\$\" /proc/[0-9]*/status; then echo probing > seen.txt; break; fi; "
      "sleep 0.01; i=$((i+1)); done; "
      "kill -TERM $p; "
      "i=0; while kill -0 $p 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
      "if kill -0 $p 2>/dev/null; then kill -KILL $p; wait $p; echo hung > rc.txt; else wait $p; echo $? > rc.txt; fi";
  ASSERT_EQ(RunUnderXvfb(script), 0) << Said();
  if (!std::filesystem::exists(dir_ / "seen.txt")) GTEST_SKIP() << "the request came after the window was made";
  EXPECT_EQ(ReadFile(dir_ / "rc.txt"), "0") << Said();
}

}  // namespace

#endif
