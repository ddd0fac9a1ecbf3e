// Reads the tuning file: keyword, a separator word, values; ";" starts a comment.
#include "shell/game_config.h"

#include <algorithm>
#include <cstring>

#include "os/text.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/mascot.h"
#include "world/play/round_timer.h"

Tuning GameTuning;

namespace shell {

void RenewTuning() { GameTuning = Tuning{}; }

namespace {

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A value used as a divisor: below `low` becomes `low`, with a trace line.
std::int32_t AtLeast(std::int32_t v, std::int32_t low, const char* what) {
  if (v >= low) return v;
  DebugTrace("GAME.CFG: %s %d taken as %d", what, v, low);
  return low;
}

int DifficultyIndex() { return std::clamp<std::int32_t>(WorldOptions.Difficulty, 0, 2); }

// A number word checked against the field before it is converted: one that does
// not fit is held at the field's limit, with a trace line. A word that is no
// number leaves the value as it was.
void ReadBoundedInt(ScriptReader& r, std::int32_t& value) {
  char word[kScriptTokenSize];
  if (!r.Word(word)) return;
  const char* p = word;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return;
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= std::int64_t{INT32_MAX} + 1) v = v * 10 + (*p - '0');
  if (negative) v = -v;
  const std::int32_t held = Clamp32(v);
  if (held != v) DebugTrace("GAME.CFG: %s does not fit: taken as %d", word, held);
  value = held;
}

void ReadInts(ScriptReader& r, std::int32_t* out, int n) {
  r.DropEquals();
  for (int i = 0; i < n; ++i) ReadBoundedInt(r, out[i]);
}

void ReadFloats(ScriptReader& r, float* out, int n) {
  r.DropEquals();
  for (int i = 0; i < n; ++i) r.Float(out[i]);
}

constexpr const char* kUpgrNames[kTunedWeapons] = {"PISTOL_UPGR",  "SHOTGUN_UPGR", "SUBMGUN_UPGR",
                                                   "MINIGUN_UPGR", "LASER_UPGR",   "FLAMER_UPGR"};
// The spread keywords and the row of the weapon they set.
struct SplashKey {
  const char* name;
  int row;
  bool negated;
};
constexpr SplashKey kSplashKeys[] = {
    {"PISTOL_SPLASH", 0, false}, {"SHOTGUN_SPLASH", 1, false},  {"SUBMGUN_SPLASH", 2, false},
    {"LASER_SPLASH", 4, false},  {"MINIGUN_GUN_UPGR", 3, true}, {"FLAMER_GUN_UPGR", 5, true},
};

void ReadSplash(ScriptReader& r, const SplashKey& key) {
  std::int32_t v[kUpgradeLevels];
  for (int i = 0; i < kUpgradeLevels; ++i) v[i] = GameTuning.SplashUpgradeTable[key.row][i];
  if (key.negated)
    for (auto& x : v) x = Clamp32(-std::int64_t{x});
  ReadInts(r, v, kUpgradeLevels);
  for (int i = 0; i < kUpgradeLevels; ++i) {
    std::int32_t x = v[i];
    if (key.negated) {
      x = Clamp32(-std::int64_t{x});
      // The minigun's fire frequency divides by 8 - v.
      if (key.row == 3 && x > 7) {
        DebugTrace("GAME.CFG: %s %d taken as %d", key.name, -x, -7);
        x = 7;
      }
    } else {
      x = AtLeast(x, 1, key.name);  // rand() mod the spread
    }
    GameTuning.SplashUpgradeTable[key.row][i] = x;
  }
}

void SetChCombo(std::int32_t a, std::int32_t b) {
  a = AtLeast(a, 1, "CHCOMBO threshold");
  GameTuning.KillThreshold = a;
  GameTuning.KillPeriod = Clamp32(std::int64_t{b} * 60);
  GameTuning.ChCombo = AtLeast(Clamp32(std::int64_t{b} * 120 / a), 1, "CHCOMBO decay period");
}

}  // namespace

void ReadGameConfigMember(int member) {
  ScriptReader r(member);
  char word[kScriptTokenSize];
  while (r.Keyword(word)) {
    // A NUL byte in the text reads as an empty word: nothing to act on.
    if (word[0] == 0) continue;
    if (std::strcmp(word, "EOF") == 0) break;
    if (std::strcmp(word, "DEBUG") == 0) {
      std::int32_t ignored[2] = {0, 0};
      ReadInts(r, ignored, 2);
    } else if (std::strcmp(word, "FRANKPOWER") == 0) {
      ReadInts(r, &GameTuning.FrankFullPower, 1);
      GameTuning.FrankFullPower = AtLeast(GameTuning.FrankFullPower, 1, "FRANKPOWER");
    } else if (std::strcmp(word, "STARTTIME") == 0) {
      ReadInts(r, GameTuning.StartTime, 3);
    } else if (std::strcmp(word, "CHCOMBO") == 0) {
      std::int32_t ab[2] = {GameTuning.KillThreshold, GameTuning.KillPeriod / 60};
      ReadInts(r, ab, 2);
      SetChCombo(ab[0], ab[1]);
    } else if (std::strcmp(word, "LEVELPOINTS") == 0) {
      ReadInts(r, GameTuning.LevelPoints, 3);
    } else if (std::strcmp(word, "NETCHRATIO") == 0) {
      ReadFloats(r, GameTuning.NetChRatio, 3);
    } else if (std::strcmp(word, "NETAMMORATIO") == 0) {
      ReadFloats(r, GameTuning.NetAmmoRatio, 3);
    } else if (std::strcmp(word, "NETPLRATIO") == 0) {
      ReadFloats(r, GameTuning.NetPlRatio, 3);
    } else {
      bool known = false;
      for (int w = 0; w < kTunedWeapons && !known; ++w) {
        if (std::strcmp(word, kUpgrNames[w]) == 0) {
          ReadInts(r, &GameTuning.ClipUpgradeTable[w][1], 2);
          known = true;
        }
      }
      for (const SplashKey& key : kSplashKeys) {
        if (known) break;
        if (std::strcmp(word, key.name) == 0) {
          ReadSplash(r, key);
          known = true;
        }
      }
      if (!known) {
        char shown[4 * kScriptTokenSize + 1];
        os::EscapeUnprintable(word, shown, sizeof shown);
        level::ShowMessage(shown, kBadCommandCaption);
        break;
      }
    }
  }
  // The mascot's meter and the weapons' upgrade tables take the file's values.
  (void)play::SetFrankPowerFull(GameTuning.FrankFullPower);
  for (int w = 0; w < kTunedWeapons; ++w) {
    const std::int32_t* clip = GameTuning.ClipUpgradeTable[w];
    const std::int32_t* splash = GameTuning.SplashUpgradeTable[w];
    (void)shooting::SetClipUpgradeSizes(w + 1, clip[1], clip[2]);
    (void)shooting::SetSplashUpgradeValues(w + 1, splash[0], splash[1], splash[2]);
  }
  // The values chosen by difficulty follow the current one.
  const int d = DifficultyIndex();
  Timer.LevelSeconds[3] = GameTuning.StartTime[d];
  GameTuning.ScoreGoalFactor = WorldOptions.Difficulty == 0   ? GameTuning.LevelPoints[0]
                               : WorldOptions.Difficulty == 2 ? GameTuning.LevelPoints[2]
                                                              : GameTuning.LevelPoints[1];
}

void ReadGameConfig() {
  const int member = OpenPakFile(Paks.GlobalPak, kGameConfigName, "t");
  if (member < 0) return;
  ReadGameConfigMember(member);
  (void)ClosePakFile(member);
}

}  // namespace shell
