// Frame-animation writer: delta packets against the previous frame's colours.
#include "tools/content/anim_writer.h"

#include <algorithm>

#include "graphics/frame_anim.h"

namespace content {
namespace {

// The packets of one frame: start, then (skip, count, indices) until every changed
// pixel is written. Gaps of up to two pixels are written again rather than split.
bool BuildPackets(const std::vector<std::uint8_t>& frame, const std::vector<std::uint16_t>& palette,
                  std::vector<std::uint16_t>& shown, std::uint32_t& start, Bytes& packets) {
  const std::size_t n = frame.size();
  // An index past the end of the palette counts as colour 0. Comparison is by colour, so a pixel
  // whose index changes to another entry with the same colour is no change.
  auto colour = [&](std::size_t i) -> std::uint16_t { return frame[i] < palette.size() ? palette[frame[i]] : 0; };
  auto changed = [&](std::size_t i) { return colour(i) != shown[i]; };
  std::size_t p = 0;
  while (p < n && !changed(p)) ++p;
  // Nothing differs from the shown picture: start and packets stay untouched and the caller writes
  // an empty chunk instead.
  if (p == n) return false;
  start = std::uint32_t(p);
  std::size_t pen = p;  // the pixel the next packet's skip counts from
  while (p < n) {
    std::size_t skip = p - pen;
    // The skip has to fit a byte, so a long gap is spent in packets of count 0: a skip of 600
    // becomes (255, 0), (255, 0) and then 90 in the real packet. The first packet always skips 0,
    // since pen begins at start.
    while (skip > 255) {
      packets.insert(packets.end(), {255, 0});
      skip -= 255;
    }
    std::size_t end = p;  // one past the last pixel of this packet
    while (end < n && end - p < 255) {
      if (changed(end)) {
        ++end;
        continue;
      }
      std::size_t gap = end;
      while (gap < n && gap - end < 3 && !changed(gap)) ++gap;
      // Bridging costs at most two index bytes, no more than the skip and count of a new packet.
      // With pixels 10 and 13 changed, end is 11 and gap stops at 13, so one packet covers 10 to
      // 13; a third unchanged pixel would split it. The last test keeps the count within a byte.
      if (gap < n && gap - end < 3 && gap - p <= 255) {
        end = gap;
        continue;
      }
      break;
    }
    packets.push_back(std::uint8_t(skip));
    packets.push_back(std::uint8_t(end - p));
    for (std::size_t i = p; i < end; ++i) {
      packets.push_back(frame[i]);
      // The next frame is compared with this, so it has to follow every pixel written.
      shown[i] = colour(i);
    }
    pen = end;
    p = end;
    while (p < n && !changed(p)) ++p;
  }
  return true;
}

// The length counts these six bytes too: an empty frame has 6, a palette of 256 colours 6 + 512 =
// 518.
void PutChunkHead(Bytes& out, std::uint8_t type, std::uint32_t len) {
  out.push_back(type);
  out.push_back(0);
  PutU32(out, len);
}

}  // namespace

Bytes WriteFrameAnim(int width, int height, const std::vector<std::uint16_t>& palette,
                     const std::vector<std::vector<std::uint8_t>>& frames, AnimPacking packing) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || palette.size() > 256 ||
      frames.size() > 0xFFFF || frames.empty())
    return {};
  const std::size_t pixels = std::size_t(width) * height;
  for (const auto& f : frames)
    if (f.size() != pixels) return {};
  Bytes out(frame_anim::kHeadBytes, 0);
  out[0] = frame_anim::kMagic;
  SetU16(out, 4, std::uint16_t(frames.size()));
  SetU16(out, 6, std::uint16_t(width));
  SetU16(out, 8, std::uint16_t(height));
  PutChunkHead(out, frame_anim::kChunkPalette, std::uint32_t(6 + 2 * palette.size()));
  for (std::uint16_t c : palette) PutU16(out, c);
  std::vector<std::uint16_t> shown(pixels, 0);
  std::uint32_t unpack = 8;
  for (const auto& frame : frames) {
    std::uint32_t start = 0;
    Bytes packets;
    if (!BuildPackets(frame, palette, shown, start, packets)) {
      PutChunkHead(out, frame_anim::kChunkEmpty, 6);
      continue;
    }
    // The record's size field lands its end, size - 2, on the packets' end.
    const std::uint32_t size = std::uint32_t(10 + packets.size());
    // The largest unpacked frame, known only after the last one, which is why offset 16 is filled
    // in at the end.
    unpack = std::max<std::uint32_t>(unpack, std::uint32_t(8 + packets.size()));
    const Bytes packed = EncodeRle8(packets);
    // A packed chunk carries an extra four-byte size, so packing has to save more than that: 100
    // bytes packed to 96 stay plain, to 95 go packed.
    const bool usePacked =
        packing == AnimPacking::Packed || (packing == AnimPacking::Auto && packed.size() + 4 < packets.size());
    if (usePacked) {
      PutChunkHead(out, frame_anim::kChunkPacked, std::uint32_t(14 + packed.size()));
      PutU32(out, size);
      PutU32(out, start);
      out.insert(out.end(), packed.begin(), packed.end());
    } else {
      PutChunkHead(out, frame_anim::kChunkDelta, size);
      PutU32(out, start);
      out.insert(out.end(), packets.begin(), packets.end());
    }
  }
  SetU32(out, 16, unpack);
  return out;
}

}  // namespace content
