// Fuzz target: the [LAYERS] and [ACTORS] readers over a script, an include, a template, frames and sounds.
#include "actors_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int h = actors_fuzz::OpenLevel(data, size);
  if (h >= 0) {
    try {
      level::LoadLayersSection(h);
      actors::LoadActorsSection(h);
    } catch (int) {}
    if (ActorDefs.ActorDefCount < 0 || ActorDefs.ActorDefCount > kActorDefUsable) __builtin_trap();
    if (ActorDefs.ChooseListCount > kChooseListCount || ActorDefs.RunTargetCount > kRunTargetCount) __builtin_trap();
    // Every filed frame names a loaded slot.
    for (std::int32_t i = 0; i < ActorDefs.ActorDefCount; ++i) {
      const ActorDef& a = ActorDefTable[i];
      for (int k = 0; k < a.insCount; ++k) {
        for (int s = 0; s < a.insLength[k]; ++s) {
          const int f = a.insFrames[k][s] < 0 ? -a.insFrames[k][s] : a.insFrames[k][s];
          if (f >= kSpriteSlotCount) __builtin_trap();
        }
      }
    }
  }
  actors_fuzz::Reset();
  return 0;
}
