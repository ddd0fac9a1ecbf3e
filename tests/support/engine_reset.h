// One call that puts the whole engine back to its start-up state between tests:
// the threads stop first, then sound, graphics and platform let go of what they
// hold, and the fake system is reset last.
#pragma once
#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/gdi_text.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/null/null_reset.h"
#include "platform/app_hooks.h"
#include "platform/crash.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "platform/tasks.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "sound/mp3_stream.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"

inline void RenewEngineForTests() {
  RenewTasks();
  ResetGameSound();
  RenewSoundSettings();
  ShutdownSound();
  RenewSoundEngine();
  RenewMp3Streams();
  RenewSpriteObjectState();
  RenewSurfacePool();
  RenewDisplayManager();
  RenewFramePacer();
  FreeGdiText();
  RenewPrintFont();
  RenewInput();
  RenewPaks();
  RenewFileLayer();
  RenewCrashReporter();
  RenewTrace();
  RenewAppHooks();
  os::null::RenewFakeSystem();
}
