// The start of every test that plays a demo level: the demo set copied into the
// test's folder, a headless display whose frames a given callback serves, the
// game's hooks and shared resources; and everything back at its end.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "os/rand.h"
#include "platform/pak.h"
#include "shell/firing.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "sound/game_sound.h"
#include "support/io_fixture.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/display_fixture.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace demo_game {

struct Fatal {
  std::string text;
};
inline void ThrowFatal(const char* text, const char*, int) { throw Fatal{text ? text : ""}; }

// The element a scripted shot hits: the first flyer of the level (the demo's
// flyers carry their points as their actor's POWER, paid by the killing shot).
inline std::int32_t FirstFlyer() {
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
    const Element& e = ElementTable[i];
    if (e.Action == 1 && e.ActorDefIndex >= 0 && ActorDefTable[e.ActorDefIndex].flyCount > 0) return i;
  }
  return -1;
}
inline std::int32_t HitFirstFlyer(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx,
                                  std::int32_t* cy, float* strength, std::int32_t* side) {
  *cx = *cy = 0;
  *strength = 1.0f;
  *side = 0;
  return FirstFlyer();
}

class DemoGameTest : public testio::IoTest {
 protected:
  // The demo set's archives (with `allFiles` its music and pictures too), then
  // the game opened with `frame` as the display's frame callback.
  void OpenDemoGame(void (*frame)(), bool allFiles) {
    for (const auto& e : std::filesystem::directory_iterator(TRX_DEMO_DIR)) {
      const auto ext = e.path().extension();
      if (e.is_regular_file() && (allFiles || ext == ".pak" || ext == ".PAK"))
        std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    }
    level::SetFatalErrorHook(ThrowFatal);
    window_ = testlevel::OpenLoadDisplay(frame);
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("global.pak", kPakStreamFlags);
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.GlobalPak, 0);
    shell::InstallGameHooks();
    WorldOptions.SinglePlayer = 1;
    PlayState.GameMode = kGameModeScoreChase;
    SoundSettings.MusicVolume = 0;
    SpriteObjectSettings.ScreenWidth = 640;
    SpriteObjectSettings.ScreenHeight = 480;
    LoadSharedResources();
    ui::ResetWeaponBoard(640, 480, shell::OnWeaponSelected);
  }
  void TearDown() override {
    shell::SetShotTestHooks(ShotTestHooks{});
    shell::RenewShotState();
    shell::ResetRoundState();
    shell::RenewShellState();
    testlevel::ResetLoadedLevel();
    behaviour::RenewBehaviourHooks();
    scoring::RenewPoints();
    ui::RenewWeaponBoardState();
    RenewSharedResources();
    shell::RenewCampaignState();
    play::RenewTimerShared();
    testlevel::CloseLoadDisplay(window_);
    level::SetFatalErrorHook(nullptr);
    IoTest::TearDown();
  }
  os::Window* window_ = nullptr;
};

// The records of the loaded level named `name`.
inline int RecordsNamed(const char* name) {
  int n = 0;
  for (int i = 0; i < LevelObjects.LevelObjectCount; ++i)
    if (LevelObjects.LevelObjectDefs[i].Name == std::string(name)) ++n;
  return n;
}

// The first record of the loaded level named `name`, or null.
inline const LevelObjectDef* FirstRecordNamed(const char* name) {
  for (int i = 0; i < LevelObjects.LevelObjectCount; ++i)
    if (LevelObjects.LevelObjectDefs[i].Name == std::string(name)) return &LevelObjects.LevelObjectDefs[i];
  return nullptr;
}

// A demo level's script loaded as the game loads it, in a game of one or over the network, without a round.
class DemoScriptTest : public DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
  void TearDown() override {
    WorldOptions = GameOptionValues{};
    DemoGameTest::TearDown();
  }
  static void Load(std::int32_t number, const char* stem, bool single) {
    PlayState.CurrentLevel = number;
    WorldOptions.SinglePlayer = single ? 1 : 0;
    level::LoadLevel(stem);
  }
  // What `measure` finds after loads from a dozen random seeds, in a game of one and over the network: the
  // choices a script draws as it loads.
  static void LoadOverSeeds(std::int32_t number, const char* stem, const std::function<int()>& measure,
                            std::set<int>& single, std::set<int>& network) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
      for (const bool one : {true, false}) {
        os::SeedRand(seed);
        try {
          Load(number, stem, one);
        } catch (const Fatal& f) { FAIL() << f.text; }
        (one ? single : network).insert(measure());
        testlevel::ResetLoadedLevel();
      }
  }
};

}  // namespace demo_game

#endif
