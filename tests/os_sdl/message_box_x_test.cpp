// The message box on a bare X server: it shows and waits for the player, rather
// than falling back to standard error and the give-up answer (which ended the
// game at once on a missing menu or credits file).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/message_box.h"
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

}  // namespace
