// The frame pacer on the fake clock and the fake vertical blank: the measured-rate
// table, the three modes, the stall and one-second rules.
#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"

namespace {

class FramePacerTest : public DisplayFixture {
 protected:
  static inline int ticks = 0;
  void SetUp() override {
    DisplayFixture::SetUp();
    ticks = 0;
  }
  void Open(std::uint32_t hz) {
    SetRefresh(hz);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(OpenWindowed(), 0);
    FramePacer.TickCallback = [] { ++ticks; };
    frames = ticks = 0;
  }
  // Runs the pacer for a while, the clock moving by step_ns before each pass.
  void RunFor(std::uint64_t ns, std::uint64_t step_ns) {
    const std::uint64_t end = os::null::FakeTimeNs() + ns;
    while (os::null::FakeTimeNs() < end) {
      os::null::AdvanceFakeTimeNs(step_ns);
      RunFrame();
    }
  }
};

TEST_F(FramePacerTest, MeasuredRateTable) {
  struct Case {
    std::uint32_t hz;
    int rate;
    std::uint32_t vsync;
    int periods;  // P in refresh periods; 0: one sixtieth of a second
  } cases[] = {
      {59, 60, 1, 1},  {60, 60, 1, 1},  {72, 70, 1, 1}, {75, 75, 1, 1}, {85, 60, 0, 0},
      {144, 72, 1, 2}, {160, 80, 0, 2}, {50, 60, 1, 1},  // no attempt accepted: rate 60 at the last measured period
      {0, 60, 0, 0},                                     // no blank at all: the timer paces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    Open(c.hz);
    EXPECT_EQ(FramePacer.PacerRate, c.rate);
    EXPECT_EQ(FramePacer.VsyncMode, c.vsync);
    const std::int32_t period = c.hz ? std::int32_t(1'000'000'000 / c.hz) : 0;
    if (c.periods == 0) {
      EXPECT_EQ(FramePacer.FramePeriod, 1'000'000'000 / 60);
      EXPECT_EQ(FramePacer.BlankPeriod, FramePacer.FramePeriod);
    } else {
      EXPECT_EQ(FramePacer.FramePeriod, c.periods * period);
      EXPECT_EQ(FramePacer.BlankPeriod, FramePacer.FramePeriod - FramePacer.FramePeriod / 10);
    }
    EXPECT_EQ(FramePacer.LastPresentTime, 0u);
    ShutdownDisplay();
    RenewDisplayManager();
  }
}

TEST_F(FramePacerTest, SetFrameRateIgnoresNearbyRates) {
  Open(59);
  EXPECT_EQ(SetFrameRate(60), 0);
  EXPECT_EQ(FramePacer.VsyncMode, 1u);
  EXPECT_EQ(SetFrameRate(61), 0);
  ShutdownDisplay();
  RenewDisplayManager();
  Open(75);
  EXPECT_EQ(FramePacer.VsyncMode, 1u);
  EXPECT_EQ(SetFrameRate(60), 1);
  EXPECT_EQ(FramePacer.VsyncMode, 0u);
  EXPECT_EQ(FramePacer.PacerRate, 60);
  EXPECT_EQ(FramePacer.FramePeriod, 1'000'000'000 / 60);
}

TEST_F(FramePacerTest, VerticalBlankModeRunsAtTheRefresh) {
  Open(75);
  RunFor(1'000'000'000, 300'000);
  EXPECT_NEAR(ticks, 75, 2);
  EXPECT_NEAR(frames, 75, 2);
  EXPECT_EQ(FramePacer.VsyncMode, 1u);
  EXPECT_EQ(DisplayManager.PresentBusy, 0u);
}

TEST_F(FramePacerTest, TimerModeKeepsAFixedGrid) {
  Open(85);
  RunFor(1'000'000'000, 1'000'000);
  EXPECT_NEAR(ticks, 60, 1);
  EXPECT_NEAR(frames, 60, 1);
}

TEST_F(FramePacerTest, AStallGivesOneStepAndNoBurst) {
  Open(85);
  RunFor(100'000'000, 1'000'000);
  os::null::AdvanceFakeTimeNs(2'000'000'000);
  ticks = frames = 0;
  RunFrame();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(frames, 1);
  RunFor(10'000'000, 1'000'000);  // well under one period more
  EXPECT_EQ(ticks, 1);
}

TEST_F(FramePacerTest, ALateStepTicksWithoutPresenting) {
  Open(85);
  RunFor(100'000'000, 1'000'000);
  const std::uint64_t p = std::uint64_t(FramePacer.FramePeriod);
  // Exactly on the next grid point plus 0.6 of a period: half a period late or more.
  os::null::SetFakeTimeNs(FramePacer.LastTickTime + p + p * 6 / 10);
  ticks = frames = 0;
  RunFrame();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(FramePacer.PacerLag, std::int64_t(p * 6 / 10));
}

TEST_F(FramePacerTest, ASecondWithoutPresentsForcesOne) {
  Open(85);
  RunFor(100'000'000, 1'000'000);
  const std::uint64_t p = std::uint64_t(FramePacer.FramePeriod);
  ticks = frames = 0;
  // Every pass comes 1.6 periods after the last step: each step is late, none presents.
  for (int i = 0; i < 150; ++i) {
    os::null::SetFakeTimeNs(FramePacer.LastTickTime + p + p * 6 / 10);
    RunFrame();
  }
  EXPECT_EQ(ticks, 150);
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, 2);  // one a second, from the one-second rule
}

TEST_F(FramePacerTest, InactiveWindowPresentsWithoutTicking) {
  static bool active;
  active = false;
  Open(85);
  DisplayManager.AppActiveHook = [] { return active; };
  RunFor(200'000'000, 1'000'000);
  EXPECT_EQ(ticks, 0);
  EXPECT_GT(frames, 10);
  ShutdownDisplay();
  RenewDisplayManager();
  Open(60);
  DisplayManager.AppActiveHook = [] { return active; };
  RunFor(200'000'000, 300'000);
  EXPECT_EQ(ticks, 0);
  EXPECT_GT(frames, 10);
  // The fixed mode of loading ticks regardless and presents every second tick.
  FramePacer.FixedRateMode = 1;
  FramePacer.FixedStepCounter = 0;
  ticks = frames = 0;
  RunFor(500'000'000, 1'000'000);
  EXPECT_NEAR(ticks, 30, 1);
  EXPECT_NEAR(frames, ticks / 2, 1);
}

TEST_F(FramePacerTest, PresentBeforeTickExceptInFixedMode) {
  static std::string order;
  Open(85);
  DisplayManager.FrameCallback = [] { order += 'P'; };
  FramePacer.TickCallback = [] { order += 'T'; };
  RunFor(100'000'000, 1'000'000);
  order.clear();
  os::null::SetFakeTimeNs(FramePacer.LastTickTime + std::uint64_t(FramePacer.FramePeriod));
  RunFrame();
  EXPECT_EQ(order, "PT");  // timer mode
  ShutdownDisplay();
  RenewDisplayManager();
  Open(75);
  DisplayManager.FrameCallback = [] { order += 'P'; };
  FramePacer.TickCallback = [] { order += 'T'; };
  RunFor(100'000'000, 300'000);
  order.clear();
  os::null::SetFakeTimeNs(FramePacer.LastPresentTime + std::uint64_t(FramePacer.BlankPeriod) + 1);
  RunFrame();
  EXPECT_EQ(order, "PT");  // vertical-blank mode
  FramePacer.FixedRateMode = 1;
  FramePacer.FixedStepCounter = 1;
  order.clear();
  os::null::SetFakeTimeNs(FramePacer.LastPresentTime + std::uint64_t(FramePacer.FramePeriod));
  RunFrame();
  EXPECT_EQ(order, "TP");  // loading: the tick first
}

TEST_F(FramePacerTest, RemeasureOnRequest) {
  Open(85);
  EXPECT_EQ(FramePacer.VsyncMode, 0u);
  SetRefresh(75);
  FramePacer.RemeasureRefresh = 1;
  RunFrame();
  EXPECT_EQ(FramePacer.RemeasureRefresh, 0u);
  EXPECT_EQ(FramePacer.PacerRate, 75);
  EXPECT_EQ(FramePacer.VsyncMode, 1u);
  // Without a display the request waits.
  ShutdownDisplay();
  FramePacer.RemeasureRefresh = 1;
  RunFrame();
  EXPECT_EQ(FramePacer.RemeasureRefresh, 1u);
}

TEST_F(FramePacerTest, ManyMissesLeaveTheVerticalBlankMode) {
  Open(60);
  ASSERT_EQ(FramePacer.VsyncMode, 1u);
  // Passes that never come in time for a frame step but always for a tick.
  const std::uint64_t p = std::uint64_t(FramePacer.FramePeriod);
  for (int i = 0; i < 400 && FramePacer.VsyncMode; ++i) {
    os::null::SetFakeTimeNs(FramePacer.LastTickTime + p);
    FramePacer.LastPresentTime = FramePacer.LastTickTime + p;  // a present just happened
    RunFrame();
  }
  EXPECT_EQ(FramePacer.VsyncMode, 0u);
  EXPECT_EQ(FramePacer.FramePeriod, 1'000'000'000 / 60);
}

}  // namespace
