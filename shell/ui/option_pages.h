// The checks and the image of `GameOptions` (the block and its defaults are the
// world's), and the option and key-binding value pages of the menu that edit it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/play/game_options.h"

using OptionStepCounterFn = std::uint64_t (*)();
using VolumeTestSoundFn = void (*)(std::int32_t volume);
struct OptionPageValues {
  // Whether the fire and reload bindings are keys (6 or more) rather than buttons.
  std::uint8_t FireIsKey = 0, ReloadIsKey = 0;
  // What the shell installs for the volume preview: the step counter and the
  // player of the "VOLTEST.WAV" voice.
  OptionStepCounterFn OptionStepCounter = nullptr;
  VolumeTestSoundFn PlayVolumeTestSound = nullptr;
};
extern OptionPageValues OptionPages;

namespace ui {

// Little-endian image of the block and back; Unpack puts every field that is out
// of its range back to its default, and forces the dismiss key to Escape.
void PackGameOptions(const GameOptionsBlock& o, std::uint8_t out[kGameOptionsBytes]);
void UnpackGameOptions(const std::uint8_t in[kGameOptionsBytes], GameOptionsBlock& o);

// The block is the one record of the options; the values the world and the sound
// read follow it (Apply), or are taken back into it (Collect).
void ApplyGameOptionGlobals();

void PushSettingsToMenuPage(std::int32_t page);
void PullSettingsFromMenuPage(std::int32_t page);
// Whether a page has been filled from the block since the settings were loaded:
// only such a page is pulled back.
bool MenuPagePushed(std::int32_t page);
void ForgetPushedMenuPages();
void CopyKeyBindings();
void CopyKeyBindingsWithDefaults();
void ClampMenuOption();
void PreviewSoundVolume();
// Music level in percent and back.
std::int32_t MusicPercentFromVolume(std::int32_t volume);
std::int32_t MusicVolumeFromPercent(std::int32_t percent);

void RenewOptionPages();

}  // namespace ui
