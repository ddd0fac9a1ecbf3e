// What the shared mixer asks of a backend (the real output or the fake).
#pragma once
#include <cstdint>

#include "os/sound.h"

namespace os::detail {
// Attach the output that pulls RenderAudio, and detach it.
AudioResult OpenAudioOutput(AudioDevice* device);
void CloseAudioOutput(AudioDevice* device);
// Frames one output callback takes (the write cursor's lead over the play cursor).
std::uint32_t AudioOutputFrames();
// The fake's scripted answer for the next buffer lock (unlock); the real backend
// always answers Ok.
AudioResult BackendLockResult();
AudioResult BackendUnlockResult();
// The device that is open now, or null.
AudioDevice* CurrentAudioDevice();
}  // namespace os::detail
