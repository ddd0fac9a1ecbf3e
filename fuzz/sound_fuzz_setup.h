// The sound engine on the fake device for the sound fuzz targets, started once.
#pragma once

#include "os/null/null_clock.h"
#include "platform/tasks.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"

// The targets tick by hand: the sound task's thread, which would only poll, is
// stopped once the engine has started it.
inline bool StartSoundForFuzzing() {
  RenewSoundEngine();
  const bool tasks = InitTasks() == 0;
  os::null::SetRealSleep(true);
  SetTasksActive(0);
  const bool ready = tasks && InitSound(nullptr, 44100) == 0;
  StopAllTasks();
  return ready;
}
