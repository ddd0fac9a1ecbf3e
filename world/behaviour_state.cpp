// The behaviour engine's own values and their one reset.
#include "world/behaviour_state.h"

#include "world/game_options.h"
#include "world/play_state.h"

// These globals hold the values the behaviours share between calls, and ResetBehaviourState puts
// them back by assigning them one by one. Most start at zero through static initialisation; the
// exceptions are the voice sets, SightTilt and ActiveLayerMask. Their first values therefore stand
// in two places that must agree, and a new variable needs a line in the reset too, or its value
// survives into the next load.
VoiceSet ShotSfx, BossShotSfx, FallSfx, StaySfx;
std::uint8_t DebugOverlay;
std::int32_t DebugLineCount;
std::int32_t Level1PropHits;
std::uint8_t CzopFallen, RocketLaunched, FewTargetsLeft;
std::int32_t LevelKillCounters[17];
std::uint8_t EggPoolReady, SpecialPoolReady, SnowRegistered, SmokeRegistered, InterfaceRegistered;
std::int32_t EggPoolStart, SpecialPoolStart;
std::int32_t SnowSprite, SnowFrame, SmokeSprite, SmokeFrame, InterfaceSprite;
std::int32_t SightSprite, SightMaskSprite, SightTilt = 90, SightLastMouseX, LaserSightPhase, FlameSightFrame;
std::uint8_t SightReady;
// Constant, so the reset leaves it out.
const std::int16_t SightTiltFrames[20] = {6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 0};
std::uint8_t EggDamageOn;
std::int32_t FrankPower;
float MoveStepX, MoveStepY;
std::int32_t EnergyGauge[5];
std::uint8_t ThirdGaugeShown;
std::uint64_t KillerTick, ChainTick;
std::int32_t ChainStep;
std::int32_t MustKillDeaths;
std::uint8_t BonusOver, ArcadeOver, ClassicOver, BossDead, IntroPlaying, BossThrowing;
std::uint32_t ActiveLayerMask = 8;
std::uint8_t QuakeActive;
std::int32_t QuakeTicks;
std::uint8_t PointsLocked, MultiplierActive;
std::int32_t StarTrailTurn;
std::uint8_t ChBusy[kChSlots], ChReserved[kChSlots], ChGift[kChSlots], ChBusy2[kChSlots];
std::int16_t WalkerCh[2], WalkerLastCh[2];

namespace {

// The array length is deduced from the argument, so a resized array is still cleared to its end; a
// plain pointer does not compile here.
template <typename T, std::size_t N>
void Clear(T (&a)[N]) {
  for (auto& v : a) v = T{};
}

}  // namespace

void ResetBehaviourState() {
  // VoiceSet{} has first = -1, the mark of an empty range; zeroing the sets instead would make
  // voice 0 look valid.
  ShotSfx = BossShotSfx = FallSfx = StaySfx = VoiceSet{};
  DebugOverlay = 0;
  DebugLineCount = 0;
  Level1PropHits = 0;
  CzopFallen = RocketLaunched = FewTargetsLeft = 0;
  Clear(LevelKillCounters);
  EggPoolReady = SpecialPoolReady = SnowRegistered = SmokeRegistered = InterfaceRegistered = 0;
  EggPoolStart = SpecialPoolStart = 0;
  SnowSprite = SnowFrame = SmokeSprite = SmokeFrame = InterfaceSprite = 0;
  SightSprite = SightMaskSprite = SightLastMouseX = LaserSightPhase = FlameSightFrame = 0;
  // Must match the initialiser above, as must ActiveLayerMask below.
  SightTilt = 90;
  SightReady = 0;
  EggDamageOn = 0;
  FrankPower = 0;
  MoveStepX = MoveStepY = 0.0f;
  Clear(EnergyGauge);
  ThirdGaugeShown = 0;
  KillerTick = ChainTick = 0;
  ChainStep = 0;
  MustKillDeaths = 0;
  BonusOver = ArcadeOver = ClassicOver = BossDead = IntroPlaying = BossThrowing = 0;
  ActiveLayerMask = 8;
  QuakeActive = 0;
  QuakeTicks = 0;
  PointsLocked = MultiplierActive = 0;
  StarTrailTurn = 0;
  Clear(ChBusy);
  Clear(ChReserved);
  Clear(ChGift);
  Clear(ChBusy2);
  Clear(WalkerCh);
  Clear(WalkerLastCh);
}

// One flag is enough, so a game that is neither single-player nor hosted here leaves the decisions
// to another machine.
bool IsAuthority() { return SinglePlayer || IsNetHost; }
