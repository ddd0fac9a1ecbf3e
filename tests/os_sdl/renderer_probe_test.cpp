// The window's renderer probe, run in a real child process: a probe that is slow
// to answer never brings the costly renderer, and it never keeps the game's
// single-instance lock after the game is gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "os/instance.h"
#include "os/sdl/sdl_test_hooks.h"
#include "os/sdl/sdl_window.h"
#include "os/window.h"
#include "support/xvfb_screen.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(int fd) {
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  return out;
}

// The children of a process, from the kernel's list of them.
std::string ChildrenOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string out;
  std::getline(in, out);
  return out;
}

bool Alive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class RendererProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    runDir_ = fs::temp_directory_path() / ("trx-probe-" + std::to_string(::getpid()));
    fs::create_directories(runDir_);
    fs::permissions(runDir_, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runDir_.c_str(), 1);
  }
  void TearDown() override {
    os::ReleaseInstanceLock();
    std::error_code ec;
    fs::remove_all(runDir_, ec);
  }
  fs::path runDir_;
};

// The game holds its lock and is killed while the probe has not answered: the
// next start finds the lock free, and the probe ends with the game.
TEST_F(RendererProbe, AGameKilledDuringTheProbeLeavesNeitherTheLockNorTheProbe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    ::close(fds[0]);
    // A driver of its own choosing, so the probe runs; its child answers late.
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::unsetenv("SDL_RENDER_DRIVER");
    os::sdl::SlowRendererProbeForTest(120000, 240000);
    const char c = os::AcquireInstanceLock("probe-test") == os::InstanceLock::Acquired ? 'L' : 'N';
    if (::write(fds[1], &c, 1) != 1) _exit(3);
    os::WindowDesc wd;
    (void)os::CreateAppWindow(wd);
    _exit(0);
  }
  ::close(fds[1]);
  char c = 0;
  ASSERT_EQ(::read(fds[0], &c, 1), 1);
  ::close(fds[0]);
  ASSERT_EQ(c, 'L') << "the game took its lock";
  std::string probe;
  for (int i = 0; i < 1000 && probe.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    probe = ChildrenOf(game);
  }
  ASSERT_FALSE(probe.empty()) << "the probe started";
  const pid_t probePid = pid_t(std::atoi(probe.c_str()));
  ::kill(game, SIGKILL);
  ::waitpid(game, nullptr, 0);

  // The probe may still be between its fork and closing the lock when the game
  // dies: it ends with the game first, and only then is the lock asked for.
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = !Alive(probePid);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the probe ended with the game";
  if (!gone) ::kill(probePid, SIGKILL);
  EXPECT_EQ(os::AcquireInstanceLock("probe-test"), os::InstanceLock::Acquired) << "the next start is not refused";
}

// Which renderer the window gets on a real X server, asked in a child process (the
// X client libraries keep memory until exit).
std::string RendererNameAfterProbe(unsigned delayMs, unsigned limitMs) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(fds[0]);
    ::unsetenv("SDL_RENDER_DRIVER");
    os::sdl::SlowRendererProbeForTest(delayMs, limitMs);
    os::WindowDesc wd;
    wd.width = 64;
    wd.height = 64;
    os::Window* w = os::CreateAppWindow(wd);
    SDL_Renderer* r = w ? os::sdl::RendererOf(w) : nullptr;
    SDL_RendererInfo info{};
    const std::string name = r && SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "none";
    if (::write(fds[1], name.data(), name.size()) < 0) _exit(3);
    _exit(0);
  }
  ::close(fds[1]);
  std::string name = ReadAll(fds[0]);
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return name;
}

// On a virtual X server OpenGL is the processor's rasteriser: whether the probe
// says so or is too slow to say anything, the window draws with the software
// renderer.
TEST(RendererProbeOnX, AProbeTooSlowToAnswerKeepsTheSoftwareRenderer) {
  if (!test_support::PathExists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  test_support::XvfbScreen x;
  ASSERT_TRUE(x.Start(500 + int(::getpid() % 400))) << "the X server did not start";
  struct Case {
    unsigned delayMs, limitMs;
    const char* what;
  } cases[] = {
      {0, 20000, "the probe answers"},
      {20000, 300, "the probe is too slow"},
  };
  for (const Case& c : cases) EXPECT_EQ(RendererNameAfterProbe(c.delayMs, c.limitMs), "software") << c.what;
  x.Stop();
}

}  // namespace
