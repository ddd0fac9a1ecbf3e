// The records of a level's [LEVEL] section: objects, groups, layout grids, carry
// lists, pick-up lists and the level parameters with their defaults.
#pragma once
#include <cstdint>

#include "world/actor_def.h"  // the DISTANCE kinds, TemplateNumber

// --- Level objects ----------------------------------------------------------

constexpr int kLevelObjectDefCount = 1000;
constexpr int kObjectGroupCount = 20;
constexpr int kObjectGroupMembers = 20;
constexpr int kLayoutDefCount = 10;
constexpr int kLayoutCells = 15;
constexpr int kCarryMultiListCount = 10;
constexpr int kCarryMultiMembers = 20;

// Values of the fields that mean "not given".
constexpr std::int32_t kPowerFromActor = -1;
constexpr std::int32_t kDistanceAddFromActor = 102;
constexpr std::int16_t kNotGiven = 30001;     // FlyY, MaxN, SpeedUpA
constexpr std::int16_t kFlyYCurrent = 30002;  // FLYY = CURRENT
constexpr std::int32_t kGunLaser = 5;
constexpr std::int32_t kActionSynchroTo = 34;

// ACTION values.
enum ObjectAction : std::int32_t {
  kActionNothing = 0,
  kActionFly = 1,
  kActionFlyDown = 2,
  kActionInsertion = 3,
  kActionAvoid = 4,
  kActionFallDown = 5,
  kActionAngel = 6,
  kActionTurnBack = 7,
  kActionEscapeBack = 8,
  kActionStay = 9,
  kActionStayCycle = 10,
  kActionByShootOne = 11,
  kActionByShootByStep = 12,
  kActionByShootOneCycle = 13,
  kActionByShootCycle = 14,
  kActionByShootFewCycleDec = 15,
  kActionByShootSpeedupDec = 16,
  kActionBomb = 17,
  kActionHitLayer = 18,
  kActionSight = 19,
  kActionSightMask = 20,
  kActionSnow = 21,
  kActionEgg = 22,
  kActionExplode = 23,
  kActionSpeedMlt = 24,
  kActionBurned = 25,
  kActionBurnSmoke = 26,
  kActionWeapon = 27,
  kActionSpecial = 28,
  kActionByShootDecGravity = 29,
  kActionAimSign = 30,
  kActionInterface = 31,
  kActionShooted = 32,
  kActionBurned2 = 33,
};

// POSITION values.
enum ObjectPosition : std::int32_t {
  kPositionRnd = 0,
  kPositionMax = 1,
  kPositionMin = 2,
  kPositionActor = 3,
  kPositionNew = 4,
};

// One OBJECT entry. The initialisers are the defaults OBJECT gives; a field
// without one starts at zero in every level (never from an earlier level).
struct LevelObjectDef {
  char Name[64] = {};
  char ActorName[32] = {};
  char TakeName[32] = {};
  std::int32_t Action = 0;
  std::int32_t Power = kPowerFromActor;
  std::int32_t Speed = 1;
  std::int32_t PositionKind = 0;
  std::uint8_t Destroyable = 1;
  std::uint8_t SmoothEdge = 1;
  std::uint8_t Show = 1;
  std::uint8_t RecipesOnce = 1;
  std::uint8_t IsWater = 0;
  std::uint8_t HideAfterUse = 0;
  std::uint8_t KillerFlag = 0;
  std::int32_t Loops = 0;
  std::int32_t StartRepeatFrame = 0;
  std::int32_t Period = 0;
  std::int32_t JoinedStartCount = 0;
  std::int32_t JoinedStart2Count = 0;
  std::int32_t JoinedEndCount = 0;
  std::int32_t DistanceAdd = kDistanceAddFromActor;
  std::int32_t FlyLevel = -1;
  std::int32_t Energy = 0;
  std::int32_t Group = -1;
  std::uint8_t ScaleSet = 0;
  std::uint8_t NewPosSet = 0;
  std::uint8_t Flip = 0;
  std::uint8_t ShootsCount = 1;
  float Scale = 1.0f;
  float FdSens = 1.0f;
  std::int16_t DistanceKind = -1;
  std::int16_t DistanceLayer = 0;
  std::int16_t StartFrameFly = 0;
  std::int16_t Sort = 0;
  std::int16_t TakeIndex = -1;
  std::int16_t FlyY = kNotGiven;
  std::int16_t EnergyKind = 0;
  std::int32_t GunAllow = -1;
  std::int16_t NewPosX = 0;
  std::int16_t NewPosY = 0;
  std::int16_t Kill = 0;
  std::int16_t Cartridge = -1;
  std::int16_t MaxN = kNotGiven;
  std::int16_t SpeedUpA = kNotGiven;
  std::int16_t SpeedUpB = 0;
  std::int16_t Hen = -1;
  std::int32_t JoinedStartObject = -1;
  std::int32_t JoinedStart2Object = -1;
  std::int32_t JoinedEndObject = -1;
  std::int32_t RndDestroyable = 1;
  std::uint32_t Flags = 0;
  char JoinedStartName[32] = {};
  char JoinedStart2Name[32] = {};
  char JoinedEndName[32] = {};
  std::int32_t JoinedAnimaObject = -1;
  char JoinedAnimaName[32] = {};
  char SynchroName[16] = {};
  std::int32_t SynchroElement = -1;
  std::int32_t JoinedAnimaCount = 0;
  std::int32_t JoinedAnimaValue = 0;
  std::uint8_t Active = 1;
  std::uint8_t Carried = 0;
  std::uint8_t GivesPoints = 1;
  std::int32_t CarrierIndex = -1;
  char CarryName[64] = {};
  std::int32_t CarryMultiIndex = -1;
  std::uint8_t MustBeKill = 0;
  std::uint8_t IsPickup = 0;
  std::uint8_t ObjUp = 0;
  std::uint8_t BombGo = 0;
  std::uint8_t LayoutMaster = 0;
  std::uint8_t LayoutCopy = 0;
  std::int32_t LayoutIndex = 0;
  std::int32_t LayoutCell = 0;
  std::int16_t TakeOnlyIndex = -1;
  std::int16_t ChNr = -1;
  std::int16_t ChIdx = -1;
  std::int16_t Transparency = 0;  // 1 NOTRANSPARENT, 2 TRANSPARENT
  std::int16_t Angel = 256;
  float SetScale = 1.0f;  // the template scale at OBJECT
  float Density = 1.0f;   // ObjectDensity inside a template
};

struct ObjectGroup {
  std::int16_t MemberCount;
  std::int16_t RandomStart;  // written by PrepareLevelRound
  std::int16_t Members[kObjectGroupMembers];
};

struct LayoutDef {
  std::int32_t CellCount;
  float StepX, StepY;
  std::int32_t RefColumn, RefRow;
  std::int32_t CellColumn[kLayoutCells];
  std::int32_t CellRow[kLayoutCells];
  float CellOffsetX[kLayoutCells];  // (RefColumn - column) x StepX x template scale x 50
  float CellOffsetY[kLayoutCells];
  std::uint8_t CellDone[kLayoutCells];
  std::uint8_t RefDone;
  std::uint8_t GridDone;
  std::int32_t LastHitX, LastHitY;
  std::int32_t GridValue;
};

struct CarryMultiList {
  std::uint16_t Count;
  std::uint16_t Objects[kCarryMultiMembers];
};

extern LevelObjectDef LevelObjectDefs[kLevelObjectDefCount];
extern std::int32_t LevelObjectCount;
extern ObjectGroup ObjectGroups[kObjectGroupCount];
extern LayoutDef LayoutDefs[kLayoutDefCount];
extern std::int32_t LayoutCount;
extern CarryMultiList CarryMultiLists[kCarryMultiListCount];
extern std::int32_t CarryMultiCount;
extern std::int32_t KillerCount;  // KILLER lines of the level
// The objects read from the last INCLUDE member; -1 before any (the camera reads them).
extern std::int32_t IncludeFirstObject, IncludeLastObject;

// Template state: the name objects of a template get, its number as text and
// the density its number gives. TemplateNumber itself (world/actor_def.h) is
// shared with the actor templates.
constexpr int kTemplateNameSize = 64;
extern char TemplateName[kTemplateNameSize];
extern char TemplateNumberText[16];
extern float ObjectDensity;

// ObjectDensity = (50 - n) / 38 + 0.1, kept within 0.1 to 1.0.
void SetObjectDensity(std::int32_t number);

// --- Pick-up lists ----------------------------------------------------------

constexpr int kTakeEntryCount = 10;
constexpr int kTakeOnlyCount = 40;

struct TakeEntry {
  char Name[32];
  std::int32_t Remaining;
  std::int32_t Count;
};

struct TakeOnlyEntry {
  char Name[32];  // as written
  std::int16_t First;
  std::int16_t Spread;
  std::int16_t Second;
  std::uint8_t MustKillSeen;
};

// One entry more than a list holds: TakeListConsume answers the count for a name
// the list lacks, and that index must read as an empty entry.
extern TakeEntry TakeSet[kTakeEntryCount + 1];
extern TakeEntry TakeSetUp[kTakeEntryCount + 1];
extern std::int32_t TakeCount, TakeCountUp;
extern TakeEntry* CurrentTakeSet;       // TakeSet, or TakeSetUp after STAGEUP
extern std::int32_t* CurrentTakeCount;  // &TakeCount or &TakeCountUp
extern TakeOnlyEntry TakeOnlyList[kTakeOnlyCount];
extern std::int32_t TakeOnlyCount;

// The index of `name` in the current list, one claim taken from it; the current
// count when the list has no such name.
std::int32_t TakeListConsume(const char* name);

// --- Level parameters -------------------------------------------------------

extern std::int32_t (&LevelKwtMenu1)[2];
extern std::int32_t (&LevelKwtMenu2)[2];
extern float& LevelEggMinTime;
extern float& LevelEggMinTimeUp;
extern std::int16_t& LevelGravity;
extern std::int16_t& LevelFall;
extern std::int32_t& LevelBossEggSpeed;
extern std::int16_t (&LevelChickenOnCh)[2];
extern std::int16_t (&LevelSantaPoints)[3];
extern std::int16_t& LevelMaxChDist;
extern std::int32_t& LevelEggSpeed;
extern std::int32_t& LevelEggSpeedUp;
extern std::int32_t& LevelEggLimit;
extern std::int32_t& LevelEggLimitUp;
extern std::int32_t& LevelClock;
extern std::int32_t& LevelCart;
extern std::int16_t& LevelWaitStart;
extern std::int16_t& LevelWaitStartUp;
extern std::int16_t& LevelGoCh;
extern std::int16_t& LevelGoTime;
extern std::int16_t& LevelKillerStart;
extern std::int32_t& LevelKillerStart2;
extern std::int16_t (&LevelEggPoints)[3];
extern std::int16_t (&LevelEggPower)[3];
extern std::int16_t& LevelBonusTime;
extern std::int32_t (&LevelMamaPar)[5];
extern float& LevelAccuracy;
extern std::int16_t& KrgbUpValue;

// Before every level (UnloadLevel): every parameter back to its default, both
// pick-up lists and the take-only list empty with the normal list current, no
// layouts, no INCLUDE range.
void ResetLevelParameters();

// Everything of this module as at start-up, the object records too (tests).
void ResetLevelObjects();
