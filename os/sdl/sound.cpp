// The audio output through one SDL audio device whose callback runs the mixer.
#include <SDL2/SDL.h>

#include "os/common/sound_backend.h"
#include "os/sdl/sdl_window.h"
#include "os/sound.h"

namespace os::detail {
namespace {
constexpr std::uint32_t kCallbackFrames = 512;  // about 11.6 ms at 44,100 Hz
SDL_AudioDeviceID g_output = 0;

void Callback(void* userdata, Uint8* stream, int len) {
  RenderAudio(static_cast<AudioDevice*>(userdata), reinterpret_cast<std::int16_t*>(stream),
              static_cast<std::uint32_t>(len) / 4u);
}
}  // namespace

AudioResult OpenAudioOutput(AudioDevice* device) {
  if (g_output) return AudioResult::InvalidCall;
  sdl::NoSdlSignalHandlers();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return AudioResult::NoDevice;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(kAudioOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(kAudioOutputChannels);
  want.samples = kCallbackFrames;
  want.callback = Callback;
  want.userdata = device;
  // No changes allowed: SDL converts to whatever the hardware takes.
  g_output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_output) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return AudioResult::NoDevice;
  }
  SDL_PauseAudioDevice(g_output, 0);
  return AudioResult::Ok;
}

void CloseAudioOutput(AudioDevice*) {
  if (!g_output) return;
  SDL_CloseAudioDevice(g_output);  // waits for a running callback
  g_output = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint32_t AudioOutputFrames() { return kCallbackFrames; }
AudioResult BackendLockResult() { return AudioResult::Ok; }
AudioResult BackendUnlockResult() { return AudioResult::Ok; }

}  // namespace os::detail
