// Clips, weapons owned, switching, the upgrade tables and the blast and burn attacks.
#include "world/shooting/weapons.h"

#include <algorithm>

#include "platform/trace.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/pickers.h"
#include "world/behaviour/step.h"
#include "world/level/rules.h"
#include "world/play/access.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"

namespace {

// Keeps the books of the arsenal and carries out the attacks that strike a whole rectangle.
// Ownership, clip counts and clip sizes are read and written through the play hooks, while Weapons
// holds the upgrade flags and the tick that gates switching. ClipCartridgeUpgrade turns a
// cartridge number into a weapon and level, the upgrade functions raise a value and set its flag,
// and IsCartridgeUseless consults ownership and those flags. The rectangle attacks walk the
// element table, score what they strike and pass it on as shot down, chained or burned.
bool ValidWeapon(std::int32_t w) { return w >= 1 && w < kWeaponRows; }
bool ValidSlot(std::int32_t w, std::int32_t level) { return ValidWeapon(w) && level >= 0 && level < kUpgradeLevels; }

// The edges themselves are outside, so a rectangle without width or height contains nothing.
bool Inside(std::int32_t x, std::int32_t y, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return x > x0 && x < x1 && y > y0 && y < y1;
}

// An element with no level object counts; one that has an object counts only if it is not carried
// and its Period is 0.
bool CountsAsKill(const Element& e) {
  const LevelObjectDef* o = play::ObjectOf(e);
  return !o || (!o->Carried && o->Period == 0);
}

}  // namespace

WeaponValues Weapons;

namespace shooting {

bool ClipCartridgeUpgrade(std::int32_t cartridge, std::int32_t* weapon, std::int32_t* level) {
  // Cartridges 10..23 in pairs of levels 1 and 2; 12 and 15 give nothing.
  static constexpr std::int8_t kWeaponOf[14] = {2, 2, 0, 3, 3, 0, 1, 1, 4, 4, 5, 5, 6, 6};
  static constexpr std::int8_t kLevelOf[14] = {1, 2, 0, 1, 2, 0, 1, 2, 1, 2, 1, 2, 1, 2};
  // Cartridge 17 is entry 7: weapon 1, level 2. On false the outputs are left unset, so callers
  // must check the result first.
  if (cartridge < 10 || cartridge > 23 || kWeaponOf[cartridge - 10] == 0) return false;
  *weapon = kWeaponOf[cartridge - 10];
  *level = kLevelOf[cartridge - 10];
  return true;
}

void AddWeaponClip(std::int32_t weapon) {
  const PlayHooks& h = play::GetPlayHooks();
  const std::int32_t clips = h.getClipCount(weapon);
  if (clips >= kMaxClipsGiven) return;
  h.setClipCount(weapon, clips + 1);
}

// Expects exactly one bit: 4 gives weapon 3, while 0 or a mask of several bits gives 0.
std::int32_t WeaponFromBit(std::uint32_t bit) {
  for (std::int32_t w = 1; w < kWeaponRows; ++w)
    if (bit == (1u << (w - 1))) return w;
  return 0;
}

bool IsWeaponBitOwned(std::uint32_t bit) { return (play::GetPlayHooks().ownedWeapons() & bit) != 0; }

// The range check comes first because weapon 0 would make the shift count negative.
bool IsWeaponOwned(std::int32_t weapon) { return ValidWeapon(weapon) && IsWeaponBitOwned(1u << (weapon - 1)); }

void GiveWeapon(std::uint32_t bit) {
  const std::int32_t w = WeaponFromBit(bit);
  if (w == 0) return;
  const PlayHooks& h = play::GetPlayHooks();
  // Only a new weapon brings a clip and a reload. One already owned is merely switched to,
  // provided it has a clip left.
  if (!IsWeaponBitOwned(bit)) {
    h.setOwnedWeapons(h.ownedWeapons() | bit);
    h.weaponBoardCommand(0);
    h.weaponBoardCommand(0);
    AddWeaponClip(w);
    // The board reloads the weapon named in the low bits.
    h.weaponBoardCommand(kBoardReload | static_cast<std::uint32_t>(w));
  }
  if (h.getClipCount(w) >= 1) RequestWeaponSwitch(w);
}

void RequestWeaponSwitch(std::int32_t weapon) {
  // Requests before the gate tick are dropped, not queued.
  if (PlayState.LogicTick < Weapons.WeaponSwitchTick) return;
  const PlayHooks& h = play::GetPlayHooks();
  h.clearEmptyClick();
  h.weaponBoardCommand(static_cast<std::uint32_t>(weapon) | kBoardSwitch);
  Weapons.WeaponSwitchTick = PlayState.LogicTick + kWeaponSwitchGate;
}

void PlayWeaponSound(std::int32_t weapon) {
  if (!ValidWeapon(weapon)) return;
  (void)PlayVoice(WeaponSoundSet[weapon].reload, SoundSettings.SoundVolume, 127, 0);
}

void UpgradeWeaponClip(std::int32_t weapon, std::int32_t level) {
  if (!ValidSlot(weapon, level)) return;
  const PlayHooks& h = play::GetPlayHooks();
  const std::int32_t size = ClipUpgradeTable[weapon][level];
  // A larger size waiting for the reload stands as well as the one in use.
  if (size > std::max(h.clipSize(weapon), h.pendingClipSize(weapon))) {
    // The new size waits as pending. The flag is set only when the size really grows, but the
    // extra clip below is given either way.
    h.setPendingClipSize(weapon, size);
    Weapons.ClipUpgradeOwned[weapon][level] = 1;
  }
  AddWeaponClip(weapon);
  // Only a player holding weapon 1 is switched to the upgraded one; any other choice is left
  // alone.
  if (PlayState.CurrentWeapon == 1) RequestWeaponSwitch(weapon);
}

bool HasClipUpgrade(std::int32_t weapon, std::int32_t level) {
  return ValidSlot(weapon, level) && Weapons.ClipUpgradeOwned[weapon][level];
}

bool HasSplashUpgrade(std::int32_t weapon, std::int32_t level) {
  return ValidSlot(weapon, level) && Weapons.SplashUpgradeOwned[weapon][level];
}

void UpgradeWeaponSplash(std::int32_t weapon, std::int32_t level) {
  if (!ValidSlot(weapon, level)) return;
  const std::int32_t v = SplashUpgradeTable[weapon][level];
  // Splash never goes down: a lower or equal value changes nothing and leaves the flag unset.
  if (v <= WeaponSplash[weapon]) return;
  WeaponSplash[weapon] = v;
  WeaponSplashHalf[weapon] = v / 2;
  Weapons.SplashUpgradeOwned[weapon][level] = 1;
}

bool IsCartridgeUseless(std::int32_t slot) {
  if (!WorldOptions.SinglePlayer) return false;
  const Element* e = play::ElementAt(slot);
  if (!e || e->CarrierIndex < 0) return false;
  // The cartridge is named by the level object of the element that CarrierIndex points to, not by
  // that of the element asked about. If a link is missing the answer is false.
  const Element* carried = play::ElementAt(e->CarrierIndex);
  if (!carried) return false;
  const LevelObjectDef* o = play::ObjectOf(*carried);
  if (!o) return false;
  const std::int32_t c = o->Cartridge;
  // In this range the cartridge number is the weapon number, and a clip is useless without its
  // weapon.
  if (c >= kCartridgeClipFirst && c <= kCartridgeClipLast) return !IsWeaponOwned(c);
  if (c >= 10 && c <= 23) {
    std::int32_t w, level;
    if (!ClipCartridgeUpgrade(c, &w, &level)) return false;
    return !IsWeaponOwned(w) || HasClipUpgrade(w, level);
  }
  if (c >= 30 && c <= 39) {
    // Two levels per weapon: cartridge 33 gives weapon 3, level 2, and 30 to 39 cover weapons 2 to
    // 6.
    const std::int32_t w = 2 + (c - 30) / 2, level = 1 + (c - 30) % 2;
    return !IsWeaponOwned(w) || HasSplashUpgrade(w, level);
  }
  // The opposite test from the clips: a weapon cartridge is useless once that weapon is owned.
  if (c >= kCartridgeWeaponFirst && c <= kCartridgeWeaponLast) return IsWeaponOwned(c - 58);
  return false;
}

bool SetClipUpgradeSizes(std::int32_t weapon, std::int32_t level1, std::int32_t level2) {
  if (!ValidWeapon(weapon)) return false;
  // Level 0 is left as it is. Values are narrowed to 16 bits.
  ClipUpgradeTable[weapon][1] = static_cast<std::int16_t>(level1);
  ClipUpgradeTable[weapon][2] = static_cast<std::int16_t>(level2);
  return true;
}

bool SetSplashUpgradeValues(std::int32_t weapon, std::int32_t level0, std::int32_t level1, std::int32_t level2) {
  if (!ValidWeapon(weapon)) return false;
  // Checked before the first write, so a refused call never leaves the row half changed.
  if (level0 == 0 || level1 == 0 || level2 == 0) {
    DebugTrace("splash of weapon %d: 0 refused, the table stays", weapon);
    return false;
  }
  SplashUpgradeTable[weapon][0] = static_cast<std::int16_t>(level0);
  SplashUpgradeTable[weapon][1] = static_cast<std::int16_t>(level1);
  SplashUpgradeTable[weapon][2] = static_cast<std::int16_t>(level2);
  return true;
}

void BlastElementsInRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t factor,
                         std::int32_t player) {
  // Emptied before the phase check, so a blast that does nothing still leaves no old chain behind.
  Points.Round.ChainList.count = 0;
  if (PlayState.Level10Phase != 0 || PlayState.Level11Phase != 0) return;
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element* e = play::ElementAt(i);
    if (!e) continue;
    std::int32_t sx, sy;
    play::SpriteScreenPos(*e, &sx, &sy);
    const bool inside = Inside(sx, sy, x0, y0, x1, y1);
    if (e->CreatedFlying == 1 && e->Action != kActionFallDown && !e->InLayout) {
      // Factor 3 reaches only near targets: front flyers in bands below 6, others from scale 0.51
      // up.
      if (factor == 3 && !(e->FlyFront ? e->DepthBand < 6 : e->SetScale >= 0.51f)) continue;
      if (!e->Destroyable || e->KillerFlag || !inside || e->Power <= 0 || e->Hidden) continue;
      // Points must be taken before Power is cleared: Power 40 with factor 3 scores 120. Other
      // players' blasts still bring the element down, but score nothing here.
      if (player == PlayState.LocalPlayerId) scoring::AddPoints(e->Power * factor, sx, sy);
      e->Power = 0;
      scoring::QueueShotDown(i);
      continue;
    }
    if (factor == 3 && e->SetScale < 0.51f) continue;
    if (!inside) continue;
    const bool live = e->Action != kActionNothing && e->Active && e->Destroyable && e->BombGo;
    const bool egg = e->Action == kActionEgg && e->Loops == 0;
    // Elements that did not fly in are not brought down here; they are only listed for the chain,
    // as are eggs with Loops 0.
    if (live || egg) scoring::AppendChainList(i, factor);
  }
}

void BurnElementsInRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t factor) {
  for (std::int32_t i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element* e = play::ElementAt(i);
    if (!e || e->InLayout || e->CreatedFlying != 1 || e->Action == kActionFallDown || !e->Destroyable || e->KillerFlag)
      continue;
    std::int32_t sx, sy;
    play::SpriteScreenPos(*e, &sx, &sy);
    if (!Inside(sx, sy, x0, y0, x1, y1)) continue;
    // Power is scored before it is cleared, and unlike the blast there is no check of whose attack
    // it was.
    scoring::AddPoints(e->Power * factor, sx, sy);
    e->Power = 0;
    if (level::LevelTraits().blastsCountGoal) PlayState.LevelGoalCounters[kGoalBlast] = 1;
    std::int32_t anim =
        behaviour::PickTypeAnimation5(i, kDedRandomBit | kDedAngel | kDedUnfeather | kDedGlass | kDedUnfeather0);
    // A negative pick falls back to animation 0, since the event packs the animation in the low 8
    // bits and the player slot above: animation 3 in slot 1 is sent as 259.
    if (anim < 0) anim = 0;
    (void)play::QueueEvent(kEventAction, i, kActionBurned, anim + 256 * play::GetPlayerSlot(PlayState.LocalPlayerId));
    if (CountsAsKill(*e)) ++Points.Round.KillCount;
  }
}

void ResetWeaponUpgrades() {
  for (int w = 0; w < kWeaponRows; ++w) {
    for (int l = 0; l < kUpgradeLevels; ++l) Weapons.ClipUpgradeOwned[w][l] = Weapons.SplashUpgradeOwned[w][l] = 0;
    // The base value comes from level 0 of the table, so splash values changed by
    // SetSplashUpgradeValues take hold here. Clip sizes kept behind the play hooks are not
    // touched.
    WeaponSplash[w] = SplashUpgradeTable[w][0];
    WeaponSplashHalf[w] = WeaponSplash[w] / 2;
  }
  Weapons.WeaponSwitchTick = 0;
}

void RenewWeapons() { Weapons = WeaponValues{}; }

}  // namespace shooting
