// Info Box lines of the sound engine.
#include "sound/sound_log.h"

#include <string>

#include "os/process.h"

void SoundInfoLog(const char* text) {
  std::string line = text ? text : "";
  line += '\n';
  os::DebugOutput(line.c_str());
}
