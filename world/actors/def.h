// Actor definitions of a level: the ActorDef record with its recipes and the
// command tables. The command codes are in recipe_commands.h, the reader's
// content errors in reader.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/frame_anim.h"

constexpr int kActorDefCount = 450;  // room; at most kActorDefUsable are used
constexpr int kActorDefUsable = 449;
constexpr std::size_t kActorNameSize = 32;
constexpr int kFlyStepCount = 100;
constexpr int kTurnRecipeCount = 2;
constexpr int kInsRecipeSlots = 150;  // 149 usable: the 150th is fatal
constexpr int kInsRecipeUsable = 149;
constexpr int kAvoRecipeCount = 3;
constexpr int kDedRecipeCount = 16;
constexpr int kActorSoundLists = 5;
constexpr int kActorSoundEntries = 5;
constexpr int kSequenceCount = 30;
constexpr std::size_t kSequenceNameSize = 16;
constexpr int kRecipeScratchSteps = 250;
constexpr int kModelFrameCount = 300;
constexpr std::size_t kModelFrameNameSize = 64;

// The sound lists of an actor, in record order (AVO fills the FLY list).
constexpr int kSoundListFly = 0;
constexpr int kSoundListHit = 1;
constexpr int kSoundListDed = 2;
constexpr int kSoundListSht = 3;
constexpr int kSoundListPerm = 4;

// FLY header modes.
constexpr std::int16_t kFlyNormal = 0;
constexpr std::int16_t kFlyUpDown = 1;
constexpr std::int16_t kFlyFront = 2;  // also BACK, with flyBack
constexpr std::int16_t kFlyFall = 3;
constexpr std::int16_t kFlyDown = 4;

// INS header bits of insFlags.
constexpr std::uint16_t kInsNormal = 0x001;
constexpr std::uint16_t kInsUpDown = 0x002;
constexpr std::uint16_t kInsThrEgg = 0x004;
constexpr std::uint16_t kInsFallDown = 0x008;
constexpr std::uint16_t kInsFallDownRnd = 0x010;
constexpr std::uint16_t kInsCycle = 0x020;
constexpr std::uint16_t kInsAngel = 0x040;
constexpr std::uint16_t kInsUnfeather = 0x080;
constexpr std::uint16_t kInsFallDownUp = 0x100;

// DED kinds of dedKind (PickTypeAnimation masks test these bits).
constexpr std::int16_t kDedNormal = 1;
constexpr std::int16_t kDedAngel = 2;
constexpr std::int16_t kDedUnfeather = 4;
constexpr std::int16_t kDedStay = 8;
constexpr std::int16_t kDedConst = 16;
constexpr std::int16_t kDedGlass = 32;
constexpr std::int16_t kDedGlider = 64;
constexpr std::int16_t kDedShaken = 128;
constexpr std::int16_t kDedConst0 = 256;
constexpr std::int16_t kDedUnfeather0 = 512;
constexpr std::int16_t kDedShaken0 = 1024;
constexpr std::int16_t kDedNormal0 = 2048;
constexpr std::int16_t kDedPlane = 4096;

// AVO kinds of avoKind (PickTypeAnimation masks test these bits).
constexpr std::int16_t kAvoPlain = 1;
constexpr std::int16_t kAvoUnfeather = 2;

// dedFallKind values.
constexpr std::int16_t kDedFallConst = 1;
constexpr std::int16_t kDedFallGravity = 2;
constexpr std::int16_t kDedFallPlane = 3;

// distance values above 100.
constexpr std::int16_t kDistanceLayer1 = 101;
constexpr std::int16_t kDistanceLayer2 = 102;
constexpr std::int16_t kDistanceLayer3 = 103;  // the main layer
constexpr std::int16_t kDistanceLayer4 = 104;
constexpr std::int16_t kDistanceNamedLayer = 105;

struct ActorSoundList {
  std::int16_t ids[kActorSoundEntries];  // sound ids; 999 the bomb
  std::int16_t count;
};
struct ActorSoundParams {
  std::int16_t param1[kActorSoundEntries];  // volume percent
  std::int16_t param2[kActorSoundEntries];  // width percent
};
struct ShootJump {
  std::int16_t first;   // 32000 when absent
  std::int16_t second;  // SHOOT_JMP_SYNC targets as t + 1000 or t - 1000
};

// Recipe frames are sprite slots; a negative frame is drawn mirrored. Each step
// array pointer holds length + 4 entries from AllocLevelBlock, freed with the level.
// The behaviour side's names: flySpeed/turnSpeed/... are the recipe "rate",
// smokeA/smokeB SmokeX/SmokeY, fallDownUp UpValue, eggPosX/Y EggPosX/Y, takeScale
// TakeScale, modelFrames AnimStream, modelFrameCount BankStride (frames between
// the banks of a FRONT actor), santa SANTA, burnable NOBURN (inverted),
// insSoundParam1/2 the step sound's volume and width percent, dedParam the
// threshold step, FlamerMoveFrames FlameTiltFrames.
struct ActorDef {
  char name[kActorNameSize];
  std::int16_t flyFrames[kFlyStepCount];
  std::int16_t flyCount;        // 0 = no FLY recipe
  std::int16_t flyMode;         // kFlyNormal..kFlyDown
  std::int16_t flySpeed;        // 10000 / TEMPO, default 100
  std::int16_t smokeA, smokeB;  // smokeA 10000 = no smoke

  std::int16_t* turnFrames[kTurnRecipeCount];
  std::int16_t turnLength[kTurnRecipeCount];
  std::int16_t turnCount;
  std::int16_t turnSpeed[kTurnRecipeCount];

  std::int16_t power;  // default -1
  std::int16_t takeScale;

  std::int16_t* insFrames[kInsRecipeSlots];
  std::int16_t* insPoints[kInsRecipeSlots];
  std::int16_t* insSound[kInsRecipeSlots];  // -1 none
  std::uint8_t* insSoundParam1[kInsRecipeSlots];
  std::int16_t* insSoundParam2[kInsRecipeSlots];
  std::uint8_t* insCommand[kInsRecipeSlots];  // RecipeCommand (recipe_commands.h)
  std::int16_t* insArg1[kInsRecipeSlots];
  std::int16_t* insArg2[kInsRecipeSlots];
  std::int16_t* insArg3[kInsRecipeSlots];
  std::int16_t insLength[kInsRecipeSlots];
  std::int16_t insCount;
  std::uint16_t insFlags[kInsRecipeSlots];
  std::int16_t insSpeed[kInsRecipeSlots];
  std::int16_t insHitSound[kInsRecipeSlots];
  std::int16_t insHitSoundParam1[kInsRecipeSlots], insHitSoundParam2[kInsRecipeSlots];
  std::int16_t insShootSpeedUp[kInsRecipeSlots];
  std::int16_t insShootLimit[kInsRecipeSlots];
  ShootJump insShootJump[kInsRecipeSlots];
  std::uint8_t insSoundOn[kInsRecipeSlots];
  std::int16_t insShiftX[kInsRecipeSlots], insShiftY[kInsRecipeSlots];
  std::int16_t insShiftXD[kInsRecipeSlots], insShiftYD[kInsRecipeSlots];
  std::int16_t insWalkToA[kInsRecipeSlots], insWalkToC[kInsRecipeSlots];
  std::int16_t insMoveToA[kInsRecipeSlots], insMoveToB[kInsRecipeSlots];
  std::int16_t insMoveToC[kInsRecipeSlots], insMoveToD[kInsRecipeSlots];
  std::int16_t fallDownUp;

  std::int16_t* avoFrames[kAvoRecipeCount];
  std::uint8_t* avoCommand[kAvoRecipeCount];
  std::int16_t* avoArg1[kAvoRecipeCount];
  std::int16_t* avoArg2[kAvoRecipeCount];
  std::int16_t avoLength[kAvoRecipeCount];
  std::int16_t avoCount;
  std::int16_t avoKind[kAvoRecipeCount];  // kAvo…
  std::int16_t avoSpeed[kAvoRecipeCount];

  std::int16_t* dedFrames[kDedRecipeCount];
  std::int16_t* dedSound[kDedRecipeCount];  // -1 none
  std::int16_t* dedSoundParam1[kDedRecipeCount];
  std::int16_t* dedCommand[kDedRecipeCount];
  std::int16_t* dedArg1[kDedRecipeCount];
  std::int16_t* dedArg2[kDedRecipeCount];
  std::int16_t dedLength[kDedRecipeCount];
  std::int16_t dedCount;
  std::int16_t dedKind[kDedRecipeCount];  // kDedNormal..kDedPlane
  std::int16_t dedParam[kDedRecipeCount];
  std::int16_t dedGravityAdd[kDedRecipeCount];
  std::int16_t dedSoundOn[kDedRecipeCount];
  std::int16_t dedSpeed[kDedRecipeCount];
  std::int16_t dedFallKind[kDedRecipeCount];

  ActorSoundList sounds[kActorSoundLists];  // kSoundListFly..kSoundListPerm
  ActorSoundParams soundParams[kActorSoundLists];
  std::uint8_t cutFrames;
  std::uint8_t flyBack;
  std::uint8_t shotsPass;
  std::int32_t cutDivisor;
  std::uint32_t layerIndex;
  std::int16_t modelFrameCount;
  std::int16_t positionX, positionY;
  std::int16_t distance;  // 0..100, or kDistanceLayer1..kDistanceNamedLayer; default 40
  std::int16_t flyLevel;
  std::int16_t transparent;
  std::int16_t transparentType;
  std::int16_t seqCount;
  char seqNames[kSequenceCount][kSequenceNameSize];
  std::int16_t seqFirstFrame[kSequenceCount];
  std::int32_t centerX, centerY;
  std::int32_t maxFrameBytes;
  std::int32_t distanceAdd;
  std::int32_t maxFrameWidth, maxFrameHeight;
  std::uint16_t tintColour;
  std::uint16_t tintAmount;
  std::uint8_t modelFrames;
  std::uint8_t bombGo;
  // One player for the actor: every element of it shows the same animation frame.
  FrameAnimPlayer animPlayer;
  std::uint8_t psbFrames;
  std::uint8_t countShots;
  std::uint8_t burnable;
  std::int16_t eggPosX, eggPosY;
  std::int16_t santa;  // -1 none
};

constexpr int kChooseListCount = 120;
constexpr int kChooseListChoices = 20;
constexpr int kRunTargetCount = 60;
constexpr std::size_t kRunTargetNameSize = 32;
constexpr int kMultiRunCount = 10;
constexpr int kMultiRunEntries = 10;
constexpr std::size_t kMultiRunNameSize = 20;
struct ChooseListEntry {
  std::int16_t choices[kChooseListChoices];
  std::int16_t count;
  std::int16_t cursor;  // 0 when read; the behaviour engine moves it
};
struct MultiRunEntry {
  std::int16_t count;
  std::int16_t values[kMultiRunEntries];
  char names[kMultiRunEntries][kMultiRunNameSize];
};
struct FrameDirectoryState {
  char dir[64];
  bool global;  // DIRGLOBAL: frames from the global archive
};
// The module's named values: start-up state and reset in one definition.
struct ActorDefValues {
  ActorDef ActorDefTable[kActorDefCount]{};
  std::int32_t ActorDefCount = 0;

  // Tables that recipe commands fill while they are read; emptied with the level.

  ChooseListEntry ChooseList[kChooseListCount]{};
  std::int16_t ChooseListCount = 0;
  char RunTargetNames[kRunTargetCount][kRunTargetNameSize]{};  // as written, not upper-cased
  std::int32_t RunTargetCount = 0;
  MultiRunEntry MultiRunRec[kMultiRunCount]{};
  std::int32_t MultiRunCount = 0;

  // Reader state of the section.
  std::int32_t CurrentActorDef = 0;
  std::int32_t ActorFrameCount = 0;
  float ScaleFactor = 1.0f;
  char ScaleDigits[3]{};
  FrameDirectoryState FrameDirectory{};
  std::int32_t TemplateNumber = 0;  // kept between levels
  char TemplateDigits[3]{};
  std::uint8_t AdamPoints = 0;
  std::uint16_t BgColour = 0;  // level-wide BGCOLOR; the level load clears BgColourSet
  std::uint8_t BgColourSet = 0;
  std::uint16_t BgTintLevel = 0;
  std::uint8_t RecipeThrowsEggs = 0;

  char ModelFrameNames[kModelFrameCount][kModelFrameNameSize]{};
  std::uint32_t ModelFrameSlots[kModelFrameCount]{};
};
extern ActorDefValues ActorDefs;
// The tables that the shell and the network read, under their own names.
inline ActorDef (&ActorDefTable)[kActorDefCount] = ActorDefs.ActorDefTable;

struct SoundList {
  std::uint16_t count;
  std::uint16_t ids[10];
  std::int16_t param1[10];
  std::int16_t param2[10];
};

namespace actors {

std::int32_t FindActorDef(const char* name);
std::int32_t FindActorSequence(std::int32_t actor, const char* name);
bool IsWeaponPickupName(const char* name);

// The level unload's share: the command table counters.
void UnloadActorTables();
// Everything back to the start-up state (tests). The step arrays belong to the
// level blocks of level_resources.
void RenewActorDefs();

}  // namespace actors
