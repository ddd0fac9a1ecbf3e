// The fixture of the round-rule tests: levels written here with the content
// writers, loaded for real with the hooks as start-up installs them, and played
// by the driver's own ticks and frames.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/frame_driver.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "sound/sound_fixture.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_writers.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace round_rules {

inline content::Bytes Solid(int w, int h, std::uint16_t colour) {
  return content::WriteSpriteFile(3, content::EncodeRle16Image(w, h, std::vector<std::uint16_t>(w * h, colour)), {},
                                  0x10);
}

// What a level adds to the fixture's archive: layer lines in front of the sky
// and the members they or the actors name.
struct LevelExtras {
  std::string layers;
  std::vector<std::pair<std::string, content::Bytes>> members;
};

// A level archive of one sky layer, the given actors (frames F1.SPR and F2.SPR,
// 32 x 32) and objects.
inline void WriteLevel(const char* stem, const std::string& actors, const std::string& objects,
                       const std::string& more = "", const LevelExtras& extras = {}) {
  const std::string script = "[LAYERS]\n0 150 75\nSKY.TPC 16 16 0 TOP NO NO_COLLISION\n" + extras.layers +
                             "[ACTORS]\n" + actors + "END\n[LEVEL]\n" + objects + "END\n" + more + "EOF\n";
  content::PakWriter w;
  ASSERT_TRUE(w.Add(std::string(stem) + ".CFG", script)) << w.error();
  ASSERT_TRUE(
      w.Add("SKY.TPC", content::WriteTiledPicture(0, 16, 16, std::vector<std::uint16_t>(256, 0x07E0), 256, 256, {})));
  ASSERT_TRUE(w.Add("F1.SPR", Solid(32, 32, 0xF800)));
  ASSERT_TRUE(w.Add("F2.SPR", Solid(32, 32, 0x001F)));
  for (const auto& [name, bytes] : extras.members) ASSERT_TRUE(w.Add(name, bytes)) << w.error();
  ASSERT_TRUE(w.Write(std::string(stem) + ".pak")) << w.error();
}

class RoundRules : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenRound();
  }
  // The demo game opened for a round, past its start logo.
  void OpenRound() {
    OpenDemoGame(shell::RenderFrame, true);
    shell::LoadHudSprites();
    // Past the start logo, whose hand-over would load the HUD's pictures again.
    Shell.LogoDone = 1;
    Shell.LogoHandedOver = 1;
    InputLayer.MouseX = 320;
    InputLayer.MouseY = 240;
  }
  void TearDown() override {
    eachFrame = nullptr;
    DemoGameTest::TearDown();
  }

  // One timer step and one call of the driver with its frame, as the pacer runs them; then the
  // test's look at the round, when it set one.
  static inline void (*eachFrame)() = nullptr;
  static void Frame() {
    shell::TimerTick();
    shell::UpdateFrame();
    (void)PresentFrame(0);
    if (eachFrame) eachFrame();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // The cursor onto the middle of a flyer in view; false when none is.
  static bool AimAtFlyer() {
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
      const Element& e = ElementTable[i];
      if (e.Action != 1 || !e.Active || e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount) continue;
      const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
      if (!o || !o->visible) continue;
      const int x = o->screenX + o->preparedWidth / 2, y = o->screenY + o->preparedHeight / 2;
      if (x < 10 || x >= SpriteObjectSettings.ScreenWidth - 10 || y < 10 || y >= SpriteObjectSettings.ScreenHeight - 10)
        continue;
      InputLayer.MouseX = x;
      InputLayer.MouseY = y;
      return true;
    }
    return false;
  }
  // Frames until `done`, with `pressEvery` > 0 a press at a flyer every so many
  // frames of a round (and the empty clip reloaded); false when it never came.
  static bool PlayUntil(bool (*done)(), int maxFrames, int pressEvery = 0) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      PlayState.RawLeftButton = Input.RawRightButton = 0;
      if (pressEvery > 0 && Shell.GameState == kStateRound && ui::GetRoundsLeft(0) < 1 &&
          i % pressEvery == pressEvery / 2)
        Input.RawRightButton = 2;
      if (pressEvery > 0 && Shell.GameState == kStateRound && !PlayState.MenuOverlay && i % pressEvery == 0 &&
          AimAtFlyer())
        PlayState.RawLeftButton = 1;
      Frame();
    }
    return done();
  }

  // The level object a test watches.
  static inline std::int32_t watched = -1;

  // Level `level` loaded by the fade action that begins play.
  static void LoadAndPlay(std::int32_t level) {
    PlayState.CurrentLevel = level;
    shell::LevelFileName(level);
    ASSERT_TRUE(shell::RunLevelFadeAction(kFadeReloadLevelAndPlay));
    ASSERT_EQ(Shell.GameState, kStateRound);
  }

  // A press of the left button whose shot the hit test gives to element `slot`
  // (the aim itself is not what these tests are about).
  static inline std::int32_t target = -1;
  static std::int32_t HitTarget(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx,
                                std::int32_t* cy, float* strength, std::int32_t* side) {
    *cx = *cy = 0;
    *strength = 1.0f;
    *side = 0;
    return target;
  }
  static void ShootAt(std::int32_t slot) {
    ASSERT_GE(slot, 0);
    target = slot;
    ShotTestHooks hooks{};
    hooks.hitTestElements = HitTarget;
    shell::SetShotTestHooks(hooks);
    ASSERT_TRUE(PressUntilShot()) << "no shot";
    Frames(40);
    target = -1;
  }
  // An empty clip reloaded with the right button.
  static void ReloadIfEmpty() {
    for (int i = 0; i < 120 && ui::GetRoundsLeft(0) < 1; ++i) {
      Input.RawRightButton = i % 20 < 2 ? 2 : 0;
      Frame();
    }
    Input.RawRightButton = 0;
  }
  // The left button pressed two frames in every twelve until `done` or `maxFrames`.
  template <typename Done>
  static bool PressUntil(Done done, int maxFrames) {
    bool met = false;
    for (int i = 0; i < maxFrames && !(met = done()); ++i) {
      PlayState.RawLeftButton = i % 12 < 2 ? 1 : 0;
      Frame();
    }
    PlayState.RawLeftButton = 0;
    return met || done();
  }
  // Presses where the aim is until a shot goes off: one the pistol is not ready
  // for is pressed again.
  static bool PressUntilShot() {
    const std::int32_t before = Shot.Round.ShotCount;
    return PressUntil([before] { return Shot.Round.ShotCount > before; }, 120);
  }
  // Presses at element `slot` (the hit test gives it the shot) until `done`.
  static bool ShootUntil(std::int32_t slot, bool (*done)(), int maxFrames) {
    target = slot;
    ShotTestHooks hooks{};
    hooks.hitTestElements = HitTarget;
    shell::SetShotTestHooks(hooks);
    const bool met = PressUntil(done, maxFrames);
    target = -1;
    return met;
  }
};

// The same with a sound device: the fake one, rendered by hand.
class SoundingRoundRules : public RoundRules {
 protected:
  // The sound engine on the fake device first, so that the loads fill its voices.
  void SetUp() override {
    IoTest::SetUp();
    StartFakeSound();
    OpenRound();
    SoundSettings.SoundVolume = 100;
  }
  void TearDown() override {
    RoundRules::TearDown();
    StopFakeSound();
  }
  static bool Playing(std::int32_t voice) {
    return voice > 0 && (GetSoundStatus(voice | kVoiceHandle) & kSoundStarted);
  }
};

// The loader's pump as start-up installs it, on the scripted clock: each pump
// waits for the pacer's step and runs the driver's update call, whose count
// makes the status checks of a network wait due.
class PacedRoundRules : public RoundRules {
 protected:
  static constexpr std::uint64_t kSecond = 1'000'000'000ull;
  void SetUp() override {
    RoundRules::SetUp();
    os::null::SetFakeTimeNs(100 * kSecond);
    TaskLayer.TscPerSecond = kSecond;
    os::null::SetFrameCaptureLimit(0);
    os::null::SetBlankPollAdvancesClock(true);
    SetIoProgressHook(shell::LoaderProgressCallback);
    FramePacer.TickCallback = shell::UpdateFrame;
    DisplayManager.FrameCallback = shell::RenderFrame;
    DisplayManager.AppActiveHook = shell::IsAppActive;
    Input.AppActive = 1;
  }
  void TearDown() override {
    FramePacer.TickCallback = nullptr;
    DisplayManager.AppActiveHook = nullptr;
    os::null::SetBlankPollAdvancesClock(false);
    RoundRules::TearDown();
    TaskLayer.TscPerSecond = 0;
  }
};

}  // namespace round_rules

#endif
