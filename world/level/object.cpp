// The [LEVEL] records and level parameters, their defaults and resets.
#include "world/level/object.h"

#include <cstring>

#include "platform/fresh_record.h"

LevelObjectValues LevelObjects;

namespace level {

void SetObjectDensity(std::int32_t number) {
  float d = static_cast<float>((50 - number) / 38.0 + 0.1);
  if (d < 0.1f) d = 0.1f;
  if (d > 1.0f) d = 1.0f;
  LevelObjects.ObjectDensity = d;
}

std::int32_t TakeListConsume(const char* name) {
  const std::int32_t count = *LevelObjects.CurrentTakeCount;
  for (std::int32_t i = 0; i < count; ++i) {
    TakeEntry& e = LevelObjects.CurrentTakeSet[i];
    if (std::strcmp(e.Name, name) != 0) continue;
    if (--e.Count < 0) {
      e.Count = 0;
      --e.Remaining;
    }
    return i;
  }
  return count;
}

void ResetLevelParameters() {
  // CHICKEN_ON_CH, SANTA, MAXCHDIST and MAMAPAR are the game's: a level that does not give
  // them keeps what the last one set.
  const LevelParameterSet kept = LevelObjects.Params;
  LevelObjects.Params = LevelParameterSet{};
  std::memcpy(LevelObjects.Params.ChickenOnCh, kept.ChickenOnCh, sizeof kept.ChickenOnCh);
  std::memcpy(LevelObjects.Params.SantaPoints, kept.SantaPoints, sizeof kept.SantaPoints);
  LevelObjects.Params.MaxChDist = kept.MaxChDist;
  std::memcpy(LevelObjects.Params.MamaPar, kept.MamaPar, sizeof kept.MamaPar);
  // Zeroed past the counts too: index TakeCount stands for "no entry".
  for (TakeEntry& e : LevelObjects.TakeSet) e = TakeEntry{};
  for (TakeEntry& e : LevelObjects.TakeSetUp) e = TakeEntry{};
  LevelObjects.TakeCount = LevelObjects.TakeCountUp = 0;
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
  for (TakeOnlyEntry& e : LevelObjects.TakeOnlyList) e = TakeOnlyEntry{};
  LevelObjects.TakeOnlyCount = 0;
  LevelObjects.LayoutCount = 0;
  LevelObjects.IncludeFirstObject = LevelObjects.IncludeLastObject = -1;
}

void RenewLevelObjects() { RebuildInPlace(LevelObjects); }

}  // namespace level
