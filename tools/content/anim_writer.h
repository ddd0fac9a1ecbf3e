// Writer of the chunked, delta-coded frame animations.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content/picture_writers.h"

namespace content {

enum class AnimPacking { Auto, Plain, Packed };

// Frames are width x height palette indices. Every frame is coded against the
// colours the previous one left (frame 0 against a cleared target, colour 0), as
// an empty frame when nothing changed, otherwise as a delta frame, plain or packed
// with the byte codec (Auto: whichever is smaller). A palette chunk comes first.
Bytes WriteFrameAnim(int width, int height, const std::vector<std::uint16_t>& palette,
                     const std::vector<std::vector<std::uint8_t>>& frames, AnimPacking packing = AnimPacking::Auto);

}  // namespace content
