// Recipe pickers: the first or a random recipe of a family whose word matches a mask.
#include "world/behaviour/pickers.h"

#include "os/rand.h"

PickerScratchList PickerScratch{};

namespace behaviour {

int PickRecipe(const std::uint16_t* words, int count, std::uint32_t mask, bool shares, std::uint32_t randomBit) {
  if (!words || count <= 0) return -1;
  if (count > kPickerScratchSize) count = kPickerScratchSize;
  const bool random = (mask & randomBit) != 0;
  PickerScratch.count = 0;
  for (int i = 0; i < count; ++i) {
    const bool common = (words[i] & mask) != 0;
    if (common != shares) continue;
    if (!random) return i;
    PickerScratch.index[PickerScratch.count++] = static_cast<std::int16_t>(i);
  }
  if (PickerScratch.count == 0) return -1;
  return PickerScratch.index[os::Rand() % PickerScratch.count];
}

}  // namespace behaviour
