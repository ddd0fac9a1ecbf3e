// The real program started where there is no display: it says so and ends with a
// failure status instead of waiting for a window nobody can see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/io_fixture.h"

#if defined(TRX_GAME_EXE)

namespace {

namespace fs = std::filesystem;

class NoDisplay : public testio::IoTest {};

TEST_F(NoDisplay, TheProgramSaysThatNoDisplayWasFoundAndFails) {
  fs::create_directories(dir_ / "config");
  fs::create_directories(dir_ / "run");
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(126);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(TRX_GAME_EXE, TRX_GAME_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  // A program that waits for ever is the fault: it is ended after a generous while.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    ended = waitpid(game, &status, WNOHANG) == game;
    if (!ended) usleep(50 * 1000);
  }
  if (!ended) {
    kill(game, SIGKILL);
    waitpid(game, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program never ended";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::ifstream in(dir_ / "out.txt");
  const std::string out{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(out.find("no display was found"), std::string::npos) << out;
}

}  // namespace

#endif
