// Test controls of the fake audio output: nothing plays until a test renders
// frames by hand; the device can be made missing and buffer locks made to fail.
#pragma once
#include <cstdint>
#include <vector>

#include "os/sound.h"

namespace os::null {

// Renders the open device (silence without one): interleaved stereo frames.
std::vector<std::int16_t> RenderSound(std::uint32_t frames);
// While set, opening a device with an output fails with NoDevice.
void SetAudioDeviceMissing(bool missing);
// The next `count` locks (unlocks) of any buffer answer `result`; locks only
// after `after` more have succeeded.
void FailAudioLocks(AudioResult result, int count, int after = 0);
void FailAudioUnlocks(AudioResult result, int count);
// Clears the missing flag and the scripted failures.
void RenewAudio();

}  // namespace os::null
