// The tuning file "GAME.CFG" of the global archive and the values it sets.
#pragma once
#include <cstdint>

#include "platform/shared_value.h"
#include "world/shooting/weapons.h"  // kUpgradeLevels

constexpr int kTunedWeapons = 6;  // weapons 1..6: pistol, shotgun, sub-machine gun, minigun, laser, flamer
constexpr const char* kGameConfigName = "GAME.CFG";
constexpr const char* kBadCommandCaption = "BAD COMMAND";

struct Tuning {
  std::int32_t FrankFullPower = 100;  // start value of FrankPower and its meter's divisor
  std::int32_t StartTime[3] = {180, 180, 180};
  std::int32_t KillThreshold = 10;
  std::int32_t KillPeriod = 300;          // ticks
  SharedValue<std::int32_t> ChCombo{60};  // decay period of KillRateCounter in ticks, read by the timer
  std::int32_t LevelPoints[3] = {100000, 100000, 100000};
  std::int32_t ScoreGoalFactor = 100000;
  // Rows are weapons 1..6, columns upgrade levels 0..2.
  std::int32_t ClipUpgradeTable[kTunedWeapons][kUpgradeLevels] = {{5, 10, 15},  {4, 8, 12},   {10, 20, 30},
                                                                  {20, 30, 40}, {15, 20, 30}, {15, 20, 30}};
  // Spreads; the minigun's rate and the flamer's range are kept negated.
  std::int32_t SplashUpgradeTable[kTunedWeapons][kUpgradeLevels] = {{8, 8, 8},    {30, 40, 50}, {12, 14, 16},
                                                                    {-8, -6, -4}, {50, 60, 70}, {-50, -30, -15}};
  float NetChRatio[3] = {0.5f, 0.7f, 1.0f};
  float NetAmmoRatio[3] = {1.0f, 2.0f, 3.0f};
  float NetPlRatio[3] = {2.0f, 3.0f, 4.0f};
};
extern Tuning GameTuning;

namespace shell {

void RenewTuning();

// Reads "GAME.CFG" from GlobalPak; run at start-up and at every new game, so the
// values chosen by difficulty follow the current one. Sets LevelSeconds[3].
void ReadGameConfig();
// The same over any open text member (tests and tools).
void ReadGameConfigMember(int member);

}  // namespace shell
