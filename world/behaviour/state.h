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
// The slots of LevelKillCounters. Level 1: the kills of its five targets in the order of RoundPrep.LevelOneProps
// (PALKA1..3, WINO, FLOWER) and its standing prop's fall; level 2: the kills of the first nine of
// RoundPrep.LevelTwoProps (BANKA1..7, SZPIC, HUSTAWKA_CH), its EXTRA mark and the RUN on CIEZ.
constexpr int kKillLevelOneFirst = 0;
constexpr int kKillLevelOneCount = 5;
constexpr int kKillLevelOneProp = 5;
constexpr int kKillLevelTwoFirst = 6;
constexpr int kKillLevelTwoCount = 9;
constexpr int kKillLevelTwoSwing = 14;  // HUSTAWKA_CH, the last of the nine
constexpr int kKillLevelTwoExtra = 15;
constexpr int kKillLevelTwoCiez = 16;
constexpr int kLevelKillCounterCount = 17;
// The recipe commands' flags that a round starts without (round preparation
// clears them; the rest of the record goes with the level).
struct BehaviourRound {
  std::int32_t ChainStep{};
  std::uint8_t QuakeActive{};
  std::uint8_t PointsLocked{};
  std::uint8_t MultiplierActive{};
};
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
  std::int32_t LevelKillCounters[kLevelKillCounterCount]{};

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
  std::int32_t MustKillDeaths{};
  std::uint8_t BonusOver{};
  std::uint8_t ArcadeOver{};
  std::uint8_t ClassicOver{};
  std::uint8_t BossDead{};
  std::uint8_t IntroPlaying{};
  std::uint8_t BossThrowing{};
  std::uint32_t ActiveLayerMask = 8;  // the phase bits of the level: FLAG 8, the bit of elements that always run
  std::int32_t QuakeTicks{};
  std::int32_t StarTrailTurn{};
  BehaviourRound Round{};
  std::uint8_t ChBusy[kChSlots]{};
  std::uint8_t ChReserved[kChSlots]{};
  std::uint8_t ChGift[kChSlots]{};
  std::uint8_t ChBusy2[kChSlots]{};
  std::int16_t WalkerCh[2]{};
  std::int16_t WalkerLastCh[2]{};  // per walker (the actor's SANTA value): slot in use, last entered
};
extern BehaviourStateValues BehaviourValues;
// The tables that the shell and the network read, under their own names.
inline std::int16_t (&WalkerLastCh)[2] = BehaviourValues.WalkerLastCh;

namespace behaviour {

// Start-up and every load: back to the first values.
void ResetBehaviourState();
// The Authority decides: a single-player game or the host.
bool IsAuthority();

}  // namespace behaviour
