// Frame lists of the [ACTORS] reader: FRAMES, MODELFRAMES and MARGEFRAMES into the actor being read.
#pragma once
#include "world/actors/def.h"
#include "world/level/script.h"

namespace actors {

void ReadFrames(ScriptReader& r, ActorDef& a);
void ReadModelFrames(ScriptReader& r, ActorDef& a);
void ReadMargeFrames(ScriptReader& r, ActorDef& a);

}  // namespace actors
