// Fuzz target: the [LEVEL] reader over a script, an include member and a template member.
#include "level_fuzz_setup.h"
#include "world/level/object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int h = level_fuzz::OpenLevel(data, size);
  if (h >= 0) {
    level::ResetLevelParameters();
    level::PrepareLevelSectionLoad();
    try {
      level::LoadLevelSection(h);
    } catch (int) {}
    if (LevelObjects.LevelObjectCount < 0 || LevelObjects.LevelObjectCount > kLevelObjectDefCount) __builtin_trap();
  }
  RenewPaks();
  return 0;
}
