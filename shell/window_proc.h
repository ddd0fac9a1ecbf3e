// The window procedure over our window messages: activation and deactivation,
// mouse and keys, the close request, the display change; the cursor test of the
// play area and the network round's pause on deactivation.
#pragma once
#include <cstdint>

#include "world/play/state.h"  // RawLeftButton

namespace os {
struct Message;
}

constexpr std::uint8_t kScanEscape = 0x01;
constexpr std::uint8_t kScanEnter = 0x1C;
constexpr std::uint8_t kScanPadEnter = 0x9C;
constexpr std::uint8_t kScanLeftAlt = 0x38;
constexpr std::uint8_t kScanRightAlt = 0xB8;
constexpr std::uint8_t kScanF10 = 0x44;
constexpr std::uint8_t kScanF12 = 0x58;

// A press of a mouse button as the player made it: at its own position (the pointer may
// move on in the same batch of events), over the frame then on screen.
struct PointerPress {
  std::int32_t x = 0, y = 0;
  std::uint32_t frame = 0;
};

// Mouse and keys as the procedure leaves them (MouseX, MouseY and MouseButtons
// are the input layer's, LastKeyMessage the menu system's, RawLeftButton the
// world's, as play reads it), the activation and the cursor flags.
struct InputState {
  std::uint32_t AppActive = 0;
  std::uint32_t RawRightButton = 0;  // 2 while the right button is down
  std::uint32_t CursorInWindow = 1;
  std::uint8_t CursorInClientArea = 0;
  std::uint8_t CloseAllowed = 1;
  std::int32_t CursorX = 0, CursorY = 0;  // the last motion's position, not clamped
  std::uint32_t TrackCalls = 0;           // counted in windowed mode only
  std::uint8_t AltHeld = 0;
  // The RawLeftButton/RawRightButton bits pressed since the last pass read the buttons.
  std::uint8_t PressUnread = 0;
  // The left button's release of a press no pass has read yet: it waits for that read.
  std::uint8_t ReleaseUnread = 0;
  // Where the unread press of each button (left, right) was made, and the frame then on screen.
  PointerPress Presses[2]{};
};
extern InputState Input;

namespace shell {

void RenewInputState();

// Answers as a window procedure does: 1 for a message it swallowed or refused,
// 0 otherwise.
int MainWindowProc(const os::Message& message);
void AutoPauseOnDeactivate();
// The buttons as a pass reads them: down, or pressed since the last pass even when already
// released (a quick click's two messages can come in one pump). ButtonsReadByPass ends the pass's read.
std::uint32_t LeftButtonForPass();
std::uint32_t RightButtonForPass();
void ButtonsReadByPass();
// Once per tick-driver call: whether the cursor lies in the play area.
void TrackCursorInClient();
// The display asks this whether the pacer may run the tick.
bool IsAppActive();

}  // namespace shell
