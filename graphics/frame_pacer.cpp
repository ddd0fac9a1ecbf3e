// The frame pacer on the time-stamp counter. All comparisons are signed 64-bit
// differences of counts; it never sleeps.
#include "graphics/frame_pacer.h"

#include "graphics/display_manager.h"
#include "os/display.h"

FramePacerValues FramePacer;

namespace {

// Polls of the blank status before a wait gives up, whatever the clock says.
constexpr long kMaxPolls = 20000000;
constexpr int kMisses = 150;

// Before calibration the counter is taken as counting nanoseconds.
std::int64_t Tps() { return TaskLayer.TscPerSecond ? std::int64_t(TaskLayer.TscPerSecond) : 1000000000; }
std::int64_t Since(std::uint64_t now, std::uint64_t then) { return std::int64_t(now - then); }
bool AppActive() { return !DisplayManager.AppActiveHook || DisplayManager.AppActiveHook(); }

// Waits while the blank status equals `state`; false when it never changed in time.
bool WaitWhile(bool state, std::int64_t limit) {
  os::Display* d = CurrentDisplay();
  if (!d) return false;
  const std::uint64_t start = ReadTsc();
  for (long i = 0; i < kMaxPolls; ++i) {
    bool in = false;
    if (os::GetVerticalBlankStatus(d, &in) != os::DisplayResult::Ok) return false;
    if (in != state) return true;
    if (Since(ReadTsc(), start) > limit) return false;
  }
  return false;
}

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

std::int32_t MeasureRefreshPeriod() {
  const std::int64_t limit = Tps() / 10;  // a blank comes far more often than this
  if (!WaitWhile(true, limit) || !WaitWhile(false, limit)) return 0;
  const std::uint64_t t1 = ReadTsc();
  if (!WaitWhile(true, limit) || !WaitWhile(false, limit)) return 0;
  const std::int64_t p = Since(ReadTsc(), t1);
  return (p > 0 && p < 0x7FFFFFFF) ? std::int32_t(p) : 0;
}

void MeasureRefreshRate() {
  const std::int64_t tps = Tps();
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
    if (r3 > 0 && r1 == r3 && r2 / r3 <= 1 && r1 > 50) {
      rate = std::int32_t(r3);
      break;
    }
  }
  (void)UnlockPrimary();
  if (rate % 5) rate = ((rate + 1) / 5) * 5;
  if (p3 <= 0) {
    // No blank was seen at all: there is nothing to wait for, so the timer paces.
    FramePacer.PacerRate = 60;
    FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(tps / 60);
    FramePacer.VsyncMode = 0;
  } else {
    FramePacer.PacerRate = rate;
    FramePacer.FramePeriod = p3;
    FramePacer.BlankPeriod = p3 - p3 / 10;
    FramePacer.VsyncMode = 1;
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
  if (fps <= 0 || (diff < 2 && diff > -2)) return 0;
  FramePacer.PacerRate = fps;
  FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(Tps() / fps);
  FramePacer.VsyncMode = 0;
  FramePacer.LastPresentTime = FramePacer.LastTickTime = 0;
  FramePacer.VblankMisses = 0;
  return 1;
}

void WaitForVerticalBlank() { WaitWhile(false, Tps() / 10); }

std::uint32_t ReadScanLine() {
  std::uint32_t line = 0;
  if (os::Display* d = CurrentDisplay()) (void)os::GetScanLine(d, &line);
  return line;
}

void RunFrame() {
  DisplayManager.PresentBusy = 1;
  if (FramePacer.RemeasureRefresh && CurrentDisplay() && PrimarySurface() &&
      os::TestCooperativeLevel(CurrentDisplay()) == os::DisplayResult::Ok) {
    MeasureRefreshRate();
    FramePacer.RemeasureRefresh = 0;
  }
  if (FramePacer.FramePeriod <= 0) FramePacer.FramePeriod = FramePacer.BlankPeriod = std::int32_t(Tps() / 60);
  const std::int64_t tps = Tps();
  const std::int64_t P = FramePacer.FramePeriod, V = FramePacer.BlankPeriod;
  const std::uint64_t now = ReadTsc();

  if (Since(now, FramePacer.LastPresentTime) > tps || Since(now, FramePacer.LastTickTime) > tps) {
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
      FramePacer.PacerLag = Since(now, FramePacer.LastPresentTime) - P;
      FramePacer.LastTickTime = FramePacer.LastPresentTime = now - std::uint64_t(FramePacer.PacerLag);
      if (FramePacer.PacerLag < (P >> 1)) Present();
      if (AppActive()) Tick();
    }
  } else {
    const bool frameDue = Since(now, FramePacer.LastPresentTime) > V;
    if (frameDue) {
      if (Since(now, FramePacer.LastPresentTime) < P) {
        WaitWhile(false, P);
        FramePacer.LastPresentTime = ReadTsc();
        Present();
        LowerMisses();
      } else {
        FramePacer.LastPresentTime += std::uint64_t(P);
        if (Since(now, FramePacer.LastTickTime) < 2 * P) {
          Present();
          LowerMisses();
        } else {
          ++FramePacer.VblankMisses;
        }
      }
    }
    if (Since(now, FramePacer.LastTickTime) >= P || frameDue) {
      FramePacer.LastTickTime += std::uint64_t(P);
      if (AppActive()) {
        Tick();
        if (!frameDue) ++FramePacer.VblankMisses;
      }
    }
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
  const std::int64_t tps = Tps();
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
  if (Since(FramePacer.NextSecond, due) < 0) due = FramePacer.NextSecond + 1;
  return Since(due, now) < 0 ? now : due;
}

void RenewFramePacer() { FramePacer = FramePacerValues{}; }
