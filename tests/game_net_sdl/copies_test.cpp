// The copies' harness leaves nothing running: a process that a copy started
// ends with the copy, whether the copy ends on request or is killed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_net_sdl/copies.h"

namespace {

using namespace game_copies;

// Whether the process still runs: a zombie, which only its new parent can
// reap, counts as ended.
bool Alive(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

TEST(Copies, WhatACopyStartedEndsWithTheCopy) {
  const char* tmp = std::getenv("TRX_TEST_TMP");
  const fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("copies_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A shell that ends on a termination request and leaves its own child behind.
  const std::string script = "sleep 300 & echo $! > child.txt; trap 'exit 0' TERM; wait";
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended on request");
    fs::remove(dir / "child.txt");
    pid_t copy = Spawn({"sh", "-c", script}, {}, dir, dir / "out.txt");
    ASSERT_GT(copy, 0);
    pid_t child = 0;
    for (int i = 0; i < 100 && child <= 1; ++i, Sleep(50)) child = std::atoi(ReadText(dir / "child.txt").c_str());
    ASSERT_GT(child, 1) << "the copy's own child never started";
    if (killed)
      Stop(copy);
    else
      End(copy);
    bool gone = false;
    for (int i = 0; i < 40 && !gone; ++i, Sleep(50)) gone = !Alive(child);
    EXPECT_TRUE(gone) << "process " << child << " outlived its copy";
    if (!gone) kill(child, SIGKILL);
  }
  fs::remove_all(dir);
}

// A game that cannot keep its settings says so as it ends; on a termination request
// (a logout, a kill) it says so on standard error and still ends, with no box
// waiting for a player who is not there.
TEST(Copies, ACopyThatCannotKeepItsSettingsStillEndsOnRequest) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
  if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
  const char* tmp = std::getenv("TRX_TEST_TMP");
  const fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("copies_settings_" + std::to_string(getpid()));
  fs::remove_all(dir);
  {
    Copy copy;
    ASSERT_TRUE(copy.Prepare(dir)) << "no X server";
    copy.Start();
    ASSERT_TRUE(WaitFor(120, [&] { return copy.Opened("level12.pak") > 0 && copy.FindWindow(); }))
        << "the game never reached its menu";
    Sleep(2000);
    // Its settings folder goes: the save as it ends cannot be written.
    fs::remove_all(dir / "config");
    EXPECT_TRUE(copy.Quit()) << "the game did not end on a termination request";
    EXPECT_NE(copy.Output().find("The settings cannot be kept"), std::string::npos) << copy.Output();
  }
  fs::remove_all(dir);
}

}  // namespace

#endif
