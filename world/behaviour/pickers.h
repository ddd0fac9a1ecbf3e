// Recipe pickers: choose an insertion, avoid or death recipe of an actor by its flag words and a mask.
#pragma once
#include <cstdint>

// Room for every recipe of the largest family (INS, 150).
constexpr int kPickerScratchSize = 150;
struct PickerScratchList {
  std::int16_t index[kPickerScratchSize];
  std::int32_t count;
};
extern PickerScratchList PickerScratch;

// The random bit of each family: with it in the mask the pick is random among
// the qualifying recipes, without it the first one qualifies.
constexpr std::uint32_t kInsRandomBit = 0x200;
constexpr std::uint32_t kAvoRandomBit = 0x100;
constexpr std::uint32_t kDedRandomBit = 0x2000;

namespace behaviour {

// The core of every picker: words[0..count) are the family's flag or kind
// words; a recipe qualifies when its word shares a bit with the mask (shares)
// or none (!shares). -1 when none qualifies.
int PickRecipe(const std::uint16_t* words, int count, std::uint32_t mask, bool shares, std::uint32_t randomBit);

// The pickers over an element's actor (-1 when nothing qualifies).
int PickTypeAnimation1(int slot, std::uint32_t mask);
int PickTypeAnimation2(int slot, std::uint32_t mask);
int PickTypeAnimation3(int slot, std::uint32_t mask);
int PickTypeAnimation4(int slot, std::uint32_t mask);
int PickTypeAnimation5(int slot, std::uint32_t mask);
int PickTypeAnimation6(int slot, std::uint32_t mask);

}  // namespace behaviour
