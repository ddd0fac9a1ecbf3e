// The services of other modules that the level-section readers call.
#pragma once
#include <cstdint>

// What the readers need of the shell, the layers, the elements and the sounds.
// The defaults stand in until those modules are linked; tests replace them.
struct LevelSectionHooks {
  std::int32_t (*gameMode)();
  std::int32_t (*mainLayer)();
  std::int32_t (*findLayer)(const char* name);  // ends the program for a bad name
  std::int32_t (*findElement)(const char* name);
  void (*setElementCombo)(std::int32_t element, std::int16_t combo);
  std::uint16_t (*loadSound)(std::int32_t pak, const char* name);
};

namespace level {

void SetLevelSectionHooks(const LevelSectionHooks* links);  // null restores the defaults
const LevelSectionHooks& GetLevelSectionHooks();

}  // namespace level
