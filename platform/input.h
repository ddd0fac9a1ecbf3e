// Keyboard state by scan code, new-press edges, the last key and character, the
// mouse-button edges over the window's button mask, and the unused mouse and
// joystick side. Every call comes from the main thread.
#pragma once
#include <cstdint>

namespace os {
struct Window;
}

// Pseudo-keys of KeyDown: either Alt, either Shift, either Ctrl.
constexpr std::uint8_t kKeyEitherAlt = 250;
constexpr std::uint8_t kKeyEitherShift = 251;
constexpr std::uint8_t kKeyEitherCtrl = 252;
// The task slot reserved for a polling task (never started).
constexpr std::uint16_t kInputTaskSlot = 4;

struct JoystickState {
  std::int32_t axes[12];  // x, y, z, rx, ry, rz, two sliders, four hats
  std::uint8_t held[32];
  std::uint8_t directions[6];  // x < -500, x > 500, y < -500, y > 500, z < -500, z > 500
  std::uint8_t edges[32];      // 2 new, 1 reported, 0 up
  std::uint8_t buttonCount;
  std::uint8_t axisCount;
  std::uint8_t present;
  char instanceName[260];
  char productName[260];
};

// The input tables: start-up state and reset in one definition.
struct InputLayerValues {
  std::uint8_t KeyState[256] = {};  // 0x80 held, 0 released
  std::uint8_t KeyEdge[256] = {};   // 2 new press seen by a poll, 1 reported, 0 nothing
  std::uint8_t CharEdge[256] = {};  // the same by character code
  // Written by the window procedure: cursor in screen pixels, buttons 1 left,
  // 2 right, 4 middle, 8 fourth.
  int MouseX = 0, MouseY = 0;
  std::uint32_t MouseButtons = 0;
  // The window reported that the pointer left it; MouseX and MouseY stay where it went.
  std::uint8_t PointerOutside = 0;
  JoystickState JoystickStates[4]{};
};
extern InputLayerValues InputLayer;
// The key table under its own name, which the shell reads.
inline std::uint8_t (&KeyState)[256] = InputLayer.KeyState;

[[nodiscard]] int InitInput(os::Window* window, void* instance);
[[nodiscard]] int InitKeyboard();
[[nodiscard]] int InitMouse(int x_min, int x_max, int y_min, int y_max, int z_min, int z_max);
[[nodiscard]] int InitJoystick(int number);
void PollInput();
void ShutdownInput();
void OnActivateInput(std::uint16_t state);
void LockInput();
void UnlockInput();

std::uint8_t KeyDown(std::uint8_t key);
std::uint8_t KeyPressed(std::uint8_t key);
int MouseButtonPressed(std::uint32_t mask);
int JoyButtonPressed(int number, int button);
std::uint8_t GetLastKey();
std::uint8_t LastChar();
void ClearLastChar();
std::uint8_t CharPressed();
std::uint8_t TakeCharPressed();
// The character a scan code types with the current modifier keys (0 for none).
std::uint8_t TranslateKeyToChar(std::uint8_t scan);

void SetMouseSpeed(std::uint32_t axes, float value);
void SetMouseThreshold(std::uint32_t axes, std::int32_t value);
void SetMouseFactor(std::uint32_t axes, float value);
void SetMouseRange(int x_min, int x_max, int y_min, int y_max, int z_min, int z_max);
void SetMouseState(int x, int y, int z, std::uint32_t buttons);

// The mouse tuning of one axis (0 x, 1 y, 2 z), for the settings page and tests.
struct MouseAxisTuning {
  float minimum, maximum, speed;
  std::int32_t threshold;
  float factor;
};
MouseAxisTuning GetMouseTuning(int axis);

// The crash reporter's form of ShutdownInput: state cleared, nothing waited for.
void HaltInput();
// Clears every table and flag (tests, start-up).
void RenewInput();
