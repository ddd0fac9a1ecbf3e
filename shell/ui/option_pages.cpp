// The options block, its image, its checks and the value pages of the menu.
#include "shell/ui/option_pages.h"

#include <cstring>

#include "os/le_bytes.h"
#include "shell/ui/menu_system.h"
#include "sound/game_sound.h"
#include "world/play/game_options.h"

// Converts the game options between three forms: the block in WorldOptions, a fixed little-endian
// byte image, and the items of the menu's value pages. A push fills a page from the block and
// marks it as filled; a pull reads the items back by the same item numbers and then refreshes the
// difficulty and sound globals. Bindings are held as words, and pushing or pulling pages 1 and 2
// also derives one-byte scan codes from them. A small private state remembers the filled pages and
// the volume the preview last saw.
OptionPageValues OptionPages;

namespace ui {

namespace {
// Value page 1 and 2 items and the binding each edits.
constexpr int kPage1Bindings[6] = {2, 3, 0, 1, 6, 7};
constexpr int kPage2Bindings[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};

struct State {
  bool pushed[kMenuValuePages] = {};
  std::int32_t lastPreviewed = -1;
  std::uint64_t lastPreviewStep = 0;
  bool previewPlayed = false;
};
State g;

// Replaces rather than clamps: with a range of 0 to 100, a value of 101 becomes the fallback, not
// 100.
std::int32_t InRange(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return v >= lo && v <= hi ? v : fallback;
}

std::uint32_t Value(int page, int item) { return GetItemValue(MenuModule.Menu, page, item); }
void Set(int page, int item, std::uint32_t v) { SetItemValue(MenuModule.Menu, page, item, v, 0); }
}  // namespace

void PackGameOptions(const GameOptionsBlock& o, std::uint8_t out[kGameOptionsBytes]) {
  // Zeroed first, so a byte that no field covers has the same value in every image.
  std::memset(out, 0, kGameOptionsBytes);
  const std::int32_t head[13] = {o.difficulty,  o.resolution,    o.detail,       o.musicVolume,    o.soundVolume,
                                 o.musicChoice, o.netConnection, o.netSetting,   o.netRoundLength, o.netTargets,
                                 o.netSpeed,    o.netObjects,    o.netStartLevel};
  // The order of head fixes offsets 0 to 48, one word each; UnpackGameOptions reads the same
  // offsets, so the two must change together.
  for (int i = 0; i < 13; ++i) le::PutU32(out + 4 * i, static_cast<std::uint32_t>(head[i]));
  std::memcpy(out + 52, o.unused52, 4);
  le::PutU32(out + 56, static_cast<std::uint32_t>(o.reserved56));
  std::memcpy(out + 60, o.unused60, 8);
  le::PutU32(out + 68, static_cast<std::uint32_t>(o.highestStage));
  std::memcpy(out + 72, o.scanCodes, kScanBytes);
  for (int i = 0; i < kBindingWords; ++i) le::PutU32(out + 92 + 4 * i, o.bindings[i]);
  le::PutU32(out + 172, static_cast<std::uint32_t>(o.netMaxPlayers));
}

void UnpackGameOptions(const std::uint8_t in[kGameOptionsBytes], GameOptionsBlock& o) {
  GameOptionsBlock d;
  // The defaults are built in a separate block, so each rejected field can be replaced alone while
  // its neighbours keep their loaded values.
  play::SetDefaultGameOptions(d, 1);
  o.difficulty = InRange(le::I32(in + 0), 0, 2, d.difficulty);
  o.resolution = InRange(le::I32(in + 4), 0, 1, d.resolution);
  o.detail = InRange(le::I32(in + 8), 0, 2, d.detail);
  // The music item at 100 percent pulls back one step above the mixer's 127.
  o.musicVolume = InRange(le::I32(in + 12), 0, MusicVolumeFromPercent(100), d.musicVolume);
  o.soundVolume = InRange(le::I32(in + 16), 0, 100, d.soundVolume);
  o.musicChoice = InRange(le::I32(in + 20), 0, 2, d.musicChoice);
  o.netConnection = InRange(le::I32(in + 24), 0, 1, d.netConnection);
  o.netSetting = le::I32(in + 28);
  o.netRoundLength = InRange(le::I32(in + 32), 0, 10, d.netRoundLength);
  o.netTargets = InRange(le::I32(in + 36), 0, 2, d.netTargets);
  // The menu's speed item reaches 0; a game's settings raise it to their floor.
  o.netSpeed = InRange(le::I32(in + 40), 0, 1000, d.netSpeed);
  o.netObjects = InRange(le::I32(in + 44), 0, 2, d.netObjects);
  o.netStartLevel = InRange(le::I32(in + 48), 0, 5, d.netStartLevel);
  std::memcpy(o.unused52, in + 52, 4);
  o.reserved56 = le::I32(in + 56);
  std::memcpy(o.unused60, in + 60, 8);
  o.highestStage = InRange(le::I32(in + 68), 1, 6, d.highestStage);
  std::memcpy(o.scanCodes, in + 72, kScanBytes);
  for (int i = 0; i < kBindingWords; ++i) {
    // Zero is accepted only where the default binding is also zero. 3 passes as a button and
    // 0x1C01 as a key, while 0x1C02 falls back to the default.
    const auto v = static_cast<std::uint32_t>(le::I32(in + 92 + 4 * i));
    // A key word keeps 1 in its low byte; anything else but a button number is damage.
    const bool sane = v == 0 ? d.bindings[i] == 0 : (v < 6 || (v & 0xFF) == 1);
    o.bindings[i] = sane ? v : d.bindings[i];
  }
  o.netMaxPlayers = InRange(le::I32(in + 172), 0, 2, d.netMaxPlayers);  // 2, 3 or 4 players
  // Must follow the copy of the scan codes above, which would otherwise overwrite it.
  o.scanCodes[option_key::kDismiss] = 0x01;
}

void ApplyGameOptionGlobals() {
  WorldOptions.Difficulty = WorldOptions.GameOptions.difficulty;
  SoundSettings.MusicVolume = WorldOptions.GameOptions.musicVolume;
  SoundSettings.SoundVolume = WorldOptions.GameOptions.soundVolume;
  SoundSettings.MusicChoice = WorldOptions.GameOptions.musicChoice;
}

// Both conversions add half the divisor to round to nearest. A percentage from 0 to 100 survives
// the trip through volume and back (50 gives 64, and 64 gives 50), but a volume may not: 2 gives 2
// percent, which gives 3.
std::int32_t MusicPercentFromVolume(std::int32_t volume) { return (volume * 100 + 64) / 128; }
std::int32_t MusicVolumeFromPercent(std::int32_t percent) { return (percent * 128 + 50) / 100; }

// Fills one page from the block. The item numbers here must match those in
// PullSettingsFromMenuPage, or a value would return to the wrong field.
void PushSettingsToMenuPage(std::int32_t page) {
  GameOptionsBlock& o = WorldOptions.GameOptions;
  switch (page) {
    case 1:
      for (int i = 0; i < 6; ++i) Set(1, i, o.bindings[kPage1Bindings[i]]);
      CopyKeyBindings();
      break;
    case 2:
      for (int i = 0; i < 9; ++i) Set(2, i, o.bindings[kPage2Bindings[i]]);
      CopyKeyBindingsWithDefaults();
      break;
    case 3:
      Set(3, 0, std::uint32_t(o.difficulty));
      Set(3, 1, std::uint32_t(o.resolution));
      Set(3, 2, std::uint32_t(o.detail));
      Set(3, 3, std::uint32_t(MusicPercentFromVolume(o.musicVolume)));
      Set(3, 4, std::uint32_t(o.soundVolume));
      Set(3, 5, std::uint32_t(o.musicChoice));
      // Recorded as already seen, so that showing the page does not by itself set off a volume
      // preview.
      g.lastPreviewed = o.soundVolume;
      break;
    case 4:
      Set(4, 0, std::uint32_t(o.netConnection));
      Set(4, 1, std::uint32_t(o.netRoundLength));
      Set(4, 2, std::uint32_t(o.netTargets));
      Set(4, 3, std::uint32_t(o.netSpeed));
      Set(4, 4, std::uint32_t(o.netObjects));
      Set(4, 5, std::uint32_t(o.netStartLevel));
      Set(4, 6, std::uint32_t(o.netMaxPlayers));
      break;
    case 5:
      Set(5, 0, std::uint32_t(MusicPercentFromVolume(o.musicVolume)));
      Set(5, 1, std::uint32_t(o.soundVolume));
      Set(5, 2, std::uint32_t(o.musicChoice));
      Set(5, 3, std::uint32_t(o.detail));
      g.lastPreviewed = o.soundVolume;
      break;
    // A page without a case returns before the pushed array is indexed.
    default: return;
  }
  g.pushed[page] = true;
}

// Overwrites the block with whatever the page's items hold, so a page should have been pushed
// first; MenuPagePushed tells whether it was.
void PullSettingsFromMenuPage(std::int32_t page) {
  GameOptionsBlock& o = WorldOptions.GameOptions;
  auto i32 = [page](int item) { return static_cast<std::int32_t>(Value(page, item)); };
  switch (page) {
    case 1:
      for (int i = 0; i < 6; ++i) o.bindings[kPage1Bindings[i]] = Value(1, i);
      CopyKeyBindings();
      break;
    case 2:
      for (int i = 0; i < 9; ++i) o.bindings[kPage2Bindings[i]] = Value(2, i);
      CopyKeyBindingsWithDefaults();
      break;
    case 3:
      o.difficulty = i32(0);
      o.resolution = i32(1);
      o.detail = i32(2);
      o.musicVolume = MusicVolumeFromPercent(i32(3));
      o.soundVolume = i32(4);
      o.musicChoice = i32(5);
      break;
    case 4:
      o.netConnection = i32(0);
      o.netRoundLength = i32(1);
      o.netTargets = i32(2);
      o.netSpeed = i32(3);
      o.netObjects = i32(4);
      o.netStartLevel = i32(5);
      o.netMaxPlayers = i32(6);
      break;
    case 5:
      o.musicVolume = MusicVolumeFromPercent(i32(0));
      o.soundVolume = i32(1);
      o.musicChoice = i32(2);
      o.detail = i32(3);
      break;
    default: return;
  }
  // The globals are copies of the block and would keep the old volume and difficulty without this.
  ApplyGameOptionGlobals();
}

bool MenuPagePushed(std::int32_t page) { return page >= 0 && page < kMenuValuePages && g.pushed[page]; }
void ForgetPushedMenuPages() {
  for (bool& p : g.pushed) p = false;
}

// A key word carries its scan code in the second byte: 0x1C01 gives 0x1C. Only the listed indices
// are written.
void CopyKeyBindings() {
  for (int i : {0, 1, 2, 3, 6, 7, 8, 9, 10})
    WorldOptions.GameOptions.scanCodes[i] = static_cast<std::uint8_t>(WorldOptions.GameOptions.bindings[i] >> 8);
}

void CopyKeyBindingsWithDefaults() {
  GameOptionsBlock& o = WorldOptions.GameOptions;
  const std::uint32_t fire = o.bindings[option_key::kFire], reload = o.bindings[option_key::kReload];
  // Words below 6 are button numbers and are stored as they stand, while keys store their second
  // byte. Fire as 2 stores 2 with the flag at 0; as 0x1D01 it stores 0x1D with the flag at 1. The
  // flags are needed because the stored byte alone cannot tell a button from a key.
  OptionPages.FireIsKey = fire >= 6;
  OptionPages.ReloadIsKey = reload >= 6;
  o.scanCodes[option_key::kFire] = static_cast<std::uint8_t>(OptionPages.FireIsKey ? fire >> 8 : fire);
  o.scanCodes[option_key::kReload] = static_cast<std::uint8_t>(OptionPages.ReloadIsKey ? reload >> 8 : reload);
  // Relies on the indices from kWeapon1 to kBoard being consecutive.
  for (int i = option_key::kWeapon1; i <= option_key::kBoard; ++i)
    o.scanCodes[i] = static_cast<std::uint8_t>(o.bindings[i] >> 8);
}

void ClampMenuOption() {
  // Choosing the fallback by side turns InRange into a clamp: 0 becomes 1 and 9 becomes 6.
  WorldOptions.GameOptions.highestStage =
      InRange(WorldOptions.GameOptions.highestStage, 1, 6, WorldOptions.GameOptions.highestStage < 1 ? 1 : 6);
  // The item counts from 0 and the stage from 1, so stage 6 is written as 5.
  SetItemValue(MenuModule.Menu, 4, 5, static_cast<std::uint32_t>(WorldOptions.GameOptions.highestStage - 1), 1);
}

// Plays the test sound when the volume has changed since the last call, at most once in 30 steps
// after the first, so dragging the item does not start a sound for each value.
void PreviewSoundVolume() {
  if (SoundSettings.SoundVolume != g.lastPreviewed) {
    const std::uint64_t now = OptionPages.OptionStepCounter ? OptionPages.OptionStepCounter() : 0;
    if (!g.previewPlayed || now - g.lastPreviewStep >= 30) {
      if (OptionPages.PlayVolumeTestSound) OptionPages.PlayVolumeTestSound(SoundSettings.SoundVolume);
      g.previewPlayed = true;
      g.lastPreviewStep = now;
    }
  }
  // Updated even when the sound was held back, so only a further change can trigger the next
  // preview.
  g.lastPreviewed = SoundSettings.SoundVolume;
}

// The options block is the world's: its own reset puts it back.
void RenewOptionPages() {
  // This also drops the installed step counter and sound player, which must be installed again
  // before a preview can be heard.
  OptionPages = OptionPageValues{};
  g = State{};
  play::ResetGameOptions();
}

}  // namespace ui
