// The world's part of the start-up reset between tests, for the world's own
// programs (they link no shell or network) and as the tail of the whole game's.
#pragma once
#include "support/engine_reset.h"
#include "world/actor_def.h"
#include "world/behaviour_hooks.h"
#include "world/behaviour_state.h"
#include "world/camera.h"
#include "world/combo_def.h"
#include "world/combos.h"
#include "world/game_event.h"
#include "world/game_options.h"
#include "world/layers.h"
#include "world/level_load.h"
#include "world/level_object.h"
#include "world/level_resources.h"
#include "world/level_rules.h"
#include "world/level_section.h"
#include "world/level_surfaces.h"
#include "world/mascot.h"
#include "world/play_hooks.h"
#include "world/play_state.h"
#include "world/points.h"
#include "world/round_prep.h"
#include "world/round_timer.h"
#include "world/scene_draw.h"
#include "world/shared_resources.h"
#include "world/shots.h"
#include "world/snow.h"
#include "world/sparkle.h"
#include "world/spawning.h"
#include "world/weapons.h"

// The loaded level freed first, then the tables it read; the timer must be stopped.
inline void ResetWorldState() {
  ResetTimerShared();
  ResetLevelLoad();
  ResetLevelResources();
  ResetLevelObjects();
  ResetActorDefs();
  ResetComboDefs();
  ResetCombos();
  ResetSharedResources();
  ResetLayers();
  ResetRoundPrep();
  ResetShots();
  ResetWeapons();
  ResetCamera();
  ResetSnow();
  ResetStarTrails();
  ResetLevelRules();
  ResetSpawning();
  ResetLevelSection();
  ResetBehaviourState();
  ResetPlayState();
  ResetBehaviourHooks();
  ResetLevelSurfaces();
  ResetGameEvents();
  ResetSceneDraw();
  ResetGameOptions();
  ResetPlayHooks();
  ResetPoints();
  ResetMascot();
}

// The threads stop first, the engine reset ends it (the fake system last).
inline void ResetWorldForTests() {
  ResetTasks();
  ResetWorldState();
  ResetEngineForTests();
}
