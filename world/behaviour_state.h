// The behaviour engine's own values: sound sets, pools and registrations, the cross-hair, CH slots, recipe tables and
// round flags.
#pragma once
#include <cstdint>

// A voice range of the level: first voice, -1 when empty, and the last.
struct VoiceSet {
  std::int32_t first = -1;
  std::int32_t last = 0;
};
extern VoiceSet ShotSfx, BossShotSfx, FallSfx, StaySfx;

extern std::uint8_t DebugOverlay;
extern std::int32_t DebugLineCount;

// Level rules.
extern std::int32_t Level1PropHits;
extern std::uint8_t CzopFallen;
extern std::uint8_t RocketLaunched;
extern std::uint8_t FewTargetsLeft;
extern std::int32_t LevelKillCounters[17];

// Pools and registrations, cleared every round.
constexpr int kEggPoolSize = 20;
constexpr int kSpecialPoolSize = 30;
extern std::uint8_t EggPoolReady, SpecialPoolReady, SnowRegistered, SmokeRegistered, InterfaceRegistered;
extern std::int32_t EggPoolStart, SpecialPoolStart;
extern std::int32_t SnowSprite, SnowFrame, SmokeSprite, SmokeFrame, InterfaceSprite;

// The cross-hair.
extern std::int32_t SightSprite, SightMaskSprite, SightTilt, SightLastMouseX, LaserSightPhase, FlameSightFrame;
extern std::uint8_t SightReady;
extern const std::int16_t SightTiltFrames[20];

// Eggs that stick cost this much; EggDamageOn is set by a new game.
extern std::uint8_t EggDamageOn;
extern std::int32_t FrankPower;

// The shootable step's shared motion and the boss gauges.
extern float MoveStepX, MoveStepY;
extern std::int32_t EnergyGauge[5];
extern std::uint8_t ThirdGaugeShown;

// Written by recipe commands.
extern std::uint64_t KillerTick, ChainTick;
extern std::int32_t ChainStep;
extern std::int32_t MustKillDeaths;
extern std::uint8_t BonusOver, ArcadeOver, ClassicOver, BossDead, IntroPlaying, BossThrowing;
extern std::uint32_t ActiveLayerMask;  // the phase bits of the level: FLAG 8, the bit of elements that always run
extern std::uint8_t QuakeActive;
extern std::int32_t QuakeTicks;
extern std::uint8_t PointsLocked, MultiplierActive;
extern std::int32_t StarTrailTurn;
constexpr int kChSlots = 8;
extern std::uint8_t ChBusy[kChSlots], ChReserved[kChSlots], ChGift[kChSlots], ChBusy2[kChSlots];
extern std::int16_t WalkerCh[2], WalkerLastCh[2];  // per walker (the actor's SANTA value): slot in use, last entered

// Start-up and every load: back to the first values.
void ResetBehaviourState();
// The Authority decides: a single-player game or the host.
bool IsAuthority();
