// Recipe pickers: the first or a random recipe of a family whose word matches a mask.
#include "world/behaviour/pickers.h"

#include "os/rand.h"
#include "world/behaviour/common.h"

// Chooses one recipe index from an actor's flag or kind words, or -1 when none fits. Each
// PickTypeAnimation function fixes a family and whether words must share a bit with the mask;
// PickWords copies that family's words from the element's actor, and PickRecipe scans them. Random
// picks collect their candidates in the shared PickerScratch, which the next scan overwrites.
PickerScratchList PickerScratch{};

namespace behaviour {

int PickRecipe(const std::uint16_t* words, int count, std::uint32_t mask, bool shares, std::uint32_t randomBit) {
  if (!words || count <= 0) return -1;
  if (count > kPickerScratchSize) count = kPickerScratchSize;
  // The random bit stays in the mask for the comparison below, so with mask 0x201 and shares set,
  // a word of 0x200 qualifies too.
  const bool random = (mask & randomBit) != 0;
  PickerScratch.count = 0;
  for (int i = 0; i < count; ++i) {
    const bool common = (words[i] & mask) != 0;
    if (common != shares) continue;
    if (!random) return i;
    PickerScratch.index[PickerScratch.count++] = static_cast<std::int16_t>(i);
  }
  if (PickerScratch.count == 0) return -1;
  // The empty list has already returned, so the modulo never divides by zero. With 3 candidates, a
  // random 7 takes entry 1.
  return PickerScratch.index[os::Rand() % PickerScratch.count];
}

namespace {

const ActorDef* PickerActor(int slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  const Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return nullptr;
  return &ActorRef(e);
}

int PickWords(int slot, std::uint32_t mask, bool shares, int family) {
  const ActorDef* a = PickerActor(slot);
  if (!a) return -1;
  std::uint16_t words[kPickerScratchSize];
  int count = 0;
  if (family == 0) {
    count = a->insCount < kInsRecipeSlots ? a->insCount : kInsRecipeSlots;
    for (int i = 0; i < count; ++i) words[i] = a->insFlags[i];
    return PickRecipe(words, count, mask, shares, kInsRandomBit);
  }
  if (family == 1) {
    count = a->avoCount < kAvoRecipeCount ? a->avoCount : kAvoRecipeCount;
    for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(a->avoKind[i]);
    return PickRecipe(words, count, mask, shares, kAvoRandomBit);
  }
  // Every family number other than 0 and 1 ends up here, with the death recipes.
  count = a->dedCount < kDedRecipeCount ? a->dedCount : kDedRecipeCount;
  for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(a->dedKind[i]);
  return PickRecipe(words, count, mask, shares, kDedRandomBit);
}

}  // namespace

// Odd-numbered pickers want words without a common bit, even-numbered ones words with one.
int PickTypeAnimation1(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 0); }
int PickTypeAnimation2(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 0); }
int PickTypeAnimation3(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 1); }
int PickTypeAnimation4(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 1); }
int PickTypeAnimation5(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 2); }
int PickTypeAnimation6(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 2); }

}  // namespace behaviour
