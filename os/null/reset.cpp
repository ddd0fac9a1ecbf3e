// The fake system's one reset, in the order its parts depend on each other:
// nothing fires or renders while the rest is put back.
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "os/null/null_fonts.h"
#include "os/null/null_message_box.h"
#include "os/null/null_reset.h"
#include "os/null/null_sound.h"
#include "os/null/null_timer.h"
#include "os/window.h"

namespace os::null {
void RenewFakeSystem() {
  SetClockAdvanceHook(nullptr);
  SetRealTimers(false);
  RenewTimers();
  RenewAudio();
  RenewDisplay();
  ClearMessages();
  RenewMessageBoxes();
  SetFakeFontAdvance(0);
  SetFakeFontMissing(false);
  SetRealSleep(false);
  SetNoPerformanceCounter(false);
  SetFakeTimeNs(0);
}
}  // namespace os::null
