// The built demo set's sounds and tunes as the game loads them: what the game plays looping loops, what it plays
// once ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/null/null_sound.h"
#include "shell/demo_game_fixture.h"
#include "sound/game_sound.h"
#include "sound/muz_format.h"
#include "sound/sound_engine.h"
#include "sound/sound_fixture.h"
#include "support/demo_levels.h"
#include "world/actors/def.h"
#include "world/level/load.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

class DemoLoops : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    // The shared sounds load into the voices of a running engine.
    StartFakeSound();
    OpenDemoGame(level::ServeLevelLoadRequests, true);
  }
  void TearDown() override {
    StopAlarmLoop();
    DemoGameTest::TearDown();
    StopFakeSound();
  }
  static bool Loops(std::int32_t voice) {
    return voice > 0 && voice < kSoundVoiceCount && SoundEngine.SoundVoices[voice].buffer &&
           (SoundEngine.SoundVoices[voice].flags & kSoundLoop);
  }
};

TEST_F(DemoLoops, TheAlarmRingsOnThroughItsLoop) {
  ASSERT_GT(AlarmVoice, 0);
  EXPECT_TRUE(Loops(AlarmVoice)) << "BUDZIK2.WAV has no loop";
  SoundSettings.SoundVolume = 100;
  StartAlarmLoop();
  (void)os::null::RenderSound(44100 * 2);  // longer than one ring
  EXPECT_TRUE(GetSoundStatus(AlarmVoice | kVoiceHandle) & kSoundStarted) << "the alarm stopped after one ring";
}

TEST_F(DemoLoops, EveryElementLoopSoundLoops) {
  for (const auto& l : demo_levels::All()) {
    SCOPED_TRACE(l.stem);
    PlayState.CurrentLevel = l.number;
    try {
      level::LoadLevel(l.stem.c_str());
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    for (int a = 0; a < ActorDefs.ActorDefCount; ++a) {
      const ActorDef& d = ActorDefTable[a];
      for (int i = 0; i < d.sounds[kSoundListPerm].count; ++i)
        EXPECT_TRUE(Loops(d.sounds[kSoundListPerm].ids[i])) << d.name << "'s SOUND PERM entry " << i;
    }
    testlevel::ResetLoadedLevel();
  }
}

// The music files as the stream reader takes them: the high-score jingles play once over the ducked music, and
// every other tune plays on until the next is asked for.
TEST_F(DemoLoops, TheJinglesEndAndEveryOtherTuneLoops) {
  int tunes = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (e.path().extension() != ".MUZ") continue;
    ++tunes;
    std::ifstream in(e.path(), std::ios::binary);
    std::uint8_t raw[kMuzHeaderSize] = {};
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(raw), sizeof raw)) << name;
    const MuzHeader h = UnmaskMuzHeader(raw);
    const bool jingle = name == "HIENTRY.MUZ" || name == "HIFIRST.MUZ";
    if (jingle) {
      EXPECT_EQ(h.loopLength, 0u) << name << " loops";
    } else {
      EXPECT_GT(h.loopLength, 0u) << name << " ends";
    }
  }
  // The screens' seven, and three a level.
  EXPECT_EQ(tunes, 7 + 3 * static_cast<int>(demo_levels::All().size()));
}

}  // namespace

#endif
