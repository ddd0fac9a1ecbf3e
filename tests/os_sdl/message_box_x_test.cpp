// The message box on a bare X server: it shows and waits for the player, rather
// than falling back to standard error and the give-up answer (which ended the
// game at once on a missing menu or credits file), and it ends with the game.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "os/message_box.h"
#include "os/process.h"
#include "support/xvfb_screen.h"

namespace {

TEST(MessageBoxOnX, ShowsAndWaitsForTheAnswer) {
  if (!test_support::PathExists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  test_support::XvfbScreen x;
  ASSERT_TRUE(x.Start(100 + int(::getpid() % 400))) << "the X server did not start";
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  // The box in a child that leaves with _exit: the X client libraries keep memory until exit.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(answer[0]);
    const os::BoxStyle style{os::BoxButtons::OkCancel, os::BoxIcon::Exclamation, nullptr, true};
    const os::BoxAnswer a = os::MessageBox("File: MENU.CFG", "TRANDOLUX 2 - I/O Error", style);
    const char c = a == os::BoxAnswer::Ok ? 'o' : 'c';
    (void)!::write(answer[1], &c, 1);
    ::_exit(0);
  }
  ::close(answer[1]);
  // A box that could not show answers at once; a shown one waits for a click.
  pollfd p{answer[0], POLLIN, 0};
  const int ready = ::poll(&p, 1, 3000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(answer[0]);
  x.Stop();
  EXPECT_EQ(ready, 0) << "the box answered without being shown";
}

// A process whose parent is parent, 0 when there is none; and whether pid has
// ended (gone, or a zombie nobody reaped yet).
pid_t ChildOf(pid_t parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      return pid_t(std::stoi(name));
  }
  return 0;
}

bool Ended(pid_t pid) {
  if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return true;
  return line[line.rfind(')') + 2] == 'Z';
}

// Waits on a loaded machine, but never for ever.
template <class Done>
bool Eventually(Done done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(MessageBoxOnX, AGameEndedByASignalTakesItsBoxAlong) {
  if (!test_support::PathExists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  test_support::XvfbScreen x;
  ASSERT_TRUE(x.Start(100 + int(::getpid() % 400))) << "the X server did not start";
  // The box's process comes back to this one when the game is gone, to be reaped here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    os::CatchTerminationSignals();
    const os::BoxStyle style{os::BoxButtons::Ok, os::BoxIcon::Exclamation, nullptr, true};
    (void)os::MessageBox("The settings file was damaged.", "TRANDOLUX Settings", style);
    ::_exit(0);
  }
  pid_t box = 0;
  const bool boxProcess = Eventually([&] { return (box = ChildOf(game)) != 0; });
  ::kill(game, SIGTERM);
  int status = 0;
  ::waitpid(game, &status, 0);
  const bool boxEnded = !boxProcess || Eventually([&] { return Ended(box); });
  if (box && !boxEnded) {
    ::kill(box, SIGKILL);
    ::waitpid(box, nullptr, 0);
  }
  (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
  x.Stop();
  if (!boxProcess) GTEST_SKIP() << "the box shows in the game's own process";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "a box up: the game ends as the signal asks";
  EXPECT_TRUE(boxEnded) << "the box outlived the game";
}

}  // namespace
