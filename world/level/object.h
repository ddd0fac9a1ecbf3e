// The records of a level's [LEVEL] section: objects, groups, layout grids, carry
// lists, pick-up lists and the level parameters with their defaults.
#pragma once
#include <cstdint>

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

constexpr int kTemplateNameSize = 64;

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

// --- Level parameters -------------------------------------------------------

// The parameters with their defaults, restored before every level but CHICKEN_ON_CH, SANTA,
// MAXCHDIST and MAMAPAR, which start the program at theirs and keep the last level's value.
struct LevelParameterSet {
  std::int32_t KwtMenu1[2] = {75, 100};
  std::int32_t KwtMenu2[2] = {75, 100};
  float EggMinTime = 1.5f;
  float EggMinTimeUp = 1.5f;
  std::int16_t Gravity = 15;
  std::int16_t Fall = 6;
  std::int32_t BossEggSpeed = 30;
  std::int16_t ChickenOnCh[2] = {4, 5};
  std::int16_t SantaPoints[3] = {50, 50, -200};
  std::int16_t MaxChDist = 450;
  std::int32_t EggSpeed = 5;
  std::int32_t EggSpeedUp = 5;
  std::int32_t EggLimit = 20;
  std::int32_t EggLimitUp = 20;
  std::int32_t Clock = 20;
  std::int32_t Cart = 20;
  std::int16_t WaitStart = 30;
  std::int16_t WaitStartUp = 30;
  std::int16_t GoCh = 5;
  std::int16_t GoTime = 3;
  std::int16_t KillerStart = 5;
  std::int32_t KillerStart2 = 30;
  std::int16_t EggPoints[3] = {5, 10, 15};
  std::int16_t EggPower[3] = {5, 10, 15};
  std::int16_t BonusTime = 0;
  std::int32_t MamaPar[5] = {};
  float Accuracy = 1.2f;
  std::int16_t KrgbUp = 0;
};

// The module's named values: start-up state and reset in one definition. The
// take cursors point into the record itself, so it is rebuilt in place, never
// assigned.
struct LevelObjectValues {
  LevelObjectDef LevelObjectDefs[kLevelObjectDefCount]{};
  std::int32_t LevelObjectCount = 0;
  ObjectGroup ObjectGroups[kObjectGroupCount]{};
  LayoutDef LayoutDefs[kLayoutDefCount]{};
  std::int32_t LayoutCount = 0;
  CarryMultiList CarryMultiLists[kCarryMultiListCount]{};
  std::int32_t CarryMultiCount = 0;
  std::int32_t KillerCount = 0;  // KILLER lines of the level
  // The objects read from the last INCLUDE member; -1 before any (the camera reads them).
  std::int32_t IncludeFirstObject = -1, IncludeLastObject = -1;

  // Template state: the name objects of a template get, its number as text and
  // the density its number gives. TemplateNumber itself (world/actors/def.h) is
  // shared with the actor templates.
  char TemplateName[kTemplateNameSize]{};
  char TemplateNumberText[16]{};
  float ObjectDensity = 1.0f;

  // One entry more than a list holds: TakeListConsume answers the count for a name
  // the list lacks, and that index must read as an empty entry.
  TakeEntry TakeSet[kTakeEntryCount + 1]{};
  TakeEntry TakeSetUp[kTakeEntryCount + 1]{};
  std::int32_t TakeCount = 0, TakeCountUp = 0;
  TakeEntry* CurrentTakeSet = TakeSet;          // TakeSet, or TakeSetUp after STAGEUP
  std::int32_t* CurrentTakeCount = &TakeCount;  // &TakeCount or &TakeCountUp
  TakeOnlyEntry TakeOnlyList[kTakeOnlyCount]{};
  std::int32_t TakeOnlyCount = 0;

  LevelParameterSet Params{};

  LevelObjectValues& operator=(const LevelObjectValues&) = delete;
};
extern LevelObjectValues LevelObjects;

namespace level {

// ObjectDensity = (50 - n) / 38 + 0.1, kept within 0.1 to 1.0.
void SetObjectDensity(std::int32_t number);
// The index of `name` in the current list, one claim taken from it; the current
// count when the list has no such name.
std::int32_t TakeListConsume(const char* name);

// Before every level (UnloadLevel): every parameter back to its default, both
// pick-up lists and the take-only list empty with the normal list current, no
// layouts, no INCLUDE range.
void ResetLevelParameters();

// Everything of this module as at start-up, the object records too (tests).
void RenewLevelObjects();

}  // namespace level
