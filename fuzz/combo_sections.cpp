// Fuzz target: the [COMBO] and [BKG_RND_SFX] readers over a level script.
#include "level_fuzz_setup.h"
#include "world/level/combo_def.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int h = level_fuzz::OpenLevel(data, size);
  if (h >= 0) {
    try {
      level::LoadComboSection(h);
    } catch (int) {}
    try {
      level::LoadBackgroundSfxSection(h);
    } catch (int) {}
    if (ComboDefTables.ComboCount > kComboDefCount || ComboDefTables.BackgroundSfxCount > kBackgroundSfxCount)
      __builtin_trap();
  }
  RenewPaks();
  return 0;
}
