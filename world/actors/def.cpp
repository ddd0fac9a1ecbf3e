// The actor records of a level, their command tables and lookups.
#include "world/actors/def.h"

#include <cstring>
#include <memory>

ActorDefValues ActorDefs;

namespace actors {

std::int32_t FindActorDef(const char* name) {
  for (std::int32_t i = 0; i < ActorDefs.ActorDefCount && i < kActorDefCount; ++i) {
    if (std::strcmp(ActorDefTable[i].name, name) == 0) return i;
  }
  return -1;
}

std::int32_t FindActorSequence(std::int32_t actor, const char* name) {
  if (actor < 0 || actor >= kActorDefCount) return 0;
  const ActorDef& a = ActorDefTable[actor];
  for (std::int32_t i = 0; i < a.seqCount && i < kSequenceCount; ++i) {
    if (std::strcmp(a.seqNames[i], name) == 0) return a.seqFirstFrame[i];
  }
  return 0;
}

bool IsWeaponPickupName(const char* name) {
  static const char* const kPrefixes[] = {"KC_P", "KS_P", "KG_P", "KC_A", "KS_A", "KG_A", "KS_T", "KG_T"};
  for (const char* p : kPrefixes) {
    if (std::strncmp(name, p, 4) == 0) return true;
  }
  return false;
}

void UnloadActorTables() {
  ActorDefs.ChooseListCount = 0;
  ActorDefs.RunTargetCount = 0;
  ActorDefs.MultiRunCount = 0;
}

void RenewActorDefs() {
  UnloadActorTables();
  // Built in place: the tables are too large for a fresh copy on the stack.
  std::destroy_at(&ActorDefs);
  std::construct_at(&ActorDefs);
}

}  // namespace actors
