// The test's own connection to the X server: pictures of a part of the screen,
// and the pointer, buttons and keys as a player's devices would send them.
#pragma once
#include <memory>
#include <string>

#include "game_sdl/screen_picture.h"

namespace whole_game {

class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Open(const std::string& display);
  // The picture of the screen's box (x, y, w, h), stamped with the time it was taken.
  Picture Grab(int x, int y, int w, int h);
  void MovePointer(int x, int y);
  // A press and its release at once, as a quick click sends them.
  void Click(int button);
  void Button(int button, bool down);
  // keysym names as xdotool takes them ("Return", "Down", "Escape").
  bool Key(const std::string& name, bool down);

 private:
  struct Connection;
  std::unique_ptr<Connection> c_;
};

}  // namespace whole_game
