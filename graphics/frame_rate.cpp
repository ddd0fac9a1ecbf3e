// The pacer's rate: the refresh measured on the vertical blank and the frame-rate
// switch. All comparisons are signed 64-bit differences of counts.
#include "graphics/frame_rate.h"

#include "graphics/display_state.h"
#include "os/display.h"

// Holds the pacer's shared state and sets its rate, either from the measured refresh or from a
// requested frame rate. MeasureRefreshRate takes periods from MeasureRefreshPeriod, which times
// blanks through WaitWhileBlank, and then chooses vertical-blank or timer mode. Both ways of
// setting the rate zero the step times, so that RunFrame's stall rule starts a new grid.
FramePacerValues FramePacer;

namespace {

// Polls of the blank status before a wait gives up, whatever the clock says.
constexpr long kMaxPolls = 20000000;

std::int64_t Since(std::uint64_t now, std::uint64_t then) { return std::int64_t(now - then); }

}  // namespace

std::int64_t PacerCountsPerSecond() {
  return TaskLayer.TscPerSecond ? std::int64_t(TaskLayer.TscPerSecond) : 1000000000;
}

bool WaitWhileBlank(bool inBlank, std::int64_t limit) {
  os::Display* d = CurrentDisplay();
  if (!d) return false;
  const std::uint64_t start = ReadTsc();
  // The poll cap ends the wait even if the counter stands still.
  for (long i = 0; i < kMaxPolls; ++i) {
    bool in = false;
    if (os::GetVerticalBlankStatus(d, &in) != os::DisplayResult::Ok) return false;
    if (in != inBlank) return true;
    if (Since(ReadTsc(), start) > limit) return false;
  }
  return false;
}

std::int32_t MeasureRefreshPeriod() {
  const std::int64_t limit = PacerCountsPerSecond() / 10;  // a blank comes far more often than this
  // The first wait leaves a blank already running, the second reaches the start of the next;
  // timing from mid-blank would give a short period.
  if (!WaitWhileBlank(true, limit) || !WaitWhileBlank(false, limit)) return 0;
  const std::uint64_t t1 = ReadTsc();
  if (!WaitWhileBlank(true, limit) || !WaitWhileBlank(false, limit)) return 0;
  const std::int64_t p = Since(ReadTsc(), t1);
  return (p > 0 && p < 0x7FFFFFFF) ? std::int32_t(p) : 0;
}

void MeasureRefreshRate() {
  const std::int64_t tps = PacerCountsPerSecond();
  std::int32_t rate = 60;
  FramePacer.PacerRate = 60;
  (void)LockPrimary();
  std::int32_t p3 = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::int32_t p1 = MeasureRefreshPeriod();
    const std::int32_t p2 = MeasureRefreshPeriod();
    p3 = MeasureRefreshPeriod();
    if (p1 <= 0 || p2 <= 0 || p3 <= 0) continue;
    const std::int64_t r1 = tps / p1, r2 = tps / p2, r3 = tps / p3;
    // The first and third rates must agree exactly, while the integer division lets the second
    // reach just under twice the third: beside 60, 119 passes and 120 does not.
    if (r3 > 0 && r1 == r3 && r2 / r3 <= 1 && r1 > 50) {
      rate = std::int32_t(r3);
      break;
    }
  }
  (void)UnlockPrimary();
  // Brings the rate to a multiple of 5: 59 becomes 60, 63 becomes 60, 144 becomes 145.
  if (rate % 5) rate = ((rate + 1) / 5) * 5;
  if (p3 <= 0) {
    // No blank was seen at all: there is nothing to wait for, so the timer paces.
    FramePacer.PacerRate = 60;
    FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(tps / 60);
    FramePacer.VsyncMode = 0;
  } else {
    FramePacer.PacerRate = rate;
    FramePacer.FramePeriod = p3;
    // The tenth held back lets polling begin before the blank is due.
    FramePacer.BlankPeriod = p3 - p3 / 10;
    FramePacer.VsyncMode = 1;
    // Fast displays show a frame on every second blank: 145 gives 72 over two periods. From 155,
    // half is 77 and the timer takes over.
    if (rate >= 120 && rate <= 200) {
      FramePacer.PacerRate = rate / 2;
      const std::int64_t two = 2 * std::int64_t(p3);
      FramePacer.FramePeriod = two > 0x7FFFFFFF ? 0x7FFFFFFF : std::int32_t(two);
      FramePacer.BlankPeriod = FramePacer.FramePeriod - FramePacer.FramePeriod / 10;
      if (FramePacer.PacerRate > 75) FramePacer.VsyncMode = 0;
    } else if (rate < 60 || rate > 75) {
      FramePacer.PacerRate = 60;
      FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(tps / 60);
      FramePacer.VsyncMode = 0;
    }
  }
  FramePacer.LastPresentTime = FramePacer.LastTickTime = 0;
  FramePacer.VblankMisses = 0;
}

int SetFrameRate(std::int32_t fps) {
  const std::int32_t diff = fps - FramePacer.PacerRate;
  // With 60 in force, 61 changes nothing and 62 switches to the timer. Refusing 0 also protects
  // the division below.
  if (fps <= 0 || (diff < 2 && diff > -2)) return 0;
  FramePacer.PacerRate = fps;
  FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(PacerCountsPerSecond() / fps);
  FramePacer.VsyncMode = 0;
  FramePacer.LastPresentTime = FramePacer.LastTickTime = 0;
  FramePacer.VblankMisses = 0;
  return 1;
}

// Returns at once when a blank is already running, and after a tenth of a second at the latest.
void WaitForVerticalBlank() { WaitWhileBlank(false, PacerCountsPerSecond() / 10); }

std::uint32_t ReadScanLine() {
  std::uint32_t line = 0;
  if (os::Display* d = CurrentDisplay()) (void)os::GetScanLine(d, &line);
  return line;
}

// Later ticks are merely counted until TickCallback is set again.
void RenewFramePacer() { FramePacer = FramePacerValues{}; }
