// The [LEVEL] statement loop: parameters, blocks, pick-up lists and objects.
#include "world/level_section.h"

#include "world/game_options.h"
#include "world/level_object.h"

float DensityFactor = 0.0f;
float NetDensityFactor = 0.0f;
std::uint8_t InNetBlock = 0;
float DensityAccumulator = 0.0f;
float NetDensityAccumulator = 0.0f;
std::int32_t DensityRepeat = 0;
PakFile DensityBookmark = {};

// Settings outside their tables fall back to the middle values: 0.7 for the density setting, 3 for
// the players and 2 for the block setting.
void PrepareLevelSectionLoad() {
  static constexpr float kBySetting[] = {0.5f, 0.7f, 1.0f};
  static constexpr float kByPlayers[] = {2.0f, 3.0f, 4.0f};
  static constexpr float kByBlock[] = {1.0f, 2.0f, 3.0f};
  const float setting = NetDensitySetting < 3 ? kBySetting[NetDensitySetting] : kBySetting[1];
  const float players = NetPlayerCount >= 1 && NetPlayerCount <= 3 ? kByPlayers[NetPlayerCount - 1] : 3.0f;
  // With density setting 0 and one player this is 0.5 x 2 = 1, and with setting 2 and three
  // players it is 1 x 4 = 4.
  DensityFactor = setting * players;
  NetDensityFactor = NetBlockSetting < 3 ? kByBlock[NetBlockSetting] : 2.0f;
  DensityAccumulator = NetDensityAccumulator = 0.0f;
  DensityRepeat = 0;
  KillerCount = 0;
  CarryMultiCount = 0;
  // Only the counts are cleared, so old member numbers remain in the arrays and must not be read
  // past MemberCount.
  for (ObjectGroup& g : ObjectGroups) g.MemberCount = 0;
}

void ResetLevelSection() {
  DensityFactor = NetDensityFactor = 0.0f;
  InNetBlock = 0;
  DensityAccumulator = NetDensityAccumulator = 0.0f;
  DensityRepeat = 0;
  DensityBookmark = PakFile{};
}
