// The world's part of the start-up reset between tests, for the world's own
// programs (they link no shell or network) and as the tail of the whole game's.
#pragma once
#include "support/engine_reset.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/drawing/sparkle.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/level/section.h"
#include "world/level/surfaces.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/round_prep.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/spawn_pass.h"

// The loaded level freed first, then the tables it read; the timer must be stopped.
inline void RenewWorldState() {
  play::RenewTimerShared();
  level::RenewLevelLoad();
  level::RenewLevelResources();
  level::RenewLevelObjects();
  actors::RenewActorDefs();
  level::RenewComboDefs();
  scoring::RenewCombos();
  RenewSharedResources();
  level::RenewLayers();
  play::RenewRoundPrep();
  shooting::RenewShots();
  shooting::RenewWeapons();
  drawing::RenewCamera();
  drawing::RenewSnow();
  drawing::RenewStarTrails();
  level::RenewLevelRules();
  spawning::ResetSpawning();
  level::RenewLevelSection();
  behaviour::ResetBehaviourState();
  play::RenewPlayState();
  behaviour::RenewBehaviourHooks();
  level::ResetLevelSurfaces();
  play::RenewGameEvents();
  drawing::RenewSceneDraw();
  play::ResetGameOptions();
  play::RenewPlayHooks();
  scoring::RenewPoints();
  play::RenewMascot();
}

// The threads stop first, the engine reset ends it (the fake system last).
inline void RenewWorldForTests() {
  RenewTasks();
  RenewWorldState();
  RenewEngineForTests();
}
