// The fire and reload controls of a pass, from the bindings of the options block.
#include "shell/controls.h"

#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/window_proc.h"
#include "world/play/game_options.h"

namespace shell {

namespace {

// The options block's bindings; an options block never loaded (0) means the
// left button fires and the right one reloads.
std::uint32_t FireBinding() {
  const std::uint32_t b = WorldOptions.GameOptions.bindings[option_key::kFire];
  return b ? b : 1;
}
std::uint32_t ReloadBinding() {
  const std::uint32_t b = WorldOptions.GameOptions.bindings[option_key::kReload];
  return b ? b : 2;
}

}  // namespace

std::uint32_t ControlState(std::uint32_t binding, bool fire) {
  if (binding >= 6) return KeyDown(static_cast<std::uint8_t>(binding >> 8));
  if (fire) return binding == 1 ? LeftButtonForPass() : RightButtonForPass();
  return binding == 2 ? RightButtonForPass() : LeftButtonForPass();
}

namespace {
void MapButtons() {
  if (Shell.GameState == kStateRound) {
    Shell.FireHeld = ControlState(FireBinding(), true);
    Shell.ReloadHeld = ControlState(ReloadBinding(), false);
  } else {
    Shell.FireHeld = LeftButtonForPass();
    Shell.ReloadHeld = RightButtonForPass();
  }
}
}  // namespace

void MapControls() {
  MapButtons();
  ButtonsReadByPass();
}

void MapNewPresses() {
  if (Input.PressUnread) MapButtons();
}

const PointerPress* UnreadFirePress() {
  const std::uint32_t binding = FireBinding();
  if (binding >= 6) return nullptr;
  const int button = binding == 1 ? 0 : 1;
  return (Input.PressUnread & (1u << button)) ? &Input.Presses[button] : nullptr;
}

}  // namespace shell
