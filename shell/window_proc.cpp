// The main window's procedure: the window's life turned into the game's.
#include "shell/window_proc.h"

#include <algorithm>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "net/event_transport.h"
#include "os/window.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "shell/game_state.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/menu_system.h"  // LastKeyMessage
#include "shell/ui/overlays.h"
#include "sound/sound_engine.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/shooting/shots.h"

InputState Input;

namespace shell {

void RenewInputState() {
  Input = InputState{};
  MenuModule.LastKeyMessage = 0;
  play::SetLeftButtonDown(false);
}

namespace {

bool FullScreen() { return (DisplayManager.DisplayFlags & kDisplayFullScreen) != 0; }

// The last motion inside the window is clamped to its edge, so only the window's
// own leave event says that the pointer went.
bool CursorInsideView() {
  return !InputLayer.PointerOutside && Input.CursorX >= 0 && Input.CursorY >= 0 &&
         Input.CursorX < SpriteObjectSettings.ScreenWidth && Input.CursorY < SpriteObjectSettings.ScreenHeight;
}

// The pacer's reference times at 0: the first step resynchronises instead of
// catching up on the time the window was away.
void ResetPacerReference() {
  FramePacer.LastPresentTime = 0;
  FramePacer.LastTickTime = 0;
}

enum class Via { ActivateApp, Size };

void Deactivate(Via via) {
  if (via == Via::ActivateApp) {
    SetTasksActive(0);
    SetSoundsPaused(0);
    ui::OnMovieActivate(0);
    OnActivateInput(0);
    Input.AppActive = 0;
    AutoPauseOnDeactivate();
  } else {
    Input.AppActive = 0;
    AutoPauseOnDeactivate();
    SetTasksActive(0);
    OnActivateInput(0);
    SetSoundsPaused(0);
    ui::OnMovieActivate(0);
  }
  Input.AltHeld = 0;
}

void Activate(Via via) {
  Input.AppActive = 1;
  ResetPacerReference();
  if (via == Via::ActivateApp) {
    SetSoundsPaused(1);
    SetTasksActive(1);
    ui::OnMovieActivate(1);
    OnActivateInput(1);
  } else {
    OnActivateInput(1);
    SetSoundsPaused(1);
    SetTasksActive(1);
    ui::OnMovieActivate(1);
  }
}

void UpdateCursorVisibility() {
  if (FullScreen()) {
    os::ShowCursor(false);
    return;
  }
  Input.CursorInWindow = CursorInsideView() ? 1 : 0;
  os::ShowCursor(!Input.CursorInWindow || !Input.AppActive);
}

std::int32_t ClampToViewX(std::int32_t x) {
  return std::clamp<std::int32_t>(x, 0, std::max(SpriteObjectSettings.ScreenWidth - 1, 0));
}
std::int32_t ClampToViewY(std::int32_t y) {
  return std::clamp<std::int32_t>(y, 0, std::max(SpriteObjectSettings.ScreenHeight - 1, 0));
}

bool IsAltScan(std::int32_t scan) { return scan == kScanLeftAlt || scan == kScanRightAlt; }

int KeyDownMessage(const os::Message& m) {
  const std::int32_t scan = m.param;
  if (IsAltScan(scan)) {
    Input.AltHeld = 1;
    return 1;  // swallowed, as a system key
  }
  if (scan == kScanF10) return 1;
  if (Input.AltHeld) {
    // Alt combinations are system keys: they never become a key word.
    if ((scan == kScanEnter || scan == kScanPadEnter) && DisplayManager.DisplayDepth == 16 && Shell.LogoDone)
      Shell.DisplayResetPending = 1;
    return 0;
  }
  if (scan <= 0 || scan > 0xFF) return 0;
  const std::uint8_t last = GetLastKey();
  if (last == 0) {
    MenuModule.LastKeyMessage = 0;
  } else {
    std::uint32_t word = static_cast<std::uint32_t>(m.param2);
    if (m.repeat) word |= 1u << 30;
    MenuModule.LastKeyMessage = (word & ~0xFF00u) | static_cast<std::uint32_t>(last) << 8;
  }
  return 0;
}

}  // namespace

bool IsAppActive() { return Input.AppActive != 0; }

int MainWindowProc(const os::Message& m) {
  switch (m.kind) {
    case os::MessageKind::Activate:
      if (m.param)
        Activate(Via::ActivateApp);
      else
        Deactivate(Via::ActivateApp);
      return 0;
    case os::MessageKind::Minimize: Deactivate(Via::Size); return 0;
    case os::MessageKind::Restore: Activate(Via::Size); return 0;
    case os::MessageKind::Close:
      if (!Input.CloseAllowed) return 1;
      // The window goes with the shutdown; its destruction posts the quit.
      os::PostQuitMessage(0);
      return 0;
    case os::MessageKind::DisplayChange:
      FramePacer.RemeasureRefresh = 1;
      ForgetNetFrameRate();
      OnActivateInput(0);
      OnActivateInput(1);
      return 0;
    case os::MessageKind::Expose:
      // No tick runs while inactive: one pacer step presents the last frame again.
      if (!Input.AppActive && CurrentDisplay() && !DisplayManager.PresentBusy) RunFrame();
      return 0;
    case os::MessageKind::KeyDown: return KeyDownMessage(m);
    case os::MessageKind::KeyUp:
      if (IsAltScan(m.param)) Input.AltHeld = 0;
      MenuModule.LastKeyMessage = 0;
      return 0;
    case os::MessageKind::MouseMove:
      Input.CursorX = m.x;
      Input.CursorY = m.y;
      // Without a held button the window reports motion only over itself.
      if (m.buttons == 0) InputLayer.PointerOutside = 0;
      // A held button lets the pointer report positions outside the window;
      // the hit tests read only positions inside the view.
      InputLayer.MouseX = ClampToViewX(m.x);
      InputLayer.MouseY = ClampToViewY(m.y);
      UpdateCursorVisibility();
      return 0;
    case os::MessageKind::MouseLeave:
    case os::MessageKind::MouseEnter:
      InputLayer.PointerOutside = m.kind == os::MessageKind::MouseLeave ? 1 : 0;
      UpdateCursorVisibility();
      return 0;
    case os::MessageKind::MouseDown:
    case os::MessageKind::MouseUp: {
      const bool down = m.kind == os::MessageKind::MouseDown;
      if (down && (m.button == os::kMouseLeft || m.button == os::kMouseRight))
        Input.Presses[m.button == os::kMouseLeft ? 0 : 1] = {ClampToViewX(m.x), ClampToViewY(m.y),
                                                             shooting::ShownFrame()};
      if (m.button == os::kMouseLeft) {
        if (down) {
          Input.PressUnread |= 1;
          Input.ReleaseUnread &= ~1u;
        } else if (Input.PressUnread & 1) {
          // No pass has read this press yet: it stays held until one has.
          Input.ReleaseUnread |= 1;
          return 0;
        }
        InputLayer.MouseButtons = down ? InputLayer.MouseButtons | 1u : InputLayer.MouseButtons & ~1u;
        play::SetLeftButtonDown(down);
      } else if (m.button == os::kMouseRight) {
        InputLayer.MouseButtons = down ? InputLayer.MouseButtons | 2u : InputLayer.MouseButtons & ~2u;
        Input.RawRightButton = down ? 2 : 0;
        if (down) Input.PressUnread |= 2;
      }
      return 0;
    }
    case os::MessageKind::User:
      if (m.param == os::kFilmEndedMessage) ui::PumpMovieEvents();
      return 0;
    default: return 0;
  }
}

void AutoPauseOnDeactivate() {
  if (Shell.GameState != kStateRound || WorldOptions.SinglePlayer) return;
  const std::int32_t slot = play::GetPlayerSlot(PlayState.LocalPlayerId);
  if (slot < 0 || slot >= kPlayerSlotCount || PlayerPaused[slot]) return;
  play::ShowMenuOverlay();
  ui::UpdateInfoPanel(ui::MessageShowCommand(kMessagePaused));
  Shell.Clocks.MenuKeyRepeatTicks = PlayState.ShellFlags.UpdateCallCount + 60;
  net::QueuePauseState(PlayState.LocalPlayerId, 1, 0);
  // No round tick runs while the window is inactive: the pause goes out now.
  play::MergeLocalEvents();
  net::SendEvents(1);
  GameEvents.LocalEventQueue.count = 0;
}

std::uint32_t LeftButtonForPass() { return PlayState.RawLeftButton | (Input.PressUnread & 1u); }
std::uint32_t RightButtonForPass() { return Input.RawRightButton | (Input.PressUnread & 2u); }
void ButtonsReadByPass() {
  if (Input.ReleaseUnread & 1) {
    InputLayer.MouseButtons &= ~1u;
    play::SetLeftButtonDown(false);
  }
  Input.PressUnread = 0;
  Input.ReleaseUnread = 0;
}

void TrackCursorInClient() {
  if (FullScreen()) {
    Input.CursorInClientArea = 1;
    return;
  }
  if (++Input.TrackCalls % 10 != 0) return;
  if (CursorInsideView()) {
    Input.CursorInClientArea = 1;
  } else {
    play::SetLeftButtonDown(false);
    Input.RawRightButton = 0;
    Input.CursorInClientArea = 0;
  }
}

}  // namespace shell
