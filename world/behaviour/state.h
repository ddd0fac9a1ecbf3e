// The behaviour engine's own values: sound sets, pools and registrations, the cross-hair, CH slots, recipe tables and
// round flags.
#pragma once
#include <cstdint>

#include "world/play/mascot.h"

// A voice range of the level: first voice, -1 when empty, and the last.
struct VoiceSet {
  std::int32_t first = -1;
  std::int32_t last = 0;
};
constexpr int kEggPoolSize = 20;
constexpr int kSpecialPoolSize = 30;
extern const std::int16_t SightTiltFrames[20];
constexpr int kChSlots = 8;
// The module's named values: start-up state and reset in one definition.
struct BehaviourStateValues {
  VoiceSet ShotSfx{};
  VoiceSet BossShotSfx{};
  VoiceSet FallSfx{};
  VoiceSet StaySfx{};

  std::uint8_t DebugOverlay{};
  std::int32_t DebugLineCount{};

  // Level rules.
  std::int32_t Level1PropHits{};
  std::uint8_t CzopFallen{};
  std::uint8_t RocketLaunched{};
  std::uint8_t FewTargetsLeft{};
  std::int32_t LevelKillCounters[17]{};

  // Pools and registrations, cleared every round.
  std::uint8_t EggPoolReady{};
  std::uint8_t SpecialPoolReady{};
  std::uint8_t SnowRegistered{};
  std::uint8_t SmokeRegistered{};
  std::uint8_t InterfaceRegistered{};
  std::int32_t EggPoolStart{};
  std::int32_t SpecialPoolStart{};
  std::int32_t SnowSprite{};
  std::int32_t SnowFrame{};
  std::int32_t SmokeSprite{};
  std::int32_t SmokeFrame{};
  std::int32_t InterfaceSprite{};

  // The cross-hair.
  std::int32_t SightSprite{};
  std::int32_t SightMaskSprite{};
  std::int32_t SightTilt = 90;
  std::int32_t SightLastMouseX{};
  std::int32_t LaserSightPhase{};
  std::int32_t FlameSightFrame{};
  std::uint8_t SightReady{};

  // Eggs that stick cost this much; EggDamageOn is set by a new game.
  std::uint8_t EggDamageOn{};
  std::int32_t FrankPower = kFrankPowerDefault;  // the mascot starts at full power

  // The shootable step's shared motion and the boss gauges.
  float MoveStepX{};
  float MoveStepY{};
  std::int32_t EnergyGauge[5]{};
  std::uint8_t ThirdGaugeShown{};

  // Written by recipe commands.
  std::uint64_t KillerTick{};
  std::uint64_t ChainTick{};
  std::int32_t ChainStep{};
  std::int32_t MustKillDeaths{};
  std::uint8_t BonusOver{};
  std::uint8_t ArcadeOver{};
  std::uint8_t ClassicOver{};
  std::uint8_t BossDead{};
  std::uint8_t IntroPlaying{};
  std::uint8_t BossThrowing{};
  std::uint32_t ActiveLayerMask = 8;  // the phase bits of the level: FLAG 8, the bit of elements that always run
  std::uint8_t QuakeActive{};
  std::int32_t QuakeTicks{};
  std::uint8_t PointsLocked{};
  std::uint8_t MultiplierActive{};
  std::int32_t StarTrailTurn{};
  std::uint8_t ChBusy[kChSlots]{};
  std::uint8_t ChReserved[kChSlots]{};
  std::uint8_t ChGift[kChSlots]{};
  std::uint8_t ChBusy2[kChSlots]{};
  std::int16_t WalkerCh[2]{};
  std::int16_t WalkerLastCh[2]{};  // per walker (the actor's SANTA value): slot in use, last entered
};
extern BehaviourStateValues BehaviourValues;
// The values under their own names.
inline VoiceSet& ShotSfx = BehaviourValues.ShotSfx;
inline VoiceSet& BossShotSfx = BehaviourValues.BossShotSfx;
inline VoiceSet& FallSfx = BehaviourValues.FallSfx;
inline VoiceSet& StaySfx = BehaviourValues.StaySfx;
inline std::uint8_t& DebugOverlay = BehaviourValues.DebugOverlay;
inline std::int32_t& DebugLineCount = BehaviourValues.DebugLineCount;
inline std::int32_t& Level1PropHits = BehaviourValues.Level1PropHits;
inline std::uint8_t& CzopFallen = BehaviourValues.CzopFallen;
inline std::uint8_t& RocketLaunched = BehaviourValues.RocketLaunched;
inline std::uint8_t& FewTargetsLeft = BehaviourValues.FewTargetsLeft;
inline std::int32_t (&LevelKillCounters)[17] = BehaviourValues.LevelKillCounters;
inline std::uint8_t& EggPoolReady = BehaviourValues.EggPoolReady;
inline std::uint8_t& SpecialPoolReady = BehaviourValues.SpecialPoolReady;
inline std::uint8_t& SnowRegistered = BehaviourValues.SnowRegistered;
inline std::uint8_t& SmokeRegistered = BehaviourValues.SmokeRegistered;
inline std::uint8_t& InterfaceRegistered = BehaviourValues.InterfaceRegistered;
inline std::int32_t& EggPoolStart = BehaviourValues.EggPoolStart;
inline std::int32_t& SpecialPoolStart = BehaviourValues.SpecialPoolStart;
inline std::int32_t& SnowSprite = BehaviourValues.SnowSprite;
inline std::int32_t& SnowFrame = BehaviourValues.SnowFrame;
inline std::int32_t& SmokeSprite = BehaviourValues.SmokeSprite;
inline std::int32_t& SmokeFrame = BehaviourValues.SmokeFrame;
inline std::int32_t& InterfaceSprite = BehaviourValues.InterfaceSprite;
inline std::int32_t& SightSprite = BehaviourValues.SightSprite;
inline std::int32_t& SightMaskSprite = BehaviourValues.SightMaskSprite;
inline std::int32_t& SightTilt = BehaviourValues.SightTilt;
inline std::int32_t& SightLastMouseX = BehaviourValues.SightLastMouseX;
inline std::int32_t& LaserSightPhase = BehaviourValues.LaserSightPhase;
inline std::int32_t& FlameSightFrame = BehaviourValues.FlameSightFrame;
inline std::uint8_t& SightReady = BehaviourValues.SightReady;
inline std::uint8_t& EggDamageOn = BehaviourValues.EggDamageOn;
inline std::int32_t& FrankPower = BehaviourValues.FrankPower;
inline float& MoveStepX = BehaviourValues.MoveStepX;
inline float& MoveStepY = BehaviourValues.MoveStepY;
inline std::int32_t (&EnergyGauge)[5] = BehaviourValues.EnergyGauge;
inline std::uint8_t& ThirdGaugeShown = BehaviourValues.ThirdGaugeShown;
inline std::uint64_t& KillerTick = BehaviourValues.KillerTick;
inline std::uint64_t& ChainTick = BehaviourValues.ChainTick;
inline std::int32_t& ChainStep = BehaviourValues.ChainStep;
inline std::int32_t& MustKillDeaths = BehaviourValues.MustKillDeaths;
inline std::uint8_t& BonusOver = BehaviourValues.BonusOver;
inline std::uint8_t& ArcadeOver = BehaviourValues.ArcadeOver;
inline std::uint8_t& ClassicOver = BehaviourValues.ClassicOver;
inline std::uint8_t& BossDead = BehaviourValues.BossDead;
inline std::uint8_t& IntroPlaying = BehaviourValues.IntroPlaying;
inline std::uint8_t& BossThrowing = BehaviourValues.BossThrowing;
inline std::uint32_t& ActiveLayerMask = BehaviourValues.ActiveLayerMask;
inline std::uint8_t& QuakeActive = BehaviourValues.QuakeActive;
inline std::int32_t& QuakeTicks = BehaviourValues.QuakeTicks;
inline std::uint8_t& PointsLocked = BehaviourValues.PointsLocked;
inline std::uint8_t& MultiplierActive = BehaviourValues.MultiplierActive;
inline std::int32_t& StarTrailTurn = BehaviourValues.StarTrailTurn;
inline std::uint8_t (&ChBusy)[kChSlots] = BehaviourValues.ChBusy;
inline std::uint8_t (&ChReserved)[kChSlots] = BehaviourValues.ChReserved;
inline std::uint8_t (&ChGift)[kChSlots] = BehaviourValues.ChGift;
inline std::uint8_t (&ChBusy2)[kChSlots] = BehaviourValues.ChBusy2;
inline std::int16_t (&WalkerCh)[2] = BehaviourValues.WalkerCh;
inline std::int16_t (&WalkerLastCh)[2] = BehaviourValues.WalkerLastCh;

// Start-up and every load: back to the first values.
void ResetBehaviourState();
// The Authority decides: a single-player game or the host.
bool IsAuthority();
