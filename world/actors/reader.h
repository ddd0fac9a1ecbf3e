// The [ACTORS] reader.
#pragma once
#include "world/actors/def.h"
#include "world/actors/reader_shared.h"
#include "world/level/script.h"

namespace actors {

// Reads "[ACTORS]" of the script member; sets ActorDefCount to 0 first.
void LoadActorsSection(int script);

}  // namespace actors
