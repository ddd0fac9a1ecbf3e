// Loading a level: the fixed sequence from the unload of the previous level to
// the round's preparation, with the element and surface jobs handed to the
// frame callback.
#pragma once

#include "world/level/load_state.h"

namespace level {

void SetLevelLoadHooks(const LevelLoadHooks& hooks);
const LevelLoadHooks& GetLevelLoadHooks();

void MakeLevelFileNames(const char* name);
void LoadLevel(const char* name);
void UnloadLevel();

// The frame callback's share: run at the start of every frame drawn. Serves
// SpawnRequest (SpawnLevelObjects) and SurfaceRebuildRequest (RebuildLevelSurfaces).
void ServeLevelLoadRequests();
// The display's restore callback's share: every level surface again, once the
// elements exist.
void RestoreLevelSurfaces();

// Everything of the loaded level freed and every module's level state back to
// the start-up state (tests).
void RenewLevelLoad();

}  // namespace level
