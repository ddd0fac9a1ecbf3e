// The RIFF WAVE reader, bounded by the image it is given.
#include "sound/wav.h"

#include <cstring>

#include "os/le_bytes.h"

namespace {
using le::U16;
using le::U32;
}  // namespace

bool FourCcEquals(std::uint32_t tag, const char* fourcc) {
  return fourcc && std::strlen(fourcc) == 4 && tag == U32(reinterpret_cast<const std::uint8_t*>(fourcc));
}

bool ReadWavImage(const void* image, std::size_t size, WavImage* out) {
  if (!out) return false;
  *out = WavImage{};
  const auto* p = static_cast<const std::uint8_t*>(image);
  if (!p || size < 12 || !FourCcEquals(U32(p), "RIFF") || !FourCcEquals(U32(p + 8), "WAVE")) return false;
  if (size < 36) {
    // A PCM head as far as it goes, cut inside its format chunk.
    out->cut = (size < 16 || FourCcEquals(U32(p + 12), "fmt ")) && (size < 22 || U16(p + 20) == 1);
    return false;
  }
  if (!FourCcEquals(U32(p + 12), "fmt ")) return false;
  const std::uint64_t formatSize = U32(p + 16);
  if (U16(p + 20) != 1) return false;
  out->formatTag = 1;
  out->rate = U32(p + 24);
  out->blockAlign = U16(p + 32);
  out->bits = U16(p + 34);
  const std::uint64_t riffEnd = static_cast<std::uint64_t>(U32(p + 4)) + 4;
  std::uint64_t pos = 20 + formatSize;
  // The walk skips each chunk by its size (no pad byte) and ends at the first
  // chunk that does not fit in the image.
  while (pos < riffEnd) {
    if (pos + 8 > size) {
      out->cut = true;
      break;
    }
    const std::uint32_t tag = U32(p + pos);
    const std::uint64_t length = U32(p + pos + 4);
    const std::uint64_t body = pos + 8;
    if (body + length > size) {
      out->cut = true;
      break;
    }
    if (FourCcEquals(tag, "smpl") && length > 40) {
      if (length >= 52 && out->samples) {
        const std::uint64_t start = static_cast<std::uint64_t>(U32(p + body + 44)) * out->blockAlign;
        const std::uint64_t end = static_cast<std::uint64_t>(U32(p + body + 48)) * out->blockAlign;
        if (end > start && end <= out->sampleBytes) {
          out->hasLoop = true;
          out->loopStart = static_cast<std::uint32_t>(start);
          out->loopLength = static_cast<std::uint32_t>(end - start);
        }
      }
      break;
    }
    if (FourCcEquals(tag, "data")) {
      out->samples = p + body;
      out->sampleBytes = static_cast<std::uint32_t>(length);
    }
    pos = body + length;
  }
  return true;
}
