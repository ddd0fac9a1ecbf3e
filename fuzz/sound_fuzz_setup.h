// The sound engine on the fake device for the sound fuzz targets, started once.
#pragma once

#include "os/null/null_clock.h"
#include "platform/tasks.h"
#include "sound/sound_engine.h"

// The sound task stands paused, polling with real sleeps: the targets tick by hand.
inline bool StartSoundForFuzzing() {
  ResetSoundEngine();
  InitTasks();
  os::null::SetRealSleep(true);
  SetTasksActive(0);
  return InitSound(nullptr, 44100) == 0;
}
