// Xlib for the pictures and the test extension for input, kept out of the test
// itself because the X headers define names such as None and Bool.
#if defined(TRX_X_INPUT)
#include "game_sdl/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

// The extension's library is installed with the input tool, its header is not.
extern "C" {
// Declared by hand with C linkage, so the linker cannot catch a wrong parameter type; keep these
// in step with the library.
int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(Display* display, unsigned int button, int isPress, unsigned long delay);
int XTestFakeKeyEvent(Display* display, unsigned int keycode, int isPress, unsigned long delay);
}

namespace whole_game {

// A null display means not connected: input calls then send nothing and Grab returns an empty
// picture.
struct XScreen::Connection {
  Display* display = nullptr;
};

XScreen::XScreen() : c_(std::make_unique<Connection>()) {}

XScreen::~XScreen() {
  if (c_->display) XCloseDisplay(c_->display);
}

bool XScreen::Open(const std::string& display) {
  if (c_->display) XCloseDisplay(c_->display);
  // A failed open stores null over the closed pointer, so the destructor cannot close it twice.
  c_->display = XOpenDisplay(display.c_str());
  return c_->display != nullptr;
}

// The rectangle is in root window coordinates and must lie wholly on the screen, or XGetImage
// raises BadMatch, which ends the process under Xlib's default error handler.
Picture XScreen::Grab(int x, int y, int w, int h) {
  Picture p;
  if (!c_->display || w <= 0 || h <= 0) return p;
  XImage* image =
      XGetImage(c_->display, DefaultRootWindow(c_->display), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  // Stamped before the conversion below, so its cost does not shift the time that speeds are
  // worked out from.
  p.when = std::chrono::steady_clock::now();
  if (!image) return p;
  p.w = w, p.h = h;
  p.rgb.resize(std::size_t(w) * h * 3);
  const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                     image->blue_mask == 0xff && image->byte_order == LSBFirst;
  for (int row = 0; row < h; ++row) {
    std::uint8_t* out = &p.rgb[std::size_t(row) * w * 3];
    // Rows are stepped by bytes_per_line because they may be padded.
    const auto* in = reinterpret_cast<const std::uint8_t*>(image->data) + std::size_t(row) * image->bytes_per_line;
    for (int col = 0; col < w; ++col, out += 3) {
      if (plain) {
        // Pixel 0x112233 lies in memory as 33 22 11 00, so out receives 11 22 33.
        out[0] = in[col * 4 + 2], out[1] = in[col * 4 + 1], out[2] = in[col * 4];
      } else {
        const unsigned long v = XGetPixel(image, col, row);
        out[0] = std::uint8_t(v >> 16), out[1] = std::uint8_t(v >> 8), out[2] = std::uint8_t(v);
      }
    }
  }
  XDestroyImage(image);
  return p;
}

void XScreen::MovePointer(int x, int y) {
  if (!c_->display) return;
  XTestFakeMotionEvent(c_->display, -1, x, y, 0);
  // Without the flush the request could sit in Xlib's buffer; no reply is awaited.
  XFlush(c_->display);
}

void XScreen::Button(int button, bool down) {
  if (!c_->display) return;
  XTestFakeButtonEvent(c_->display, unsigned(button), down, 0);
  XFlush(c_->display);
}

void XScreen::Click(int button) {
  Button(button, true);
  Button(button, false);
}

bool XScreen::Key(const std::string& name, bool down) {
  if (!c_->display) return false;
  const KeySym sym = XStringToKeysym(name.c_str());
  // Only the key is looked up, no Shift is pressed: "A" and "a" normally share a keycode. A name
  // without one sends nothing and returns false.
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(c_->display, sym);
  if (code == 0) return false;
  XTestFakeKeyEvent(c_->display, code, down, 0);
  XFlush(c_->display);
  return true;
}

}  // namespace whole_game

#endif
