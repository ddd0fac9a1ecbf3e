// The fake audio output: no thread, the mixer runs when a test renders; locks and
// unlocks answer what a test scripted.
#include <mutex>

#include "os/common/sound_backend.h"
#include "os/null/null_sound.h"

namespace os {
namespace {
constexpr std::uint32_t kFakeCallbackFrames = 512;

// A scripted run of failures: `count` answers of `result`, after `after` good ones.
struct ScriptedFault {
  AudioResult result = AudioResult::Ok;
  int count = 0;
  int after = 0;
};
struct FakeAudioState {
  bool missing = false;
  ScriptedFault lock, unlock;
};
// Locks come from the game's thread and the sound task alike.
std::mutex g_mutex;
FakeAudioState g;

AudioResult Take(ScriptedFault& f) {
  std::lock_guard lock(g_mutex);
  if (f.count <= 0) return AudioResult::Ok;
  if (f.after > 0) {
    --f.after;
    return AudioResult::Ok;
  }
  --f.count;
  return f.result;
}
}  // namespace

namespace detail {
AudioResult OpenAudioOutput(AudioDevice*) {
  std::lock_guard lock(g_mutex);
  return g.missing ? AudioResult::NoDevice : AudioResult::Ok;
}
void CloseAudioOutput(AudioDevice*) {}
std::uint32_t AudioOutputFrames() { return kFakeCallbackFrames; }
AudioResult BackendLockResult() { return Take(g.lock); }
AudioResult BackendUnlockResult() { return Take(g.unlock); }
}  // namespace detail

namespace null {
std::vector<std::int16_t> RenderSound(std::uint32_t frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2u);
  RenderAudio(detail::CurrentAudioDevice(), out.data(), frames);
  return out;
}
void SetAudioDeviceMissing(bool missing) {
  std::lock_guard lock(g_mutex);
  g.missing = missing;
}
void FailAudioLocks(AudioResult result, int count, int after) {
  std::lock_guard lock(g_mutex);
  g.lock = {result, count, after};
}
void FailAudioUnlocks(AudioResult result, int count) {
  std::lock_guard lock(g_mutex);
  g.unlock = {result, count, 0};
}
void RenewAudio() {
  std::lock_guard lock(g_mutex);
  g = FakeAudioState{};
}
}  // namespace null

}  // namespace os
