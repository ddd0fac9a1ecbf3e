// Message boxes through SDL; headless when no display is there to show them.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "os/message_box.h"
#include "os/sdl/sdl_window.h"

namespace os::detail {
namespace {
bool HaveDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}
}  // namespace

BoxAnswer ShowBackendBox(const char* text, const char* caption, const BoxStyle& style) {
  if (!HaveDisplay()) return HeadlessBox(text, caption, style);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (style.icon == BoxIcon::Exclamation) flags = SDL_MESSAGEBOX_WARNING;
  if (style.icon == BoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  const bool ok_cancel = style.buttons == BoxButtons::OkCancel;
  if (!ok_cancel) buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // A box of a full-screen game must come up over the game's window.
  SDL_MessageBoxData data{flags, sdl::SdlWindowOf(style.owner), caption, text, ok_cancel ? 2 : 1, buttons, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return HeadlessBox(text, caption, style);
  if (pressed < 0) return GiveUpAnswer(style.buttons);
  return pressed == 1 ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

}  // namespace os::detail
