// Keyboard polling over the os keyboard queue, key and character edges, mouse edges.
#include "platform/input.h"

#include <atomic>
#include <cstring>

#include "os/clock.h"
#include "os/keyboard.h"
#include "platform/shared_value.h"
#include "platform/tasks.h"

// Turns queued key events and the window's button mask into held state and new-press edges.
// PollInput drives it: it drains the keyboard queue into KeyState, KeyEdge and CharEdge and
// refreshes the mouse edges, and the query functions then read those tables and mark what they
// report. InitInput has to come before InitKeyboard, which otherwise refuses, and until the
// keyboard is started a poll takes no key events.
InputLayerValues InputLayer;

namespace {

struct AxisTuning {
  float minimum = 0, maximum = 0, speed = 1.0f;
  std::int32_t threshold = 4;
  float factor = 2.0f;
};

// Everything private to input, so the start-up state and the reset are one definition.
struct InputState {
  std::uint32_t ready = 0;
  SharedValue<std::uint32_t> polling = 0;
  SharedValue<std::uint32_t> locked = 0;
  std::uint32_t suspended = 0;
  bool keyboard = false;  // the keyboard device exists
  std::uint8_t lastKey = 0;
  std::uint8_t lastChar = 0;
  std::uint8_t previousChar = 0;
  std::uint8_t mouseEdge[16] = {};  // by button mask 1, 2, 4, 8
  AxisTuning axes[3];
  float mousePos[3] = {};
  int mouseZ = 0;
  std::uint32_t buttonWords[4] = {};
};

InputState g;

bool Held(std::uint8_t scan) { return KeyState[scan] & 0x80; }

// Events are applied in queue order, so a press and release of one key in the same batch leave its
// edge at 0 and KeyPressed does not see the tap.
void PollKeyboard() {
  if (!g.keyboard) return;
  os::KeyEvent events[os::kKeyQueueSize];
  const int n = os::ReadKeyEvents(events, os::kKeyQueueSize);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t scan = events[i].scan;
    const bool down = events[i].state & 0x80;
    // KeyState has to be updated before TranslateKeyToChar runs below, which reads the modifier
    // keys from it.
    KeyState[scan] = events[i].state;
    g.lastKey = 0;
    if (down) {
      if (InputLayer.KeyEdge[scan] == 0) InputLayer.KeyEdge[scan] = 2;
      g.lastKey = scan;
    } else {
      InputLayer.KeyEdge[scan] = 0;
    }
    g.lastChar = down ? TranslateKeyToChar(scan) : 0;
    // A character is new only when it differs from the one before, so a held key that repeats does
    // not arm it again. Pressing 'a' from rest sets CharEdge['a'] to 2; the release makes lastChar
    // 0 and the next line clears that entry.
    if (g.lastChar != g.previousChar && InputLayer.CharEdge[g.lastChar] == 0) InputLayer.CharEdge[g.lastChar] = 2;
    if (g.lastChar != g.previousChar || g.lastChar == 0) InputLayer.CharEdge[g.previousChar] = 0;
    g.previousChar = g.lastChar;
  }
  // A press stays new until the poll after the one that saw it was reported.
  for (std::uint8_t& e : InputLayer.KeyEdge)
    if (e != 2) e = 0;
}

void ClearKeyTables() {
  std::memset(KeyState, 0, sizeof KeyState);
  std::memset(InputLayer.KeyEdge, 0, sizeof InputLayer.KeyEdge);
  std::memset(InputLayer.CharEdge, 0, sizeof InputLayer.CharEdge);
}

}  // namespace

int InitInput(os::Window*, void*) {
  // No game controllers are enumerated on this platform: the joystick slots stay empty.
  std::memset(InputLayer.JoystickStates, 0, sizeof InputLayer.JoystickStates);
  g.ready = 1;
  g.polling = 0;
  g.locked = 0;
  g.mouseEdge[1] = 2;
  g.mouseEdge[2] = 2;
  return 0;
}

int InitKeyboard() {
  if (!g.ready || g.keyboard) return 1;
  LockInput();
  std::memset(KeyState, 0, sizeof KeyState);
  os::StartKeyboard();
  g.keyboard = true;
  UnlockInput();
  return 0;
}

int InitMouse(int x_min, int x_max, int y_min, int y_max, int z_min, int z_max) {
  SetMouseRange(x_min, x_max, y_min, y_max, z_min, z_max);
  g.mousePos[0] = (g.axes[0].minimum + g.axes[0].maximum) / 2;
  g.mousePos[1] = (g.axes[1].minimum + g.axes[1].maximum) / 2;
  // The cursor arrives through window messages; there is no separate mouse device.
  return 1;
}

int InitJoystick(int number) {
  if (number == 0) number = 1;
  if (number < 1 || number > 4) return 1;
  return InputLayer.JoystickStates[number - 1].present ? 0 : 1;
}

void PollInput() {
  if (g.locked || g.suspended) return;
  g.polling = 1;
  // The edge is armed while the button is up and cleared once a poll finds it down, so
  // MouseButtonPressed succeeds only between the press and the next poll.
  g.mouseEdge[1] = (InputLayer.MouseButtons & 1) ? 0 : 2;
  g.mouseEdge[2] = (InputLayer.MouseButtons & 2) ? 0 : 2;
  PollKeyboard();
  g.polling = 0;
}

void ShutdownInput() {
  if (!g.ready) return;
  LockInput();
  StopTask(kInputTaskSlot);
  if (g.keyboard) os::StopKeyboard();
  g.keyboard = false;
  UnlockInput();
  g.ready = 0;
}

// LockInput would wait for ever if the crash came in the middle of a poll, so the flags are set
// directly. With keyboard false, GetLastKey cannot read the queue either.
void HaltInput() {
  // Inside a crash: no waiting, no locks; the process ends soon after.
  g.locked = 1;
  g.keyboard = false;
  ClearKeyTables();
}

void OnActivateInput(std::uint16_t state) {
  if (state == 0) {
    // Polling stops before the keyboard is released, and the tables are emptied so that keys held
    // now do not go on reading as held.
    g.suspended = 1;
    os::AcquireKeyboard(false);
    ClearKeyTables();
  } else {
    os::AcquireKeyboard(true);
    g.suspended = 0;
  }
}

// The lock is one flag and not a count: a single UnlockInput ends it however often it was taken.
void LockInput() {
  while (g.polling.load()) os::SleepMs(1);
  g.locked = 1;
}

void UnlockInput() {
  while (g.polling.load()) os::SleepMs(1);
  g.locked = 0;
}

std::uint8_t KeyDown(std::uint8_t key) {
  switch (key) {
    case kKeyEitherAlt: return KeyState[0x38] | KeyState[0xB8];
    case kKeyEitherShift: return KeyState[0x2A] | KeyState[0x36];
    case kKeyEitherCtrl: return KeyState[0x1D] | KeyState[0x9D];
    default: return KeyState[key];
  }
}

// The key must still be down. An edge of 1 also passes, so further calls before the next poll
// return the press again, whereas CharPressed hands out a character once.
std::uint8_t KeyPressed(std::uint8_t key) {
  const std::uint8_t down = KeyDown(key);
  if (InputLayer.KeyEdge[key] == 0 || down == 0) return 0;
  InputLayer.KeyEdge[key] = 1;
  return down;
}

int MouseButtonPressed(std::uint32_t mask) {
  if (mask == 0 || mask >= 16) return 0;
  if (g.mouseEdge[mask] == 0 || (InputLayer.MouseButtons & mask) != mask) return 0;
  g.mouseEdge[mask] = 1;
  return 1;
}

int JoyButtonPressed(int number, int button) {
  if (number < 1 || number > 4 || button < 0 || button > 31) return 0;
  std::uint8_t& e = InputLayer.JoystickStates[number - 1].edges[button];
  if (e != 2) return 0;
  e = 1;
  return 1;
}

std::uint8_t GetLastKey() {
  // The window procedure asks inside its key message, whose event is already queued.
  if (g.lastKey == 0) PollKeyboard();
  return g.lastKey;
}

std::uint8_t LastChar() { return g.lastChar; }
void ClearLastChar() { g.lastChar = 0; }

std::uint8_t CharPressed() {
  if (InputLayer.CharEdge[g.lastChar] != 2) return 0;
  InputLayer.CharEdge[g.lastChar] = 1;
  return g.lastChar;
}

// Clears lastChar but not previousChar, so a repeat of the same held character still counts as old
// and is not armed again.
std::uint8_t TakeCharPressed() {
  if (!g.keyboard) return 0;
  const std::uint8_t c = CharPressed();
  g.lastChar = 0;
  return c;
}

std::uint8_t TranslateKeyToChar(std::uint8_t scan) {
  // The index is the digit: 0x52 gives '0' and 0x4F gives '1'. Num Lock is not consulted.
  static constexpr std::uint8_t kPadDigits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  for (int i = 0; i < 10; ++i)
    if (scan == kPadDigits[i]) return static_cast<std::uint8_t>('0' + i);
  if (scan == 0x53) return '.';
  if (scan == 0xB5) return '/';
  if (scan == 0x9C) return 13;
  // Right Alt counts as Ctrl held, as the layouts' AltGr does.
  const bool ctrl = Held(0x1D) || Held(0x9D) || Held(0xB8);
  const bool alt = Held(0x38) || Held(0xB8);
  const bool shift = Held(0x2A) || Held(0x36);
  return static_cast<std::uint8_t>(os::KeyToChar(scan, shift, ctrl, alt));
}

void SetMouseSpeed(std::uint32_t axes, float value) {
  // The negated range test refuses NaN too. Each axis has one bit, so axes 5 sets x and z.
  if (!(value >= 0.2f && value <= 8.0f)) return;
  for (int a = 0; a < 3; ++a)
    if (axes & (1u << a)) g.axes[a].speed = value;
}

void SetMouseThreshold(std::uint32_t axes, std::int32_t value) {
  if (value < 2) return;
  for (int a = 0; a < 3; ++a)
    if (axes & (1u << a)) g.axes[a].threshold = value;
}

void SetMouseFactor(std::uint32_t axes, float value) {
  if (!(value > 0)) return;
  for (int a = 0; a < 3; ++a)
    if (axes & (1u << a)) g.axes[a].factor = value;
}

void SetMouseRange(int x_min, int x_max, int y_min, int y_max, int z_min, int z_max) {
  g.axes[0].minimum = static_cast<float>(x_min);
  g.axes[0].maximum = static_cast<float>(x_max);
  g.axes[1].minimum = static_cast<float>(y_min);
  g.axes[1].maximum = static_cast<float>(y_max);
  g.axes[2].minimum = static_cast<float>(z_min);
  g.axes[2].maximum = static_cast<float>(z_max);
}

void SetMouseState(int x, int y, int z, std::uint32_t buttons) {
  g.mousePos[0] = static_cast<float>(x);
  g.mousePos[1] = static_cast<float>(y);
  g.mousePos[2] = static_cast<float>(z);
  InputLayer.MouseX = x;
  InputLayer.MouseY = y;
  g.mouseZ = z;
  InputLayer.MouseButtons = buttons;
  // Each word holds the bit itself, not 0 or 1: buttons 5 gives 1, 0, 4, 0.
  for (int b = 0; b < 4; ++b) g.buttonWords[b] = buttons & (1u << b);
}

MouseAxisTuning GetMouseTuning(int axis) {
  if (axis < 0 || axis > 2) return {};
  const AxisTuning& t = g.axes[axis];
  return {t.minimum, t.maximum, t.speed, t.threshold, t.factor};
}

// The keyboard is stopped first because the reset wipes the flag that says it is running.
void RenewInput() {
  if (g.keyboard) os::StopKeyboard();
  InputLayer = InputLayerValues{};
  g = InputState{};
}
