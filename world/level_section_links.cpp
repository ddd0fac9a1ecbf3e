// The services of other modules that the level-section readers call, in one place.
#include "world/level_section.h"
#include "world/script.h"

namespace {

std::int32_t NoGameMode() { return 0; }
std::int32_t NoMainLayer() { return 0; }
// With no layer table linked every layer name is unknown.
std::int32_t NoLayer(const char* name) { FatalContentError("Zla nazwa layera", name, 1005); }
std::int32_t NoElement(const char*) { return -1; }
void NoCombo(std::int32_t, std::int16_t) {}
std::uint16_t NoSound(std::int32_t, const char*) { return 0; }

constexpr LevelSectionLinks kDefaultLinks = {NoGameMode, NoMainLayer, NoLayer, NoElement, NoCombo, NoSound};
LevelSectionLinks gLinks = kDefaultLinks;

}  // namespace

void SetLevelSectionLinks(const LevelSectionLinks* links) { gLinks = links ? *links : kDefaultLinks; }

const LevelSectionLinks& GetLevelSectionLinks() { return gLinks; }
