// The frame pacer on the time-stamp counter. All comparisons are signed 64-bit
// differences of counts; it never sleeps.
#include "graphics/frame_pacer.h"

#include "graphics/display_manager.h"
#include "os/display.h"

namespace {

// Each pass of RunFrame first settles a pending remeasure, a missing period, a long stall and the
// one-second rule, then takes one of three paths: fixed rate, timer or vertical blank. The paths
// share the times and counters in FramePacer. NextPacerStepTime repeats their due tests without
// changing anything, so a condition changed in one must be changed in the other.
constexpr int kMisses = 150;

std::int64_t Since(std::uint64_t now, std::uint64_t then) { return std::int64_t(now - then); }
bool AppActive() { return !DisplayManager.AppActiveHook || DisplayManager.AppActiveHook(); }

void Present() {
  (void)PresentFrame(0);
  ++FramePacer.PresentsThisSecond;
}

void Tick() {
  if (FramePacer.TickCallback) FramePacer.TickCallback();
  ++FramePacer.TicksThisSecond;
}

void LowerMisses() {
  if (FramePacer.VblankMisses > 0) --FramePacer.VblankMisses;
}

}  // namespace

void RunFrame() {
  DisplayManager.PresentBusy = 1;
  // The request stays set until the device answers Ok, so later passes retry. Measuring zeroes
  // both step times and takes several blanks, hence now is read after it.
  if (FramePacer.RemeasureRefresh && CurrentDisplay() && PrimarySurface() &&
      os::TestCooperativeLevel(CurrentDisplay()) == os::DisplayResult::Ok) {
    MeasureRefreshRate();
    FramePacer.RemeasureRefresh = 0;
  }
  if (FramePacer.FramePeriod <= 0)
    FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(PacerCountsPerSecond() / 60);
  const std::int64_t tps = PacerCountsPerSecond();
  const std::int64_t P = FramePacer.FramePeriod, V = FramePacer.BlankPeriod;
  const std::uint64_t now = ReadTsc();

  if (Since(now, FramePacer.LastPresentTime) > tps || Since(now, FramePacer.LastTickTime) > tps) {
    // Missed steps are dropped, not replayed. The extra count satisfies the strict test against V
    // below.
    FramePacer.LastPresentTime = FramePacer.LastTickTime = now - std::uint64_t(FramePacer.VsyncMode ? V : P) - 1;
    FramePacer.VblankMisses = 0;
  }
  if (Since(now, FramePacer.NextSecond) > 0) {
    if (FramePacer.TicksThisSecond > 0 && FramePacer.PresentsThisSecond == 0) (void)PresentFrame(0);
    FramePacer.PresentsThisSecond = FramePacer.TicksThisSecond = 0;
    FramePacer.NextSecond = now + std::uint64_t(tps);
  }

  if (FramePacer.FixedRateMode) {
    if (Since(now, FramePacer.LastPresentTime) >= P) {
      FramePacer.LastPresentTime = now;
      Tick();
      if (FramePacer.FixedStepCounter & 1) Present();
      ++FramePacer.FixedStepCounter;
    }
  } else if (!FramePacer.VsyncMode) {
    if (Since(now, FramePacer.LastTickTime) >= P) {
      // Both times move to the old present time plus P, which keeps the grid: with P 100, a last
      // present at 1000 and now 1130, the lag is 30 and the next step falls at 1200. A lag of 50
      // or more still ticks but skips the present.
      FramePacer.PacerLag = Since(now, FramePacer.LastPresentTime) - P;
      FramePacer.LastTickTime = FramePacer.LastPresentTime = now - std::uint64_t(FramePacer.PacerLag);
      if (FramePacer.PacerLag < (P >> 1)) Present();
      if (AppActive()) Tick();
    }
  } else {
    const bool frameDue = Since(now, FramePacer.LastPresentTime) > V;
    if (frameDue) {
      if (Since(now, FramePacer.LastPresentTime) < P) {
        (void)WaitWhileBlank(false, P);
        // Read again because the wait took time; the next frame counts from the blank.
        FramePacer.LastPresentTime = ReadTsc();
        Present();
        LowerMisses();
      } else {
        // This blank has gone by, so the time advances one period per pass. With ticks two periods
        // behind, the present is dropped as a miss.
        FramePacer.LastPresentTime += std::uint64_t(P);
        if (Since(now, FramePacer.LastTickTime) < 2 * P) {
          Present();
          LowerMisses();
        } else {
          ++FramePacer.VblankMisses;
        }
      }
    }
    // A frame step brings its tick along even before P has passed, so LastTickTime can run ahead
    // of now and the difference turn negative.
    if (Since(now, FramePacer.LastTickTime) >= P || frameDue) {
      FramePacer.LastTickTime += std::uint64_t(P);
      if (AppActive()) {
        Tick();
        if (!frameDue) ++FramePacer.VblankMisses;
      }
    }
    // Presents in this mode pay misses back one by one, so it takes a surplus of 151 to fall back
    // to the timer.
    if (FramePacer.VblankMisses > kMisses) {
      FramePacer.VsyncMode = 0;
      if (FramePacer.PacerRate > 0 && FramePacer.PacerRate < 100)
        FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(tps / FramePacer.PacerRate);
    }
  }
  DisplayManager.PresentBusy = 0;
}

std::uint64_t NextPacerStepTime() {
  const std::uint64_t now = ReadTsc();
  if (FramePacer.RemeasureRefresh || FramePacer.FramePeriod <= 0) return now;
  const std::int64_t tps = PacerCountsPerSecond();
  // Past the stall rule's second the next pass resynchronises at once.
  if (Since(now, FramePacer.LastPresentTime) > tps || Since(now, FramePacer.LastTickTime) > tps) return now;
  const std::uint64_t P = std::uint64_t(FramePacer.FramePeriod);
  std::uint64_t due;
  if (FramePacer.FixedRateMode)
    due = FramePacer.LastPresentTime + P;
  else if (!FramePacer.VsyncMode)
    due = FramePacer.LastTickTime + P;
  else {
    // A frame step is due once more than V has passed; the pass then waits for the blank itself.
    const std::uint64_t frame = FramePacer.LastPresentTime + std::uint64_t(FramePacer.BlankPeriod) + 1;
    const std::uint64_t tick = FramePacer.LastTickTime + P;
    due = Since(frame, tick) < 0 ? frame : tick;
  }
  // The one-second rule needs a difference above 0, hence the extra count.
  if (Since(FramePacer.NextSecond, due) < 0) due = FramePacer.NextSecond + 1;
  return Since(due, now) < 0 ? now : due;
}
