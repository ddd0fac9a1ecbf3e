// The screenshot writer and its file naming.
#include "shell/ui/screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graphics/display_manager.h"
#include "os/le_bytes.h"
#include "shell/game_state.h"
#include "world/play/state.h"

namespace ui {

namespace {

// Copies the visible view out of the draw target, encodes it as a bitmap in memory and writes it
// to a new numbered file in the working directory. The view is packed row by row first, so the
// encoder can rely on rows without gaps. The directory scan only proposes a starting number; the
// exclusive create decides whether a name is free, and a taken one leads to the next number. A
// file that could not be written whole is deleted again.
constexpr std::int32_t kMaxScreenshotNumber = 99999999;  // the last eight-digit name
constexpr int kCreateTries = 1000;

// At least five characters are needed, so ".bmp" without a stem is refused. Setting bit 0x20 turns
// an ASCII capital into its small letter, 'B' (0x42) into 'b' (0x62), so both cases match.
bool HasBmpSuffix(const char* name, std::size_t n) {
  if (n < 5) return false;
  const char* s = name + n - 4;
  return s[0] == '.' && (s[1] | 0x20) == 'b' && (s[2] | 0x20) == 'm' && (s[3] | 0x20) == 'p';
}

// The number of a name whose stem is only digits; -1 for any other name. Bounded:
// a long run of digits never overflows.
std::int32_t StemNumber(const char* name, std::size_t n) {
  // Relies on HasBmpSuffix having passed: with fewer than four characters this unsigned difference
  // would wrap round.
  const std::size_t stem = n - 4;
  // Nine digits give at most 999999999, which still fits a signed 32-bit value.
  if (stem == 0 || stem > 9) return -1;
  std::int32_t v = 0;
  for (std::size_t i = 0; i < stem; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    v = v * 10 + (name[i] - '0');
  }
  return v;
}

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of zero counts as failure, so the loop cannot spin
// without progress.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

std::int32_t NextScreenshotNumber(const char* directory) {
  DIR* dir = ::opendir(directory);
  if (!dir) return 0;
  std::int32_t best = -1;
  while (const dirent* e = ::readdir(dir)) {
    const std::size_t n = std::strlen(e->d_name);
    if (!HasBmpSuffix(e->d_name, n)) continue;
    const std::int32_t v = StemNumber(e->d_name, n);
    // Names that cannot raise the maximum are dropped before the costlier stat call.
    if (v < 0 || v <= best) continue;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s", directory, e->d_name);
    struct stat st {};
    if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) continue;
    best = v;
  }
  ::closedir(dir);
  // With 00000003.BMP and 7.bmp present the answer is 8. At the upper limit it stays at 99999999,
  // and the exclusive create then finds out whether that name is free.
  return best < 0 ? 0 : (best >= kMaxScreenshotNumber ? kMaxScreenshotNumber : best + 1);
}

void ScreenshotFileName(std::int32_t number, char* out, std::size_t cap) {
  std::snprintf(out, cap, "%.8d.BMP", number);
}

std::vector<std::uint8_t> EncodeScreenshotBmp(std::int32_t width, std::int32_t height, const std::uint16_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return {};
  // Rounds the row up to a multiple of four: a width of 5 needs 15 bytes and gets 16, while 640
  // needs 1920 and stays there.
  const std::size_t row = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
  // The zero fill also supplies the row padding and the header fields not set below, among them
  // compression, where 0 means none.
  std::vector<std::uint8_t> out(kBmpHeaderBytes + row * height, 0);
  out[0] = 'B';
  out[1] = 'M';
  le::PutU32(out.data() + 2, static_cast<std::uint32_t>(out.size()));
  le::PutU32(out.data() + 10, kBmpHeaderBytes);
  le::PutU32(out.data() + 14, 40);
  le::PutU32(out.data() + 18, static_cast<std::uint32_t>(width));
  le::PutU32(out.data() + 22, static_cast<std::uint32_t>(height));
  le::PutU16(out.data() + 26, 1);
  le::PutU16(out.data() + 28, 24);
  for (std::int32_t y = 0; y < height; ++y) {
    // A positive height means the bottom row comes first, so output row 0 takes source row height
    // - 1.
    const std::uint16_t* src = pixels + std::size_t(height - 1 - y) * width;
    std::uint8_t* dst = out.data() + kBmpHeaderBytes + row * y;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint16_t p = src[x];
      // Each channel is moved to the top of its byte and the low bits stay zero, so white (0xFFFF)
      // becomes 248, 252, 248.
      dst[3 * x] = static_cast<std::uint8_t>((p & 0x1F) << 3);
      dst[3 * x + 1] = static_cast<std::uint8_t>((p & 0x7E0) >> 3);
      dst[3 * x + 2] = static_cast<std::uint8_t>((p >> 8) & 0xF8);
    }
  }
  return out;
}

int SaveScreenshot(std::int32_t width, std::int32_t height, const std::uint16_t* pixels) {
  const std::vector<std::uint8_t> bmp = EncodeScreenshotBmp(width, height, pixels);
  if (bmp.empty()) return -1;
  std::int32_t number = NextScreenshotNumber(".");
  // Created exclusively: a name taken meanwhile (or a directory of that name)
  // moves on to the next number instead of writing over it.
  for (int tries = 0; tries < kCreateTries && number <= kMaxScreenshotNumber; ++tries, ++number) {
    char name[32];
    ScreenshotFileName(number, name, sizeof name);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      // Only a taken name is worth another number; an error such as a missing write permission
      // would meet the next name too.
      if (errno == EEXIST) continue;
      return -1;
    }
    const bool ok = WriteAll(fd, bmp.data(), bmp.size());
    ::close(fd);
    if (!ok) {
      ::unlink(name);
      return -1;
    }
    return 0;
  }
  return -1;
}

void TakeScreenshot() {
  Shell.SkipLoaderFrame = 1;
  // Remembers whether the target was already locked, so that only a lock taken here is released at
  // the end.
  const bool wasLocked = DisplayManager.DrawTargetPixels != nullptr;
  if (wasLocked || LockDrawTarget() == 0) {
    const std::int32_t w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
    // The view must lie wholly inside the locked area, or the row copies would read beyond it;
    // otherwise no picture is saved.
    if (w > 0 && h > 0 && DisplayManager.ViewOriginX + w <= DisplayManager.DrawTargetLockWidth &&
        DisplayManager.ViewOriginY + h <= DisplayManager.DrawTargetLockHeight) {
      // Kept between calls to reuse its memory. The copy drops the target's pitch and the view's
      // offset, as the encoder expects width pixels per row.
      static std::vector<std::uint16_t> scratch;
      scratch.resize(std::size_t(w) * h);
      for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(scratch.data() + std::size_t(y) * w,
                    DisplayManager.DrawTargetPixels +
                        std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                        DisplayManager.ViewOriginX,
                    w * 2u);
      (void)SaveScreenshot(w, h, scratch.data());
    }
    if (!wasLocked) (void)UnlockDrawTarget();
  }
  Shell.SkipLoaderFrame = 0;
}

}  // namespace ui
