// Firing, the shot walk through elements and layers, and a hit turned into
// queued events and points: the shot step of every round pass.
#pragma once
#include <cstdint>

constexpr int kHitThisShotSize = 1000;
constexpr int kFireRowSize = 11;               // the auto-fire interval, five x and five y burst offsets
constexpr std::int32_t kLayerFallStart = -50;  // the HitValue a shot-down target layer starts its fall at

// The statistics of one round's shots and hits (the shell's round start).
struct ShotRound {
  std::int32_t ShotCount = 0, HitCount = 0;
};

struct ShotState {
  std::int32_t SpreadX = 0, SpreadY = 0;
  std::int32_t AutoFireCountdown = 0;
  std::uint8_t AutoFireArmed = 0;
  std::int32_t BurstStep = 0;
  std::uint32_t AltShotCounter = 0;
  std::uint64_t LoopShotDeadline = 0;
  std::uint8_t HitThisShot[kHitThisShotSize] = {};
  ShotRound Round{};
  float HitStrength = 0.0f;
  std::uint32_t ChainShot = 0;
  std::int32_t PopupX = 0, PopupY = 0;
  // Where this pass's shot aims before its spread: a press where it was made, else the cross-hair.
  std::int32_t AimX = 0, AimY = 0;
  std::uint8_t WeaponLoopPlaying = 0;
  std::uint8_t EmptyClicked = 0;   // the empty click sounded for this press
  std::uint8_t ReloadRequest = 0;  // the next round pass reloads (a weapon chosen, a round begun)
};
extern ShotState Shot;

namespace shell {

void RenewShotState();

// The fire row of a weapon 1..6 (a row of zeros for any other number).
const std::int16_t* WeaponFireRow(std::int32_t weapon);

}  // namespace shell

// The hit tests of the shot module, behind one table that start-up fills and
// tests may fill with their own; null entries find nothing.
struct ShotTestHooks {
  // Element slot or -1; the band is inclusive; side 0 left half, 1 right half.
  std::int32_t (*hitTestElements)(std::int32_t x, std::int32_t y, std::int32_t nearDepth, std::int32_t farDepth,
                                  std::int32_t* centreX, std::int32_t* centreY, float* strength, std::int32_t* side);
  bool (*fireAtScenery)(std::int32_t x, std::int32_t y, std::int32_t layer);
  std::int32_t (*hitSceneryPixel)(std::int32_t x, std::int32_t y, std::int32_t layer, std::int32_t forced);
  void (*markShotFired)();  // a real shot or a shotgun pellet began (the scenery's hole mark)
};

namespace shell {

void SetShotTestHooks(const ShotTestHooks& hooks);
const ShotTestHooks& GetShotTestHooks();

// The whole shot step of one pass: firing, the walk and the hit's resolution.
void RunShotStep();
// The resolution of a hit on element slot (side as the hit test reports it).
void ResolveElementHit(std::int32_t slot, std::int32_t side);

}  // namespace shell
