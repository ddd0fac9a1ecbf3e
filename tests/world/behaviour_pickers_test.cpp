// Recipe pickers: first or random qualifying recipe of a family by its words and a mask.
#include "world/behaviour/pickers.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/rand.h"

namespace {

// Checks which recipe index PickRecipe returns for an array of recipe words, with -1 for none.
// When shares is true a word qualifies by having a bit in common with the mask, otherwise by
// having none. The table compares results only. The later tests seed the generator, read its first
// number, seed it again and predict the pick from that number, then read the candidates that the
// call left in the global PickerScratch.
struct PickRow {
  const char* what;
  std::vector<std::uint16_t> words;
  std::uint32_t mask;
  bool shares;
  std::uint32_t randomBit;
  int expected;
};

TEST(RecipePickers, TableOfFamiliesAndMasks) {
  const PickRow rows[] = {
      {"no recipes, shares", {}, 0x20, true, kDedRandomBit, -1},
      {"no recipes, none", {}, 0x2226, false, kDedRandomBit, -1},
      {"no recipes, random", {}, 0x280, false, kInsRandomBit, -1},
      {"mask 0 takes recipe 0", {0x80, 0x1, 0x4}, 0, false, kInsRandomBit, 0},
      {"first GLASS death", {0x1, 0x20, 0x20}, 0x20, true, kDedRandomBit, 1},
      {"lowest of several without the random bit", {0x4, 0x1, 0x1}, 0x280, false, kInsRandomBit, 1},
      {"only one qualifies, random", {0x80, 0x1, 0x80}, 0x280, false, kInsRandomBit, 1},
      {"only one qualifies, random, shares", {0x1, 0x80, 0x1}, 0x280, true, kInsRandomBit, 1},
      // 0x2226 leaves out ANGEL 2, UNFEATHER 4, GLASS 0x20 and UNFEATHER0 0x200.
      {"0x2226 excludes", {0x2, 0x4, 0x20, 0x200, 0x8}, 0x2226, false, kDedRandomBit, 4},
      {"avoid kind 2", {1, 1, 2}, 0x102, true, kAvoRandomBit, 2},
      {"avoid kind 1", {2, 1}, 0x102, false, kAvoRandomBit, 1},
      {"nothing qualifies", {0x20, 0x20}, 0x20, false, kDedRandomBit, -1},
  };
  for (const auto& r : rows) {
    // Seeding for each row keeps a row's result independent of the draws made by the rows before
    // it.
    os::SeedRand(7);
    EXPECT_EQ(behaviour::PickRecipe(r.words.data(), static_cast<int>(r.words.size()), r.mask, r.shares, r.randomBit),
              r.expected)
        << r.what;
  }
}

TEST(RecipePickers, RandomPickDrawsOnceAmongTheQualifying) {
  const std::uint16_t words[] = {0x1, 0x80, 0x1, 0x1};  // 0, 2 and 3 qualify for mask 0x280 "none"
  os::SeedRand(1);
  // The same seed makes PickRecipe meet the same number. The candidates are packed as 0, 2, 3, so
  // a draw of 4 would give 4 % 3 = 1, which is recipe 2.
  const int first = os::Rand();
  os::SeedRand(1);
  EXPECT_EQ(behaviour::PickRecipe(words, 4, 0x280, false, kInsRandomBit), PickerScratch.index[first % 3]);
  EXPECT_EQ(PickerScratch.count, 3);
  EXPECT_EQ(PickerScratch.index[1], 2);
}

TEST(RecipePickers, ACountPastTheScratchIsCut) {
  // All 400 words qualify, so scratch entry i holds recipe i. The draw is reduced by the cut count
  // and not by 400, so the pick stays inside the scratch.
  std::vector<std::uint16_t> words(400, 0x1);
  os::SeedRand(3);
  const int draw = os::Rand();
  os::SeedRand(3);
  EXPECT_EQ(behaviour::PickRecipe(words.data(), 400, 0x280, false, kInsRandomBit), draw % kPickerScratchSize);
  EXPECT_EQ(PickerScratch.count, kPickerScratchSize);
}

}  // namespace
