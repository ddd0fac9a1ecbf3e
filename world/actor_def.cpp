// The actor records of a level, their command tables and lookups.
#include "world/actor_def.h"

#include <cstring>

// Holds the level's actor records and the tables beside them as plain globals, with name lookups
// and two depths of clearing. FindActorDef turns a name into an index for FindActorSequence; both
// scan in order, so the first match wins, and stop at the live count or the array size, whichever
// is lower. UnloadActorTables drops just the three table counters, while ResetActorDefs calls it
// and also puts the records and reading state back to their defaults.
ActorDef ActorDefTable[kActorDefCount];
std::int32_t ActorDefCount = 0;

ChooseListEntry ChooseList[kChooseListCount];
std::int16_t ChooseListCount = 0;
char RunTargetNames[kRunTargetCount][kRunTargetNameSize];
std::int32_t RunTargetCount = 0;
MultiRunEntry MultiRunRec[kMultiRunCount];
std::int32_t MultiRunCount = 0;

std::int32_t CurrentActorDef = 0;
std::int32_t ActorFrameCount = 0;
float ScaleFactor = 1.0f;
char ScaleDigits[3];
FrameDirectoryState FrameDirectory;
std::int32_t TemplateNumber = 0;
char TemplateDigits[3];
std::uint8_t AdamPoints = 0;
std::uint16_t BgColour = 0;
std::uint8_t BgColourSet = 0;
std::uint16_t BgTintLevel = 0;
std::uint8_t RecipeThrowsEggs = 0;

char ModelFrameNames[kModelFrameCount][kModelFrameNameSize];
std::uint32_t ModelFrameSlots[kModelFrameCount];

std::int32_t FindActorDef(const char* name) {
  for (std::int32_t i = 0; i < ActorDefCount && i < kActorDefCount; ++i) {
    if (std::strcmp(ActorDefTable[i].name, name) == 0) return i;
  }
  return -1;
}

std::int32_t FindActorSequence(std::int32_t actor, const char* name) {
  // A -1 from FindActorDef may be passed straight in. It gives 0, as an unknown name does, so a
  // caller can't tell either from a sequence that starts at frame 0.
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
    // Case matters and just four characters count: "KC_P1" matches, "kc_p1" does not.
    if (std::strncmp(name, p, 4) == 0) return true;
  }
  return false;
}

void UnloadActorTables() {
  ChooseListCount = 0;
  RunTargetCount = 0;
  MultiRunCount = 0;
}

void ResetActorDefs() {
  for (auto& a : ActorDefTable) a = ActorDef{};
  ActorDefCount = 0;
  for (auto& c : ChooseList) c = ChooseListEntry{};
  for (auto& n : RunTargetNames) n[0] = 0;
  for (auto& m : MultiRunRec) m = MultiRunEntry{};
  UnloadActorTables();
  CurrentActorDef = 0;
  ActorFrameCount = 0;
  ScaleFactor = 1.0f;
  ScaleDigits[0] = 0;
  FrameDirectory = FrameDirectoryState{};
  TemplateNumber = 0;
  TemplateDigits[0] = 0;
  AdamPoints = 0;
  BgColour = 0;
  BgColourSet = 0;
  BgTintLevel = 0;
  RecipeThrowsEggs = 0;
  std::memset(ModelFrameNames, 0, sizeof ModelFrameNames);
  std::memset(ModelFrameSlots, 0, sizeof ModelFrameSlots);
}
