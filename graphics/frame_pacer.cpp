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
bool AppActive() { return !AppActiveHook || AppActiveHook(); }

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
  PresentFrame(0);
  ++PresentsThisSecond;
}

void Tick() {
  if (TickCallback) TickCallback();
  ++TicksThisSecond;
}

void LowerMisses() {
  if (VblankMisses > 0) --VblankMisses;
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
  PacerRate = 60;
  LockPrimary();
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
  UnlockPrimary();
  if (rate % 5) rate = ((rate + 1) / 5) * 5;
  if (p3 <= 0) {
    // No blank was seen at all: there is nothing to wait for, so the timer paces.
    PacerRate = 60;
    FramePeriod = BlankPeriod = std::int32_t(tps / 60);
    VsyncMode = 0;
  } else {
    PacerRate = rate;
    FramePeriod = p3;
    BlankPeriod = p3 - p3 / 10;
    VsyncMode = 1;
    if (rate >= 120 && rate <= 200) {
      PacerRate = rate / 2;
      const std::int64_t two = 2 * std::int64_t(p3);
      FramePeriod = two > 0x7FFFFFFF ? 0x7FFFFFFF : std::int32_t(two);
      BlankPeriod = FramePeriod - FramePeriod / 10;
      if (PacerRate > 75) VsyncMode = 0;
    } else if (rate < 60 || rate > 75) {
      PacerRate = 60;
      FramePeriod = BlankPeriod = std::int32_t(tps / 60);
      VsyncMode = 0;
    }
  }
  LastPresentTime = LastTickTime = 0;
  VblankMisses = 0;
}

int SetFrameRate(std::int32_t fps) {
  const std::int32_t diff = fps - PacerRate;
  if (fps <= 0 || (diff < 2 && diff > -2)) return 0;
  PacerRate = fps;
  FramePeriod = BlankPeriod = std::int32_t(Tps() / fps);
  VsyncMode = 0;
  LastPresentTime = LastTickTime = 0;
  VblankMisses = 0;
  return 1;
}

void WaitForVerticalBlank() { WaitWhile(false, Tps() / 10); }

std::uint32_t ReadScanLine() {
  std::uint32_t line = 0;
  if (os::Display* d = CurrentDisplay()) os::GetScanLine(d, &line);
  return line;
}

void RunFrame() {
  PresentBusy = 1;
  if (RemeasureRefresh && CurrentDisplay() && PrimarySurface() &&
      os::TestCooperativeLevel(CurrentDisplay()) == os::DisplayResult::Ok) {
    MeasureRefreshRate();
    RemeasureRefresh = 0;
  }
  if (FramePeriod <= 0) FramePeriod = BlankPeriod = std::int32_t(Tps() / 60);
  const std::int64_t tps = Tps();
  const std::int64_t P = FramePeriod, V = BlankPeriod;
  const std::uint64_t now = ReadTsc();

  if (Since(now, LastPresentTime) > tps || Since(now, LastTickTime) > tps) {
    LastPresentTime = LastTickTime = now - std::uint64_t(VsyncMode ? V : P) - 1;
    VblankMisses = 0;
  }
  if (Since(now, NextSecond) > 0) {
    if (TicksThisSecond > 0 && PresentsThisSecond == 0) PresentFrame(0);
    PresentsThisSecond = TicksThisSecond = 0;
    NextSecond = now + std::uint64_t(tps);
  }

  if (FixedRateMode) {
    if (Since(now, LastPresentTime) >= P) {
      LastPresentTime = now;
      Tick();
      if (FixedStepCounter & 1) Present();
      ++FixedStepCounter;
    }
  } else if (!VsyncMode) {
    if (Since(now, LastTickTime) >= P) {
      PacerLag = Since(now, LastPresentTime) - P;
      LastTickTime = LastPresentTime = now - std::uint64_t(PacerLag);
      if (PacerLag < (P >> 1)) Present();
      if (AppActive()) Tick();
    }
  } else {
    const bool frameDue = Since(now, LastPresentTime) > V;
    if (frameDue) {
      if (Since(now, LastPresentTime) < P) {
        WaitWhile(false, P);
        LastPresentTime = ReadTsc();
        Present();
        LowerMisses();
      } else {
        LastPresentTime += std::uint64_t(P);
        if (Since(now, LastTickTime) < 2 * P) {
          Present();
          LowerMisses();
        } else {
          ++VblankMisses;
        }
      }
    }
    if (Since(now, LastTickTime) >= P || frameDue) {
      LastTickTime += std::uint64_t(P);
      if (AppActive()) {
        Tick();
        if (!frameDue) ++VblankMisses;
      }
    }
    if (VblankMisses > kMisses) {
      VsyncMode = 0;
      if (PacerRate > 0 && PacerRate < 100) FramePeriod = BlankPeriod = std::int32_t(tps / PacerRate);
    }
  }
  PresentBusy = 0;
}

std::uint64_t NextPacerStepTime() {
  const std::uint64_t now = ReadTsc();
  if (RemeasureRefresh || FramePeriod <= 0) return now;
  const std::int64_t tps = Tps();
  // Past the stall rule's second the next pass resynchronises at once.
  if (Since(now, LastPresentTime) > tps || Since(now, LastTickTime) > tps) return now;
  const std::uint64_t P = std::uint64_t(FramePeriod);
  std::uint64_t due;
  if (FixedRateMode)
    due = LastPresentTime + P;
  else if (!VsyncMode)
    due = LastTickTime + P;
  else {
    // A frame step is due once more than V has passed; the pass then waits for the blank itself.
    const std::uint64_t frame = LastPresentTime + std::uint64_t(BlankPeriod) + 1;
    const std::uint64_t tick = LastTickTime + P;
    due = Since(frame, tick) < 0 ? frame : tick;
  }
  if (Since(NextSecond, due) < 0) due = NextSecond + 1;
  return Since(due, now) < 0 ? now : due;
}

void ResetFramePacer() { FramePacer = FramePacerValues{}; }
