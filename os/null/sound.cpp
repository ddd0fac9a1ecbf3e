// The fake audio output: no thread, the mixer runs when a test renders.
#include <atomic>

#include "os/null/null_sound.h"

namespace os {
namespace {
std::atomic<bool> g_missing{false};
constexpr std::uint32_t kFakeCallbackFrames = 512;
}  // namespace

namespace detail {
AudioResult OpenAudioOutput(AudioDevice*) { return g_missing.load() ? AudioResult::kNoDevice : AudioResult::kOk; }
void CloseAudioOutput(AudioDevice*) {}
std::uint32_t AudioOutputFrames() { return kFakeCallbackFrames; }
}  // namespace detail

namespace null {
std::vector<std::int16_t> RenderSound(std::uint32_t frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2u);
  RenderAudio(detail::CurrentAudioDevice(), out.data(), frames);
  return out;
}
void SetAudioDeviceMissing(bool missing) { g_missing.store(missing); }
void FailAudioLocks(AudioResult result, int count, int after) { detail::InjectAudioLockFailure(result, count, after); }
void FailAudioUnlocks(AudioResult result, int count) { detail::InjectAudioUnlockFailure(result, count); }
void ResetAudio() {
  g_missing.store(false);
  detail::InjectAudioLockFailure(AudioResult::kOk, 0);
  detail::InjectAudioUnlockFailure(AudioResult::kOk, 0);
}
}  // namespace null

}  // namespace os
