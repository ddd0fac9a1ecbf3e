// Elements: the live actor instances of a level in one fixed table, their
// creation from the level objects, the TAKEONLY choice and the lookups.
#pragma once
#include <cstdint>

constexpr int kElementCount = 1000;
// CHNR and CHIDX values index these; a larger value is a content error.
constexpr int kChElementTableSize = 1000;
constexpr int kElementNameSize = 32;
// Content errors besides the three the creation names.
constexpr int kNameTooLongCode = 1073;  // the object name / "Za dluga nazwa obiektu"
constexpr const char* kNameTooLongCaption = "Za dluga nazwa obiektu";
constexpr int kBadChNumberCode = 1074;  // the object name / "Zly numer CH"
constexpr const char* kBadChNumberCaption = "Zly numer CH";

// One live actor instance; Element{} is a free slot (every field 0,
// ActorDefIndex -1). Plain data: callers copy records and keep slots across
// loads. The behaviour code names some fields differently; the comment "also X"
// gives that name. Positions are f32 world pixels, y growing downward; 10000.0
// parks an element, 50000.0 drops it below the world (the pooled egg and special
// elements keep theirs in tenths of a pixel).
struct Element {
  char Name[kElementNameSize];      // upper-cased object name; FindElementByName compares it exactly
  std::int16_t SpriteObjectSlot;    // also SpriteSlot: its SpriteObjectTable entry
  std::int16_t ActorDefIndex = -1;  // -1 = slot free
  std::int16_t ObjectIndex;         // also ObjectDefIndex: the LevelObjectDef it was made from
  std::int16_t Action;              // ACTION 0..34
  std::int16_t Power;               // POWER; for shootable elements also the run state
  std::int16_t InitialPower;        // restored when it respawns
  std::int16_t Speed;               // signed; > 0 heading right, sprite mirrored
  std::int16_t TakeIndex;           // entry in the current TAKE list, -1 none
  std::int16_t DropStep;            // also FlyDy: vertical step of a drop / in flight
  std::int16_t DepthBand;           // also FrontBand: Depth / 10 clamped to 0..9
  std::int16_t DistanceKind;        // 103 main layer, 105 a named layer, -1 a number
  std::int16_t DistanceLayer;       // also DepthLayer
  std::int16_t CreatedFlying;       // 1 created with FLY, else 2
  std::int16_t FallSide;            // also HitFromLeft
  std::int16_t HitsReceived;        // also ShotsReceived
  std::int16_t OwnerPlayer;
  std::int16_t AltState;  // also FlySet: second state word / the second FLY frame set
  std::int16_t LastShooter;
  std::uint32_t LayerBits;     // also Flags: the object's FLAG bits
  std::uint32_t ShotDownTick;  // also StateTick: low 32 bits of LogicTick
  float SpeedFactor;           // 1.0 at creation
  float FdSens;
  std::uint8_t Destroyable;
  std::uint8_t CycleDone;
  std::uint8_t Animate;
  std::uint8_t Periodic;
  std::uint8_t ShootsCount;       // also CountShots
  std::uint8_t Turned;            // also TurnMirrored
  std::uint8_t TurnSoundPending;  // also Escaping
  std::uint8_t RecipesOnce;       // also NoRecipeLoop
  std::uint8_t IsWater;
  std::uint8_t HideAfterUse;
  std::uint8_t KillerFlag;          // also Killer
  std::uint8_t Active;              // drawn, updated and hit-tested
  std::uint8_t Flip;                // also Flipped
  std::int16_t JoinedStartObject;   // also LinkedA; element slot, -1 none
  std::int16_t JoinedStart2Object;  // also LinkedB
  std::int16_t JoinedEndObject;     // also LinkedC
  std::int16_t RndDestroyable;
  std::int16_t Ballistic;  // also LoopsLeft; pooled eggs and specials: 1 launched
  std::int16_t Loops;      // EGG elements: 1 = landed
  std::int16_t StartRepeatFrame;
  std::int16_t FlyFrame;  // also Anim: FLY step / current recipe or animation
  std::int16_t TurnFrame;
  std::int16_t InsFrame;  // also Frame: step of the current recipe
  std::int16_t AvoidFrame;
  std::int16_t DeathFrame;
  std::int16_t AngelFrame;  // also AngelTicks
  std::int16_t InsRecipe, DeathRecipe, AvoidRecipe, TurnRecipe;
  std::int16_t Sort;            // the behaviour code's SortKey: the object's SORT
  std::int16_t PermSoundCount;  // also LoopSound
  std::int16_t LoopSoundOn;
  std::int16_t LoopSoundId;
  std::int16_t LastSoundX;  // also LoopPitchRef
  std::int16_t GunAllow;    // -1 any weapon
  float X, Y;
  float StartX, StartY;
  float NetStepX, NetStepY;  // also DriftX, DriftY
  std::int16_t FrameHeight;  // actor maxFrameHeight; EGG elements: EggKind
  std::int16_t FadeRamp;     // also FadeTicks, 0..120
  std::int16_t Energy, InitialEnergy;
  std::int16_t Depth;             // 0 nearest .. 100 farthest
  std::int16_t DepthTenths;       // also Depth10
  std::int16_t CarrierIndex;      // also CarryLink: on the carrier, the first element it carries; -1 none
  std::int16_t FallSpeedYTenths;  // also FallDy10
  std::int16_t CarryChoice;       // carried element = CarrierIndex + 3 x CarryChoice
  std::uint64_t SpawnTick, RespawnTick;
  std::int16_t FallSpeedX, FallSpeedY;  // also FallDx, FallDy
  std::int16_t DepthSpeed;              // also DepthStep
  std::int16_t Drift;                   // also Wobble
  std::int16_t Tempo;                   // also FramePeriod
  std::int16_t RemoteRespawn;           // also HitLevel (both set from the NEW_POSITION mark)
  std::int16_t StepSoundOn;             // also SoundOn
  std::int16_t StepSoundVoice;          // also SoundVoice
  std::int16_t FlySoundIndex;           // also SoundIndex
  std::int16_t StepSoundVolume, StepSoundWidth;
  std::int16_t ChNr, ChIdx;  // -1 none
  std::uint8_t FlyFront;     // also FrontMode
  std::uint8_t FlyFall;      // also FallMode
  std::uint8_t MustBeKill;
  std::uint8_t Hidden;
  std::uint8_t RoseAbove;  // also Risen
  std::uint8_t FlyDown;
  std::uint8_t ObjUp;
  std::uint8_t BombGo;
  std::uint8_t ChainMarked;  // also ChainMark
  std::uint8_t RespawnCredit;
  std::uint8_t GlassHit;     // a FRONT flyer's fall began at the glass: no kill, it always comes back
  std::uint8_t TakePending;  // also DeathStart
  std::uint8_t InLayout;
  std::uint8_t DeadForCombo;   // also ComboDead
  std::int16_t TakeOnlyIndex;  // also PoolLink; -1 none
  std::int16_t SmokePuffs;     // also BlinkTicks
  std::int16_t ComboIndex;     // -1 none
  std::int32_t SortKey;        // drawing key, -100000 at creation (not SORT: see Sort)
  float SetScale;
};

// The module's named values: start-up state and reset in one definition.
struct ElementValues {
  Element ElementTable[kElementCount]{};
  std::int32_t ElementCount = 0;  // highest slot in use + 1
  std::int16_t ChNrElements[kChElementTableSize];
  std::int16_t ChIdxElements[kChElementTableSize];

  ElementValues() {
    for (std::int16_t& s : ChNrElements) s = -1;
    for (std::int16_t& s : ChIdxElements) s = -1;
  }
};
extern ElementValues Elements;
// The tables that the shell and the network read, under their own names.
inline Element (&ElementTable)[kElementCount] = Elements.ElementTable;

namespace spawning {

// The first free slot; ElementCount becomes slot + 1. -1 when all are in use.
std::int32_t AllocElement();
// The first slot below ElementCount whose Name equals name exactly, or -1.
std::int32_t FindElementByName(const char* name);
// The first null entry of SpriteObjectTable outside the decals (2..21), or -1.
std::int32_t FindFreeSpriteObject();

// Marks all slots free, ElementCount 0, the CH tables -1: the record rebuilt
// fresh (the level unload, and the start-up state for tests).
void FreeAllElements();

// Points the sprite objects at the camera, the world size and the sprite slots'
// hotspot tables. Start-up and every level load call it.
void InstallSpriteWorldView();

}  // namespace spawning
