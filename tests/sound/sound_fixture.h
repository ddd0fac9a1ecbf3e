// Shared set-up of the sound tests: the engine on the fake device, rendered by hand.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "os/null/null_clock.h"
#include "os/null/null_message_box.h"
#include "os/null/null_sound.h"
#include "platform/file_io.h"
#include "platform/tasks.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"

// The engine started on the fake device, rendered by hand, and stopped again.
inline void StartFakeSound() {
  os::null::RenewAudio();
  RenewSoundEngine();
  ResetGameSound();
  // The sound task runs, paused: the tests call the tick by hand. Its thread
  // polls with real sleeps rather than spinning on the fake clock.
  if (!TaskLayer.TasksReady.load()) {
    os::null::SetRealSleep(false);
    ASSERT_EQ(InitTasks(), 0);
  }
  os::null::SetRealSleep(true);
  SetTasksActive(0);
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
}
inline void StopFakeSound() {
  ShutdownSound();
  os::null::SetRealSleep(false);
  os::null::RenewAudio();
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::null::RenewMessageBoxes();
    RenewFileLayer();
    StartFakeSound();
  }
  void TearDown() override {
    StopFakeSound();
    CloseAllFiles();
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
  }
  // Renders frames of the mixer (interleaved stereo).
  static std::vector<std::int16_t> Render(std::uint32_t frames) { return os::null::RenderSound(frames); }
  // Renders in steps of one tick's worth (50 ms) and runs the tick after each.
  static void PlayTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Render(2205);
      SoundTick();
    }
  }
  // ctest runs tests as parallel processes: each keeps its own files.
  static std::filesystem::path TempDir() {
    const char* base = std::getenv("TRX_TEST_TMP");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path();
    return dir / ("sound_" + std::to_string(::getpid()));
  }
  static std::string TempPath(const std::string& name) {
    std::filesystem::create_directories(TempDir());
    return (TempDir() / name).string();
  }
};
