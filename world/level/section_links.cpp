// The services of other modules that the level-section readers call, in one place.
#include "world/level/section_links.h"

#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace level {

namespace {

std::int32_t CurrentGameMode() { return PlayState.GameMode; }
std::int32_t CurrentMainLayer() { return Layers.MainLayer; }
// The cast keeps only the low 16 bits of the loader's result, so -1 would come out as 65535.
std::uint16_t ScriptSound(std::int32_t pak, const char* name) {
  return static_cast<std::uint16_t>(LoadScriptSound(pak, name));
}
// An element index outside the table is ignored, so -1 writes nothing.
void SetElementCombo(std::int32_t element, std::int16_t combo) {
  if (element >= 0 && element < kElementCount) ElementTable[element].ComboIndex = combo;
}

// Positional: the order must match the fields of LevelSectionHooks. Swapping the two layer and
// element finders would still compile, as their signatures are the same.
constexpr LevelSectionHooks kDefaultLinks = {
    CurrentGameMode, CurrentMainLayer, FindLayerByName, spawning::FindElementByName, SetElementCombo, ScriptSound};
LevelSectionHooks gLinks = kDefaultLinks;

}  // namespace

// Copies the whole table, so the caller's struct may go away afterwards, but a replacement must
// fill every pointer the readers call.
void SetLevelSectionHooks(const LevelSectionHooks* links) { gLinks = links ? *links : kDefaultLinks; }

// The reference is to the live table, so a later SetLevelSectionHooks shows through it.
const LevelSectionHooks& GetLevelSectionHooks() { return gLinks; }

}  // namespace level
