// Game-side sound: music crossfades and ducking, pause and resume of the effects,
// screen placement, the alarm loop and the element loop sounds.
#include "sound/game_sound.h"

#include <cstdlib>
#include <cstring>

#include "sound/music.h"
#include "sound/sound_engine.h"

// Crossfades the music between channels 5 and 6, pauses and resumes the effects, and turns screen
// positions into volume and pan. A music request only writes wanted names into GameMusic;
// UpdateMusicFade5 and UpdateMusicFade6 carry it out step by step and have to be called
// repeatedly. The alarm and the element loops keep flags of their own. What is read of the game
// comes through g_hooks, which ResetGameSound sets back to the defaults, so SetGameSoundHooks has
// to follow it.
SoundSettingsValues SoundSettings;
GameMusicState GameMusic;
std::int32_t AlarmVoice = 0;

namespace {
constexpr std::uint16_t kMusicFlags = kSoundCtrlVolume | kSound16Bit | kSoundMuz | kSoundStereo;  // 0x1016
constexpr std::uint32_t kMusicRate = 44100;

std::int32_t DefaultScreenWidth() { return 640; }
std::uint64_t DefaultLogicTick() { return 0; }
const char* NoName() { return ""; }
constexpr GameSoundHooks kDefaultHooks{DefaultScreenWidth, DefaultLogicTick, NoName, NoName};
GameSoundHooks g_hooks = kDefaultHooks;

std::int32_t ScreenWidth() {
  std::int32_t w = g_hooks.screenWidth();
  return w > 0 ? w : 640;  // never a division by zero
}

// References into GameMusic, so one fade routine serves both channels and its writes land in their
// own fields.
struct MusicState {
  std::string& playing;
  std::string& wanted;
  std::int32_t& level;
  std::int32_t& fadeOut;
  std::int32_t& fadeIn;
  MusicDuck& duck;
};
MusicState State(int channel) {
  if (channel == 6)
    return {GameMusic.MusicPlaying6,     GameMusic.MusicWanted6,     GameMusic.MusicLevel6,
            GameMusic.MusicFadeOutStep6, GameMusic.MusicFadeInStep6, GameMusic.MusicDuck6};
  return {GameMusic.MusicPlaying5,     GameMusic.MusicWanted5,     GameMusic.MusicLevel5,
          GameMusic.MusicFadeOutStep5, GameMusic.MusicFadeInStep5, GameMusic.MusicDuck5};
}

// The caller's name may be a literal: the rewrite works on a copy.
std::string MuzName(const char* name) {
  std::string s = name ? name : "";
  // Only the first upper-case ".PCM" is rewritten: "A.PCM" becomes "A.MUZ". Null gives the empty
  // name, which the fades take as silence.
  std::size_t at = s.find(".PCM");
  if (at != std::string::npos) s.replace(at, 4, ".MUZ");
  return s;
}

// The step that takes the level below 1 also stops the channel and turns the wanted name into the
// playing one. From level 6 with step 4 the levels are 2, then 0; from level 0 one call is enough.
void FadeOut(int channel, MusicState& m) {
  m.level -= m.fadeOut;
  if (m.level < 1) {
    m.level = 0;
    StopSound(channel);
    m.playing = m.wanted;
  } else {
    (void)SetSoundVolume(channel, m.level);
  }
}

// Makes one fade step a call. A new name first goes through FadeOut; the next call finds it at
// level 0 and starts the file at the first fade-in step. With step 4 and MusicVolume 127 the level
// then runs 4, 8 and on to 124, then 127.
void UpdateMusicFade(int channel) {
  MusicState m = State(channel);
  if (m.playing != m.wanted) {
    FadeOut(channel, m);
  } else if (m.playing.empty()) {
    if (m.level > 0) FadeOut(channel, m);
  } else if (m.level == 0) {
    m.level += m.fadeIn;
    // The channel becomes current only as its tune starts; until then the outgoing channel counts
    // as current.
    GameMusic.CurrentMusicChannel = channel;
    (void)PlayMusicFile(channel, m.playing.c_str(), 0, 0, kMusicFlags, kMusicRate, m.level);
  } else if (m.duck.active) {
    // Tested before the rise to MusicVolume, so an active duck holds that rise back. The level
    // drops by 1 a call down to the duck level and climbs again by the fade-in step once the ticks
    // run out.
    if (--m.duck.ticks < 0) m.duck.active = 0;
    if (m.level > m.duck.level) --m.level;
    (void)SetSoundVolume(channel, m.level);
  } else if (m.level < SoundSettings.MusicVolume) {
    m.level += m.fadeIn;
    if (m.level > SoundSettings.MusicVolume) m.level = SoundSettings.MusicVolume;
    (void)SetSoundVolume(channel, m.level);
  }
}

int OtherMusicChannel() { return GameMusic.CurrentMusicChannel == 5 ? 6 : 5; }
}  // namespace

void SetGameSoundHooks(const GameSoundHooks& hooks) {
  const GameSoundHooks& d = kDefaultHooks;
  // A null hook gets its default, so the functions here can call the hooks untested.
  g_hooks.screenWidth = hooks.screenWidth ? hooks.screenWidth : d.screenWidth;
  g_hooks.logicTick = hooks.logicTick ? hooks.logicTick : d.logicTick;
  g_hooks.levelMusicName = hooks.levelMusicName ? hooks.levelMusicName : d.levelMusicName;
  g_hooks.levelAltMusicName = hooks.levelAltMusicName ? hooks.levelAltMusicName : d.levelAltMusicName;
}

void ResetGameSound() {
  // Assigned in place, which keeps the references PausedVoiceMarks and PausedChannelMarks good.
  GameMusic = GameMusicState{};
  g_hooks = kDefaultHooks;
}

void RenewSoundSettings() { SoundSettings = SoundSettingsValues{}; }

void UpdateMusicFade5() { UpdateMusicFade(5); }
void UpdateMusicFade6() { UpdateMusicFade(6); }

void RequestMusic(const char* name, int) {
  const std::string muz = MuzName(name);
  MusicState current = State(GameMusic.CurrentMusicChannel);
  if (current.playing == muz) return;
  // The current channel is asked for silence and the other for the tune, so one fades out while
  // the other fades in.
  current.wanted.clear();
  State(OtherMusicChannel()).wanted = muz;
}

void StopMusic() { State(GameMusic.CurrentMusicChannel).wanted.clear(); }

// Leaves the names, the levels and the current channel untouched, so the fades do not follow this
// tune.
void StartMusicNow(const char* name) {
  const std::string muz = MuzName(name);
  (void)PlayMusicFile(OtherMusicChannel(), muz.c_str(), 0, 0, kMusicFlags, kMusicRate, SoundSettings.SoundVolume);
}

void PlayLevelMusic(int) {
  switch (SoundSettings.MusicChoice) {
    case 0: RequestMusic(g_hooks.levelMusicName(), 0); break;
    case 1: RequestMusic(g_hooks.levelAltMusicName(), 0); break;
    default: StopMusic(); break;
  }
}

void DuckMusic(int level, int seconds) {
  MusicDuck& d = State(GameMusic.CurrentMusicChannel).duck;
  d.active = 1;
  d.ticks = seconds * 60;
  d.level = level;
}

void PauseAllSounds() {
  for (int v = 0; v < 200; ++v) {
    const int handle = v | kVoiceHandle;
    // The mark records what was running, so ResumeAllSounds toggles just those sounds. Music
    // channels 5 and 6 are not included.
    PausedVoiceMarks[v] = (GetSoundStatus(handle) & kSoundStarted) ? 1 : 0;
    if (PausedVoiceMarks[v]) ToggleSoundPause(handle);
  }
  for (int ch = 1; ch <= 3; ++ch) {
    PausedChannelMarks[ch] = (GetSoundStatus(ch) & kSoundStarted) ? 1 : 0;
    if (PausedChannelMarks[ch]) ToggleSoundPause(ch);
  }
}

// The marks stay set and the call is a toggle, so a second resume needs a new pause before it.
void ResumeAllSounds() {
  for (int v = 0; v < 200; ++v)
    if (PausedVoiceMarks[v]) ToggleSoundPause(v | kVoiceHandle);
  for (int ch = 1; ch <= 3; ++ch)
    if (PausedChannelMarks[ch]) ToggleSoundPause(ch);
}

int FindFreeStreamChannel() {
  for (int ch = 2; ch <= 3; ++ch)
    if (!(GetSoundStatus(ch) & kSoundStarted)) return ch;
  return 0;
}

int FindFreeStreamChannelDown() {
  for (int ch = 3; ch >= 2; --ch)
    if (!(GetSoundStatus(ch) & kSoundStarted)) return ch;
  return 0;
}

std::int32_t GetSoundVolume(int) { return SoundSettings.SoundVolume; }

std::int32_t PanFromScreenX(std::int32_t x) {
  // At width 640, x 320 gives 128, and x 640 gives 256, which is cut to 255. The 64-bit product
  // keeps a large x from overflowing.
  std::int64_t pan = static_cast<std::int64_t>(x) * 256 / ScreenWidth();
  return static_cast<std::int32_t>(pan < 0 ? 0 : (pan > 255 ? 255 : pan));
}

std::int32_t ScaleSoundVolume(std::int32_t percent) {
  // 50 percent at SoundVolume 80 gives 64, then 64 * 80 / 100 = 51.
  return ((percent * 128) / 100) * SoundSettings.SoundVolume / 100;
}

std::int32_t ScaleSoundVolume(std::int32_t percent, float factor) {
  if (factor > 1.0f) factor = 1.0f;
  // The negated test also turns a NaN into 0.
  if (!(factor > 0.0f)) factor = 0.0f;
  return static_cast<std::int32_t>(ScaleSoundVolume(percent) * factor);
}

void ComputePanVolume(std::int32_t volumePercent, std::int32_t x, std::int32_t widthPercent, std::int32_t* volume,
                      std::int32_t* pan) {
  const std::int32_t sw = ScreenWidth();
  // The audible span is at least 2.5 screens, centred on the screen, so sounds fade out beyond its
  // edges. At width 640 it is 1600: x 0 gives pan 480 * 256 / 1600 = 76 and, with both volumes at
  // 100, volume 77 * 100 / 128 = 60.
  const std::int64_t w = static_cast<std::int64_t>(sw) * (widthPercent > 250 ? widthPercent : 250) / 100;
  const std::int64_t p = (static_cast<std::int64_t>(x) + (w - sw) / 2) * 256 / w;
  std::int32_t outPan, outVolume;
  if (p < 0) {
    outPan = 0;
    outVolume = 0;
  } else if (p > 255) {
    outPan = 255;
    outVolume = 0;
  } else {
    outPan = static_cast<std::int32_t>(p);
    outVolume = ((128 - std::abs(outPan - 127)) * SoundSettings.SoundVolume / 128) * volumePercent / 100;
  }
  if (volume) *volume = outVolume;
  if (pan) *pan = outPan;
}

void StartAlarmLoop() {
  (void)PlayVoice(AlarmVoice, SoundSettings.SoundVolume, 127, 0);
  GameMusic.AlarmPlaying = 1;
}

void StopAlarmLoop() {
  // AlarmVoice must still be the voice that StartAlarmLoop played.
  StopSound(AlarmVoice | kVoiceHandle);
  GameMusic.AlarmPlaying = 0;
}

void UpdateElementLoopSound(ElementLoopSound& e) {
  ComputePanVolume(e.volumePercent, e.screenX, e.widthPercent, &GameMusic.LoopVolume, &GameMusic.LoopPan);
  if (GameMusic.LoopVolume < 1 || e.action == 0) {
    StopElementLoopSound(e);
    return;
  }
  std::int32_t f;
  if (e.action == 5 && e.dedKind == 4096) {
    // The pitch changes every 10 ticks: tick 25 takes entry 2, 10000 + 8000 = 18000.
    f = kFallPitch[(g_hooks.logicTick() / 10) % 10] + 8000;
  } else {
    const std::int32_t dx = e.screenX - e.lastSoundX;
    const std::int32_t half = ScreenWidth() / 2;
    const bool away = (dx > 0 && e.screenX > half) || (dx < 0 && e.screenX < half);
    // Moving away from the screen's middle lowers the pitch, moving towards it raises it: 3 pixels
    // since the last call give 21450 or 22650.
    f = away ? 22050 - 200 * std::abs(dx) : 22050 + 200 * std::abs(dx);
    e.lastSoundX = e.screenX;
  }
  if (e.actorName && e.actorName[0] == 'R') f += 20000;
  if (e.loopSoundOn) {
    const int handle = e.loopSoundId | kVoiceHandle;
    (void)SetSoundVolume(handle, GameMusic.LoopVolume);
    (void)SetSoundPan(handle, GameMusic.LoopPan);
    (void)SetSoundFrequency(handle, f);
  } else {
    e.loopSoundOn = 1;
    // The started voice is remembered, so later updates and the stop reach it even if permSound
    // changes.
    e.loopSoundId = e.permSound;
    (void)PlayVoice(e.loopSoundId, GameMusic.LoopVolume, GameMusic.LoopPan, 0);
  }
}

void StopElementLoopSound(ElementLoopSound& e) {
  if (e.loopSoundOn == 1) {
    e.loopSoundOn = 0;
    StopSound(e.loopSoundId | kVoiceHandle);
  }
}
