// The [LEVEL] section reader: level parameters, blocks, pick-up lists and objects.
#pragma once
#include <cstdint>

#include "platform/pak.h"
#include "world/level/object.h"

// Set by PrepareLevelSectionLoad from the network game set-up (single-player
// games too): the step a "{" block adds outside and inside a NET block.
// The reader's named values: start-up state and reset in one definition.
struct LevelSectionValues {
  float DensityFactor = 0.0f;
  float NetDensityFactor = 0.0f;

  // Reader state.
  std::uint8_t InNetBlock = 0;
  float DensityAccumulator = 0.0f;
  float NetDensityAccumulator = 0.0f;
  std::int32_t DensityRepeat = 0;  // passes of the current "{" block so far
  PakFile DensityBookmark{};       // the script's read state at the last accepted "{"
};
extern LevelSectionValues LevelSectionState;

namespace level {

// The reader's keyword tables, which the content checks walk as well.
constexpr int kActionNameCount = 40;  // ACTION words by value; the unused values are null
extern const char* const kActionNames[kActionNameCount];

// Simple "= n" attributes of an object.
struct IntAttribute {
  const char* keyword;
  std::int32_t LevelObjectDef::*wide;
  std::int16_t LevelObjectDef::*narrow;
};
constexpr int kIntAttributeCount = 11;
extern const IntAttribute kIntAttributes[kIntAttributeCount];

// Switches without values: the field and what it becomes.
struct Switch {
  const char* keyword;
  std::uint8_t LevelObjectDef::*field;
  std::uint8_t value;
};
constexpr int kSwitchCount = 13;
extern const Switch kSwitches[kSwitchCount];

// At the start of every level load: the density factors from the set-up, the
// accumulators, the groups, the carry lists and the killer count cleared.
void PrepareLevelSectionLoad();

// Reads [LEVEL] of the open level script (a text member of LevelPak); without
// the section the level has no objects. Every name and index is checked here.
void LoadLevelSection(int member);

// The reader state and the links as at start-up (tests).
void RenewLevelSection();

}  // namespace level
