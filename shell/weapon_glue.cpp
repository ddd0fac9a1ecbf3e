// HUD sprite sets from the archives, the weapon board's selection and the detail switches.
#include "shell/weapon_glue.h"

#include <cstdio>

#include "os/text.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "sound/sound_engine.h"
#include "world/behaviour/state.h"
#include "world/drawing/scene_draw.h"
#include "world/level/resources.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

// Fills and owns the numbered table of HUD sprites, reacts to a weapon picked on the board and
// turns a detail level into drawing switches. LoadHudSprites walks the numbers, HudSpriteName
// turns each into an archive member name, and LoadFrom stores that member's bytes in the table,
// where HudSprite reads them. Replacing or freeing a sprite deletes its buffer, so a pointer from
// HudSprite lasts only until then. The archives must be open before loading, since a negative
// handle counts as a missing member.
WeaponGlueValues WeaponGlue;

namespace shell {

namespace {

constexpr int kLogoSprite = 218;

struct Range {
  int first, count;  // numbers first + n for n = 1..count, unless noted
  const char* format;
  bool pad;  // "0" before a one-digit n
  int from;  // the first n
};
// The first matching row wins, so the spans must stay disjoint. 230 is n = 12 of the KURA row; 231
// would be n = 13 there, past its end, and falls to the KURAS row as n = 2, giving TRO20I02.
constexpr Range kRanges[] = {
    {21, 16, "BLT\\P\\PISTOLET00%s%d.SPR", true, 1}, {42, 16, "BLT\\SG\\shell00%s%d.SPR", true, 1},
    {63, 16, "BLT\\SMG\\UZI00%s%d.SPR", true, 1},    {84, 16, "BLT\\MG\\CHAIN00%s%d.SPR", true, 1},
    {105, 16, "BLT\\LASER\\%s%d.SPR", false, 1},     {126, 16, "BLT\\FLAMER\\%s%d.SPR", false, 1},
    {147, 12, "BUDZIK\\budzik%s%d.SPR", false, 1},   {159, 12, "BUDZIK\\dzwoni%s%d.SPR", false, 1},
    {172, 10, "TERM\\TERMOMETR%s%d.SPR", false, 0},  {182, 8, "TERM\\TERM_DYMI%s%d.SPR", false, 0},
    {201, 16, "FRANK\\D07300%s%d.SPR", true, 1},     {218, 12, "KURA\\TRO20I%s%d.SPR", true, 1},
    {229, 8, "KURAS\\TRO20I0%s%d.SPR", false, 2},    {239, 10, "JAJKO\\JAJKO%s%d.SPR", false, 0},
};
constexpr const char* kGuns[6] = {"PISTOLET", "SHOTGUN", "UZI", "KARABIN", "LASER", "MIOTACZ"};

void Free(int n) {
  // Deleting null does nothing, so an empty entry can be freed again. Buffers put in the table
  // must come from new[].
  delete[] WeaponGlue.HudSpriteTable[n];
  WeaponGlue.HudSpriteTable[n] = nullptr;
  WeaponGlue.HudSpriteBytes[n] = 0;
}

bool LoadFrom(int pak, int number, const char* member, bool quiet = false) {
  if (number < 0 || number >= kHudSpriteCount || !member || !*member) return false;
  // The HUD draws what it has: a sprite missing from the archive stays empty.
  if (pak < 0 || !PakFileExists(pak, member)) {
    if (!quiet) DebugTrace("HUD sprite %d: no %s", number, member);
    return false;
  }
  // Freed only once the archive is known to hold the member, so a failed lookup keeps the previous
  // sprite.
  Free(number);
  std::uint8_t* bytes = nullptr;
  const int size = level::LoadPakEntryAlloc(pak, member, &bytes);
  WeaponGlue.HudSpriteTable[number] = bytes;
  WeaponGlue.HudSpriteBytes[number] = size > 0 ? static_cast<std::uint32_t>(size) : 0;
  return true;
}

}  // namespace

void HudSpriteName(int number, char* out, std::size_t cap) {
  if (!out || cap == 0) return;
  // Numbers that no branch names, such as 38 to 42, keep this empty string, and LoadHudSprites
  // skips them.
  out[0] = 0;
  if (number >= 0 && number < 6) {
    std::snprintf(out, cap, "GUNS\\%s.SPR", kGuns[number]);
  } else if (number >= 6 && number < 12) {
    std::snprintf(out, cap, "GUNS\\%s1.SPR", kGuns[number - 6]);
  } else if (number >= 12 && number <= 21) {
    std::snprintf(out, cap, "CYFRY\\%d.SPR", number - 12);
  } else if (number == kLogoSprite) {
    std::snprintf(out, cap, "LOGO.SPR");
  } else if (number == kHudCounterSpriteSlot) {
    std::snprintf(out, cap, "DECHA.SPR");
  } else {
    for (const Range& r : kRanges) {
      const int n = number - r.first;
      if (n < r.from || n >= r.from + r.count) continue;
      // With padding, 23 is n = 2 and gives PISTOLET0002, while 37 is n = 16 and gives
      // PISTOLET0016.
      std::snprintf(out, cap, r.format, r.pad && n < 10 ? "0" : "", n);
      return;
    }
  }
}

bool LoadHudSprite(int number, const char* member) { return LoadFrom(Paks.GlobalPak, number, member); }

const std::uint8_t* HudSprite(int number, std::size_t* len) {
  if (number < 0 || number >= kHudSpriteCount || !WeaponGlue.HudSpriteTable[number]) return nullptr;
  if (len) *len = WeaponGlue.HudSpriteBytes[number];
  return WeaponGlue.HudSpriteTable[number];
}

void LoadHudSprites() {
  char name[64], first[64] = "";
  int missing = 0, firstNumber = -1;
  for (int n = 0; n < kHudSpriteCount; ++n) {
    HudSpriteName(n, name, sizeof name);
    if (!name[0]) continue;
    if (LoadFrom(n == kLogoSprite ? Paks.LanguagePak : Paks.GlobalPak, n, name, true)) continue;
    if (missing++ == 0) {
      firstNumber = n;
      // `name` is overwritten on the next pass, so the first missing one is copied for the trace.
      os::CopyText(first, sizeof first, name);
    }
  }
  // One line for a cut archive, not one a sprite.
  if (missing == 1) DebugTrace("HUD sprite %d: no %s", firstNumber, first);
  if (missing > 1)
    DebugTrace("HUD sprites: %d missing from the archives, the first %d (%s)", missing, firstNumber, first);
}

void FreeHudSprites() {
  for (int n = 0; n < kHudSpriteCount; ++n) Free(n);
}

// The argument is ignored: the weapon is read back from the board, which must already hold the new
// choice.
void OnWeaponSelected(std::int32_t) {
  for (int w = 2; w <= kWeaponCount; ++w) StopSound(WeaponSoundSet[w].shot);
  Shot.WeaponLoopPlaying = 0;
  BehaviourValues.SightReady = 0;
  play::SelectWeapon(ui::GetCurrentWeapon());
  Shot.ReloadRequest = 1;
  shooting::PlayWeaponSound(PlayState.CurrentWeapon);
  Shell.FireHeldLast = 0;
  Shot.AutoFireCountdown = 0;
}

// Levels 3 to 5 are graded: 3 keeps element shadows alone, 4 adds the layer shadows, 5 adds them
// while scrolling, and clouds are off in all three. A level below 0 or above 10 leaves the
// switches as they were.
void SetGraphicsDetail(std::int32_t level) {
  std::uint8_t on;
  if (level >= 0 && level <= 2)
    on = 0;
  else if (level >= 6 && level <= 10)
    on = 1;
  else if (level >= 3 && level <= 5) {
    WeaponGlue.DetailElementShadows = 1;
    SceneDraw.DetailLayerShadows = level >= 4;
    SceneDraw.DetailShadowsWhileScrolling = level >= 5;
    WeaponGlue.DetailClouds = 0;
    return;
  } else
    return;
  // The layer shadows are the scenery drawing's own switches: it reads them each scene.
  WeaponGlue.DetailElementShadows = WeaponGlue.DetailClouds = SceneDraw.DetailLayerShadows =
      SceneDraw.DetailShadowsWhileScrolling = on;
}

void RenewWeaponGlue() {
  // The sprites go first: resetting the struct alone would drop the table's pointers and leak
  // their buffers.
  FreeHudSprites();
  WeaponGlue = WeaponGlueValues{};
}

}  // namespace shell
