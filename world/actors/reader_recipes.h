// Recipes of the [ACTORS] reader: one recipe, header and body, into the actor being read.
#pragma once
#include "world/actors/def.h"
#include "world/level/script.h"

namespace actors {

void ReadRecipe(ScriptReader& r, ActorDef& a);

}  // namespace actors
