// The services of other modules that the level-section readers call.
#pragma once
#include <cstdint>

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

namespace level {

void SetLevelSectionLinks(const LevelSectionLinks* links);  // null restores the defaults
const LevelSectionLinks& GetLevelSectionLinks();

}  // namespace level
