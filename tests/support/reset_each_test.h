// Puts the program's state back before every test, so that a test program run
// as one process passes in any order, whatever the test before left behind.
#pragma once
#include <gtest/gtest.h>

namespace testreset {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
 public:
  explicit ResetBeforeEachTest(void (*reset)()) : reset_(reset) {}
  void OnTestStart(const ::testing::TestInfo&) override { reset_(); }

 private:
  void (*reset_)();
};

// Called from a static initialiser of the program; the listener list owns the listener.
inline bool ResetBeforeEveryTest(void (*reset)()) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest(reset));
  return true;
}

}  // namespace testreset
