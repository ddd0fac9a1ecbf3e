// Game-side sound: crossfade timelines, ducking, pausing, placement and the
// element loop sound.
#include "sound/game_sound.h"
#include "sound/stream.h"

#include "sound_fixture.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

std::uint8_t NoRetry(std::int8_t, const char*) { return 0; }
// The hooks are plain function pointers and can capture nothing, so the time a test wants is
// passed through this global.
std::uint64_t g_tick = 0;
std::uint64_t FakeTick() { return g_tick; }
std::int32_t Width800() { return 800; }
// Names are given as .PCM and requested as .MUZ: the music calls replace the extension, which the
// tests below check.
const char* LevelTune() { return "tune_level.PCM"; }
const char* AltTune() { return "tune_alt.PCM"; }

class GameSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    SetIoErrorHook(NoRetry);
    // With no hooks the screen width falls back to 640, so a hook left by another test would
    // change the expected pans.
    SetGameSoundHooks({});
    SoundSettings.MusicVolume = 100;
    SoundSettings.SoundVolume = 100;
    // Two small music files of our own: silent frames are enough here.
    std::vector<std::uint8_t> frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
    content::Mp3FrameList f;
    for (int i = 0; i < 40; ++i) {
      // The offset is taken before the frame is appended, so frame i starts at 417 * i.
      f.offsets.push_back(static_cast<std::uint32_t>(f.data.size()));
      f.data.insert(f.data.end(), frame.begin(), frame.end());
    }
    // Kept without an extension, since tests ask for the same tune as .PCM or .MUZ. Only the .MUZ
    // exists on disk.
    tuneA_ = TempPath("tuneA");
    tuneB_ = TempPath("tuneB");
    ASSERT_TRUE(content::SaveBytes(tuneA_ + ".MUZ", content::BuildMuz(f, 0)));
    ASSERT_TRUE(content::SaveBytes(tuneB_ + ".MUZ", content::BuildMuz(f, 0)));
  }
  void TearDown() override {
    SetGameSoundHooks({});
    SoundTest::TearDown();
    // Removed last, so the hook is still in place while the base fixture shuts down.
    SetIoErrorHook(nullptr);
  }
  // One tick is one step of both channels. The counts in the tests rely on the two moving
  // together.
  static void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      UpdateMusicFade5();
      UpdateMusicFade6();
    }
  }
  // A bare number is a stream channel; voices need kVoiceHandle.
  static bool Plays(int channel) { return (GetSoundStatus(channel) & kSoundStarted) != 0; }
  std::string tuneA_, tuneB_;
};

TEST_F(GameSoundTest, CrossfadeTimeline) {
  RequestMusic((tuneA_ + ".PCM").c_str(), 0);
  EXPECT_EQ(GameMusic.MusicWanted6, tuneA_ + ".MUZ");
  EXPECT_EQ(GameMusic.MusicWanted5, "");
  Tick();  // channel 6 takes the name
  EXPECT_EQ(GameMusic.MusicPlaying6, tuneA_ + ".MUZ");
  EXPECT_FALSE(Plays(6));
  Tick();  // and starts at level 4
  EXPECT_TRUE(Plays(6));
  EXPECT_EQ(GameMusic.MusicLevel6, 4);
  EXPECT_EQ(GameMusic.CurrentMusicChannel, 6);
  // From level 4, 24 ticks reach 100. The other six show that it stays there.
  Tick(30);
  EXPECT_EQ(GameMusic.MusicLevel6, 100);  // 4 a tick, not above the music level
  // The same name again changes nothing.
  RequestMusic((tuneA_ + ".PCM").c_str(), 0);
  EXPECT_EQ(GameMusic.MusicWanted6, tuneA_ + ".MUZ");
  EXPECT_EQ(GameMusic.MusicWanted5, "");
  // A new one: 6 fades out while 5 fades in.
  RequestMusic((tuneB_ + ".MUZ").c_str(), 0);
  Tick(2);
  EXPECT_TRUE(Plays(5));
  EXPECT_TRUE(Plays(6));
  // Channel 5 needs two ticks, one to take the name and one to start, and channel 6 is already
  // falling by 4 in each: 100, 96, 92.
  EXPECT_EQ(GameMusic.MusicLevel6, 92);
  EXPECT_EQ(GameMusic.CurrentMusicChannel, 5);
  // 92 takes 23 ticks to reach 0. Then the channel is stopped and its name cleared, which frees it
  // for a later request.
  Tick(25);
  EXPECT_FALSE(Plays(6));
  EXPECT_EQ(GameMusic.MusicLevel6, 0);
  EXPECT_EQ(GameMusic.MusicPlaying6, "");
  EXPECT_TRUE(Plays(5));
  // Stopping fades the current channel out; nothing restarts.
  StopMusic();
  // Leaves the level at 4, so the channel is still heard. The 25th tick brings it to 0 and stops
  // it within that same tick.
  Tick(24);
  EXPECT_TRUE(Plays(5));
  Tick();
  EXPECT_FALSE(Plays(5));
  EXPECT_EQ(GameMusic.MusicPlaying5, "");
  Tick(10);
  EXPECT_FALSE(Plays(5));
  EXPECT_FALSE(Plays(6));
}

TEST_F(GameSoundTest, DuckingReturnsToTheMusicLevel) {
  RequestMusic((tuneA_ + ".MUZ").c_str(), 0);
  Tick(40);
  ASSERT_EQ(GameMusic.MusicLevel6, 100);
  // The second argument sets how long the duck lasts. 1 gives 60 ticks, too few to get from 100
  // down to 20, so it ends at 40.
  DuckMusic(20, 1);
  Tick(60);
  EXPECT_EQ(GameMusic.MusicLevel6, 40);  // one step a tick toward the duck level, for 60 ticks
  EXPECT_EQ(GameMusic.MusicDuck6.active, 1);
  Tick();
  EXPECT_EQ(GameMusic.MusicDuck6.active, 0);
  // The return is faster than the fall: at 4 a tick, 40 is back at 100 after 15 ticks.
  Tick(20);
  EXPECT_EQ(GameMusic.MusicLevel6, 100);
  DuckMusic(20, 3);
  // At one step a tick, 20 is reached after 80 ticks, and the longer duck is still holding it
  // after 100.
  Tick(100);
  EXPECT_EQ(GameMusic.MusicLevel6, 20);  // held at the duck level
}

TEST_F(GameSoundTest, LevelMusicByChoice) {
  SetGameSoundHooks({nullptr, nullptr, LevelTune, AltTune});
  SoundSettings.MusicChoice = 0;
  PlayLevelMusic(1);
  EXPECT_EQ(GameMusic.MusicWanted6, "tune_level.MUZ");
  SoundSettings.MusicChoice = 1;
  // No tick has run since the first choice, so the current channel has not changed and the new
  // name replaces the old one on channel 6.
  PlayLevelMusic(1);
  EXPECT_EQ(GameMusic.MusicWanted6, "tune_alt.MUZ");
  SoundSettings.MusicChoice = 2;
  PlayLevelMusic(1);
  EXPECT_EQ(GameMusic.MusicWanted5, "");
}

TEST_F(GameSoundTest, StartMusicNowPlaysAtOnceOnTheOtherChannel) {
  SoundSettings.SoundVolume = 90;
  StartMusicNow((tuneA_ + ".PCM").c_str());
  EXPECT_TRUE(Plays(6));
  // The tune starts without a tick and without being entered as the fading channel's own. The
  // ticks below show that the fade does not stop it for that.
  EXPECT_EQ(GameMusic.MusicPlaying6, "");
  Tick(5);
  EXPECT_TRUE(Plays(6));
}

TEST_F(GameSoundTest, PauseAllSoundsLeavesMusicAlone) {
  std::vector<std::int16_t> s(40000, 100);
  auto wav = content::BuildWav16(s, 1, 44100);
  for (int v : {3, 4}) ASSERT_EQ(LoadWavToVoice(v, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  (void)PlayVoice(3, 127, 128, 0);
  StartMusicNow((tuneA_ + ".MUZ").c_str());
  PauseAllSounds();
  EXPECT_EQ(PausedVoiceMarks[3], 1);
  // Only voices that were playing are marked, and only marked ones are resumed. Pausing is a
  // toggle, so an unmarked voice 4 would be started by the resume.
  EXPECT_EQ(PausedVoiceMarks[4], 0);
  EXPECT_EQ(GetSoundStatus(3 | kVoiceHandle), kSoundToggled);
  EXPECT_TRUE(Plays(6));
  ResumeAllSounds();
  EXPECT_EQ(GetSoundStatus(3 | kVoiceHandle), kSoundStarted);
  EXPECT_EQ(GetSoundStatus(4 | kVoiceHandle), 0);
}

TEST(Placement, PanAndVolume) {
  SetGameSoundHooks({});
  SoundSettings.SoundVolume = 100;
  struct PanCase {
    // Pan is x * 256 / 640 cut to a whole number and held within 0 to 255: 320 gives 128, and 639
    // gives 255.6, so 255.
    int x, pan;
  } pans[] = {{320, 128}, {-5, 0}, {700, 255}, {0, 0}, {639, 255}};
  for (const PanCase& c : pans) EXPECT_EQ(PanFromScreenX(c.x), c.pan) << c.x;
  struct Case {
    // The width is a percentage of the screen, centred on it: 300 makes 1920 pixels, from -640 to
    // 1280, so volume is 0 at -640 and beyond. At the centre it comes out one below the
    // percentage.
    int percent, x, width, volume, pan;
  } cases[] = {
      {100, 320, 300, 99, 128}, {100, -640, 300, 0, 0},  {100, -700, 300, 0, 0},
      {100, 1400, 300, 0, 255}, {50, 320, 100, 49, 128},  // the field is at least 250 % wide
  };
  for (const Case& c : cases) {
    // Values the function cannot be expected to return, so an output it fails to write shows up.
    std::int32_t v = -1, p = -1;
    ComputePanVolume(c.percent, c.x, c.width, &v, &p);
    EXPECT_EQ(v, c.volume) << c.x;
    EXPECT_EQ(p, c.pan) << c.x;
  }
  EXPECT_EQ(ScaleSoundVolume(50), 64);
  SoundSettings.SoundVolume = 50;
  EXPECT_EQ(ScaleSoundVolume(100), 64);
  EXPECT_EQ(GetSoundVolume(7), 50);
  SetGameSoundHooks({Width800, nullptr, nullptr, nullptr});
  EXPECT_EQ(PanFromScreenX(400), 128);
  SetGameSoundHooks({});
  // This test has no fixture to restore the globals, so it puts them back itself.
  SoundSettings.SoundVolume = 100;
}

TEST_F(GameSoundTest, ElementLoopSoundFrequency) {
  std::vector<std::int16_t> s(40000, 100);
  auto wav = content::BuildWav16(s, 1, 22050, content::WavLoop{0, 40000});
  ASSERT_EQ(LoadWavToVoice(12, wav.data(), static_cast<std::uint32_t>(wav.size()), kSoundCtrlFrequency), 0);
  SetGameSoundHooks({nullptr, FakeTick, nullptr, nullptr});
  struct Case {
    const char* what;
    int action, x, last, dedKind;
    const char* name;
    std::uint64_t tick;
    // Written as base rate plus shift. Moving toward the middle of the screen raises the rate and
    // moving away lowers it, by 600 for these steps of 3 pixels.
    int frequency;
  } cases[] = {
      {"right half, moving right", 1, 400, 397, 0, "BIRD", 0, 22050 - 600},
      {"left half, moving right", 1, 100, 97, 0, "BIRD", 0, 22050 + 600},
      {"left half, moving left", 1, 100, 103, 0, "BIRD", 0, 22050 - 600},
      {"a falling siren", 5, 300, 300, 4096, "BOMB", 35, 12000 + 8000},
      {"an R actor", 1, 400, 397, 0, "ROCKET", 0, 22050 - 600 + 20000},
  };
  for (const Case& c : cases) {
    ElementLoopSound e{c.action, c.x, 12, 100, 300, c.dedKind, c.name, 0, 0, c.last};
    g_tick = c.tick;
    UpdateElementLoopSound(e);  // starts the voice
    EXPECT_EQ(e.loopSoundOn, 1) << c.what;
    EXPECT_TRUE(GetSoundStatus(12 | kVoiceHandle) & kSoundStarted) << c.what;
    // Put back so that the second call, which sets the rate, sees the same movement as the first,
    // whatever that one stored.
    e.lastSoundX = c.last;
    UpdateElementLoopSound(e);
    EXPECT_EQ(SoundEngine.SoundVoices[12].frequency, c.frequency) << c.what;
    // All cases share voice 12, so each must leave it silent for the next to start it afresh.
    StopElementLoopSound(e);
    EXPECT_EQ(e.loopSoundOn, 0) << c.what;
    EXPECT_EQ(GetSoundStatus(12 | kVoiceHandle), 0) << c.what;
  }
  // Out of the field, or doing nothing: the loop stops.
  ElementLoopSound e{1, 300, 12, 100, 300, 0, "BIRD", 0, 0, 300};
  UpdateElementLoopSound(e);
  ASSERT_EQ(e.loopSoundOn, 1);
  e.screenX = -2000;
  UpdateElementLoopSound(e);
  EXPECT_EQ(e.loopSoundOn, 0);
  EXPECT_EQ(GetSoundStatus(12 | kVoiceHandle), 0);
  // Back in the field first, so that the stop below can only come from the action.
  e.screenX = 300;
  UpdateElementLoopSound(e);
  e.action = 0;
  UpdateElementLoopSound(e);
  EXPECT_EQ(e.loopSoundOn, 0);
}

TEST_F(GameSoundTest, AlarmLoop) {
  std::vector<std::int16_t> s(4000, 100);
  auto wav = content::BuildWav16(s, 1, 44100, content::WavLoop{0, 4000});
  ASSERT_EQ(LoadWavToVoice(30, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  AlarmVoice = 30;
  StartAlarmLoop();
  EXPECT_EQ(GameMusic.AlarmPlaying, 1);
  // Two and a half passes over the 4000 samples; without the loop the voice would have ended by
  // itself.
  Render(10000);  // loops past its end
  EXPECT_TRUE(GetSoundStatus(30 | kVoiceHandle) & kSoundStarted);
  StopAlarmLoop();
  EXPECT_EQ(GameMusic.AlarmPlaying, 0);
  EXPECT_EQ(GetSoundStatus(30 | kVoiceHandle), 0);
}

}  // namespace
