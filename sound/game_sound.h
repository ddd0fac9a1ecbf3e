// The game's own sound functions: music crossfades between channels 5 and 6,
// ducking, pausing every effect, stereo placement and the looping element sounds.
#pragma once
#include <cstdint>
#include <string>

// The player's settings. ResetGameSound leaves them alone (start-up calls it
// after the settings are read); RenewSoundSettings renews them.
struct SoundSettingsValues {
  // Music level 0..127, effects level in percent, and 0 level tune,
  // 1 alternative tune, 2 no music.
  std::int32_t MusicVolume = 127;
  std::int32_t SoundVolume = 100;
  std::int32_t MusicChoice = 0;
};
extern SoundSettingsValues SoundSettings;
void RenewSoundSettings();

struct MusicDuck {
  std::uint8_t active;
  std::int32_t ticks;
  std::int32_t level;
};
// What ResetGameSound clears, in one record: a fresh copy is the start-up state.
struct GameMusicState {
  std::string MusicPlaying5, MusicPlaying6;
  std::string MusicWanted5, MusicWanted6;
  std::int32_t MusicLevel5 = 0, MusicLevel6 = 0;
  std::int32_t MusicFadeOutStep5 = 4, MusicFadeInStep5 = 4, MusicFadeOutStep6 = 4, MusicFadeInStep6 = 4;
  MusicDuck MusicDuck5{}, MusicDuck6{};
  std::int32_t CurrentMusicChannel = 5;
  std::uint8_t PausedVoiceMarks[200] = {};
  std::uint8_t PausedChannelMarks[4] = {};  // channels 1..3
  std::uint8_t AlarmPlaying = 0;
  std::int32_t LoopVolume = 0;
  std::int32_t LoopPan = 0;
};
extern GameMusicState GameMusic;
// The pause marks under their own names, which the shell reads.
inline std::uint8_t (&PausedVoiceMarks)[200] = GameMusic.PausedVoiceMarks;
inline std::uint8_t (&PausedChannelMarks)[4] = GameMusic.PausedChannelMarks;

// The alarm's voice, chosen once by the game and kept across loads (the level
// resources' reset clears it).
extern std::int32_t AlarmVoice;

// What these functions read of the game; start-up points them at the game's
// values. Until then the screen is 640 pixels wide, the tick 0 and the names "".
struct GameSoundHooks {
  std::int32_t (*screenWidth)();
  std::uint64_t (*logicTick)();
  const char* (*levelMusicName)();
  const char* (*levelAltMusicName)();
};
void SetGameSoundHooks(const GameSoundHooks& hooks);

void UpdateMusicFade5();
void UpdateMusicFade6();
void RequestMusic(const char* name, int unused = 0);
void StopMusic();
void StartMusicNow(const char* name);
void PlayLevelMusic(int unused = 1);
void DuckMusic(int level, int seconds);
void PauseAllSounds();
void ResumeAllSounds();
int FindFreeStreamChannel();
int FindFreeStreamChannelDown();
std::int32_t GetSoundVolume(int depth = 0);
std::int32_t PanFromScreenX(std::int32_t x);
std::int32_t ScaleSoundVolume(std::int32_t percent);
std::int32_t ScaleSoundVolume(std::int32_t percent, float factor);
void ComputePanVolume(std::int32_t volumePercent, std::int32_t x, std::int32_t widthPercent, std::int32_t* volume,
                      std::int32_t* pan);
void StartAlarmLoop();
void StopAlarmLoop();

// The element and actor fields the loop sound reads, and the three it keeps;
// the world passes an element's own and copies the kept ones back.
struct ElementLoopSound {
  std::int32_t action;         // ACTION: 0 NOTHING, 5 falling
  std::int32_t screenX;        // its sprite's screen x
  std::int32_t permSound;      // the actor's first PERM sound (a voice)
  std::int32_t volumePercent;  // that sound's two parameters
  std::int32_t widthPercent;
  std::int32_t dedKind;  // the actor's first dying kind
  const char* actorName;
  std::uint8_t loopSoundOn;
  std::int32_t loopSoundId;
  std::int32_t lastSoundX;
};
constexpr std::int32_t kFallPitch[10] = {1000, 8000, 10000, 12000, 14000, 13000, 10000, 8000, 12000, 2000};
void UpdateElementLoopSound(ElementLoopSound& e);
void StopElementLoopSound(ElementLoopSound& e);

// Start-up: clears the names, levels and ducking, and the hooks (tests call it too).
void ResetGameSound();
