// The services of other modules that the level-section readers call, in one place.
#include "world/layers.h"
#include "world/level_resources.h"
#include "world/level_section.h"
#include "world/play_state.h"

namespace {

std::int32_t CurrentGameMode() { return GameMode; }
std::int32_t CurrentMainLayer() { return MainLayer; }
std::uint16_t ScriptSound(std::int32_t pak, const char* name) {
  return static_cast<std::uint16_t>(LoadScriptSound(pak, name));
}
// Until the element table is linked no element has a name.
std::int32_t NoElement(const char*) { return -1; }
void NoCombo(std::int32_t, std::int16_t) {}

constexpr LevelSectionLinks kDefaultLinks = {CurrentGameMode, CurrentMainLayer, FindLayerByName,
                                             NoElement,       NoCombo,          ScriptSound};
LevelSectionLinks gLinks = kDefaultLinks;

}  // namespace

void SetLevelSectionLinks(const LevelSectionLinks* links) { gLinks = links ? *links : kDefaultLinks; }

const LevelSectionLinks& GetLevelSectionLinks() { return gLinks; }
