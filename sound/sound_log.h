// The sound engine's lines for the Info Box log (written from the sound thread too).
#pragma once

void SoundInfoLog(const char* text);
