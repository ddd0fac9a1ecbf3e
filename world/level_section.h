// The [LEVEL] section reader: level parameters, blocks, pick-up lists and objects.
#pragma once
#include <cstdint>

#include "platform/pak.h"

// Set by PrepareLevelSectionLoad from the network game set-up (single-player
// games too): the step a "{" block adds outside and inside a NET block.
extern float DensityFactor;
extern float NetDensityFactor;

// Reader state.
extern std::uint8_t InNetBlock;
extern float DensityAccumulator;
extern float NetDensityAccumulator;
extern std::int32_t DensityRepeat;  // passes of the current "{" block so far
extern PakFile DensityBookmark;     // the script's read state at the last accepted "{"

// What the readers need of the shell, the layers, the elements and the sounds.
// The defaults stand in until those modules are linked; tests replace them.
struct LevelSectionLinks {
  std::int32_t (*game_mode)();
  std::int32_t (*main_layer)();
  std::int32_t (*find_layer)(const char* name);  // ends the program for a bad name
  std::int32_t (*find_element)(const char* name);
  void (*set_element_combo)(std::int32_t element, std::int16_t combo);
  std::uint16_t (*load_sound)(std::int32_t pak, const char* name);
};
void SetLevelSectionLinks(const LevelSectionLinks* links);  // null restores the defaults
const LevelSectionLinks& GetLevelSectionLinks();

// At the start of every level load: the density factors from the set-up, the
// accumulators, the groups, the carry lists and the killer count cleared.
void PrepareLevelSectionLoad();

// Reads [LEVEL] of the open level script (a text member of LevelPak); without
// the section the level has no objects. Every name and index is checked here.
void LoadLevelSection(int member);

// The reader state as at start-up (tests).
void ResetLevelSection();
