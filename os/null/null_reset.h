// One reset of the whole fake system for tests: its clock, timers, window
// messages, display, audio, boxes and fonts back to their start-up state.
#pragma once

namespace os::null {
void RenewFakeSystem();
}  // namespace os::null
