// level_view_sdl: the first look at a level. Loads a level archive of the game
// folder the way the game does and shows its first frame in a window, or
// writes it as a PNG (with SDL's dummy video driver there is no window to see).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/display_manager.h"
#include "os/clock.h"
#include "os/window.h"
#include "tools/content/png_image.h"
#include "tools/level_session.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: level_view_sdl [--dir FOLDER] [--png FILE] STEM [NUMBER]\n"
               "  Loads STEM.PAK of the game folder (FOLDER, else the working folder) as\n"
               "  level NUMBER (5 when left out) and shows its first frame until the\n"
               "  window closes; with --png writes the frame to FILE (relative to the\n"
               "  working folder) and ends. Layers of which nothing shows are named on stderr.\n");
}

void ClearTarget() {
  if (!DisplayManager.DrawTargetPixels) return;
  for (std::int32_t y = 0; y < DisplayManager.DrawTargetLockHeight; ++y)
    std::memset(DisplayManager.DrawTargetPixels + std::size_t(y) * DisplayManager.DrawTargetPitch, 0,
                std::size_t(DisplayManager.DrawTargetLockWidth) * 2);
}

// The frame callback: every frame the level as loaded, nothing moving.
void DrawFrame() {
  if (LockDrawTarget() != 0) return;
  ClearTarget();
  (void)UnlockDrawTarget();
  level_session::DrawLevel();
}

// The view's pixels, RGB565 widened to eight bits a channel.
bool WriteView(const std::string& path) {
  if (LockDrawTarget() != 0 || !DisplayManager.DrawTargetPixels) {
    std::fprintf(stderr, "level_view_sdl: %s: the view could not be read\n", path.c_str());
    return false;
  }
  content::RgbaImage img;
  img.width = DisplayManager.DisplayWidth;
  img.height = DisplayManager.DisplayHeight;
  img.rgba.resize(std::size_t(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const int sx = DisplayManager.ViewOriginX + x, sy = DisplayManager.ViewOriginY + y;
      std::uint16_t c = 0;
      if (sx < DisplayManager.DrawTargetLockWidth && sy < DisplayManager.DrawTargetLockHeight)
        c = DisplayManager.DrawTargetPixels[std::size_t(sy) * DisplayManager.DrawTargetPitch + sx];
      std::uint8_t* p = img.rgba.data() + 4 * (std::size_t(y) * img.width + x);
      p[0] = std::uint8_t(((c >> 11) & 31) * 255 / 31);
      p[1] = std::uint8_t(((c >> 5) & 63) * 255 / 63);
      p[2] = std::uint8_t((c & 31) * 255 / 31);
      p[3] = 255;
    }
  (void)UnlockDrawTarget();
  std::string error;
  if (!content::WritePng(path, img, &error)) {
    std::fprintf(stderr, "level_view_sdl: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, png, stem;
  std::int32_t number = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--dir" || a == "--png") && i + 1 < argc) {
      (a == "--dir" ? dir : png) = argv[++i];
    } else if (a == "-h" || a == "--help") {
      Usage();
      return 0;
    } else if (stem.empty() && !a.empty() && a[0] != '-') {
      stem = a;
    } else if (!stem.empty() && !a.empty() && a.find_first_not_of("0123456789") == std::string::npos && a.size() < 4) {
      number = std::atoi(a.c_str());
    } else {
      Usage();
      return 2;
    }
  }
  if (stem.empty()) {
    Usage();
    return 2;
  }
  // The picture's name is the caller's, relative to the folder the viewer started in.
  if (!png.empty()) png = std::filesystem::absolute(png).string();
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  os::WindowDesc wd;
  wd.title = "level_view";
  wd.width = 640;
  wd.height = 480;
  os::Window* window = os::CreateAppWindow(wd);
  if (!window || !level_session::OpenView(window)) {
    std::fprintf(stderr, "level_view_sdl: no display\n");
    return 1;
  }
  os::ShowAppWindow(window, true);
  if (!level_session::OpenGame()) {
    std::fprintf(stderr, "level_view_sdl: no global.pak in the game folder\n");
    return 1;
  }
  level_session::Load(stem.c_str(), number);
  for (const auto& w : level_session::LayersOutOfFirstView()) std::fprintf(stderr, "warning: %s\n", w.c_str());
  DisplayManager.FrameCallback = DrawFrame;
  DrawFrame();
  int rc = 0;
  if (!png.empty()) {
    rc = WriteView(png) ? 0 : 1;
  } else {
    // Until the window closes: the same frame shown again, as the game's idle pass would.
    for (bool open = true; open;) {
      os::Message m;
      while (os::TakeMessage(&m))
        if (m.kind == os::MessageKind::Quit || m.kind == os::MessageKind::Close ||
            (m.kind == os::MessageKind::KeyDown && m.param == 1))  // Escape
          open = false;
      (void)PresentFrame(0);
      os::SleepMs(16);
    }
  }
  level::UnloadLevel();
  ShutdownDisplay();
  os::DestroyAppWindow(window);
  return rc;
}
