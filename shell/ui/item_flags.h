// The flag bits, sizes and effect words of the text and picture widgets, which their motion steps read too.
#pragma once
#include <cstddef>
#include <cstdint>

// The motion bits: an item is at rest when none of them is set.
constexpr std::uint32_t ItemBusyMask = 0x7F8;

namespace text_item {
constexpr std::uint32_t kActive = 0x1;
constexpr std::uint32_t kShown = 0x2;
constexpr std::uint32_t kCentred = 0x4;
constexpr std::uint32_t kEnterRight = 0x8;
constexpr std::uint32_t kEnterLeft = 0x10;
constexpr std::uint32_t kRise = 0x20;
constexpr std::uint32_t kDrop = 0x40;
constexpr std::uint32_t kLeaveLeft = 0x80;
constexpr std::uint32_t kLeaveRight = 0x100;
constexpr std::uint32_t kLeaveUp = 0x200;
constexpr std::uint32_t kLeaveDown = 0x400;
constexpr std::uint32_t kEntryBits = 0x78;
constexpr std::uint32_t kFontPulseOnce = 0x200000;
constexpr std::uint32_t kFontPulse = 0x400000;
constexpr std::uint32_t kSpacingPulseOnce = 0x2000000;
constexpr std::uint32_t kSpacingPulse = 0x4000000;
constexpr std::uint32_t kShadow = 0x80000000u;
constexpr std::size_t kTextSize = 128;
// Characters a text keeps after the two-character spacing prefix.
constexpr std::size_t kTextMax = 125;
constexpr std::uint8_t kPictureRefByte = 0xFE;
constexpr std::uint16_t kKeepStyle = 1234;

// An effect word (SetTextItemEffect, LayoutTextItem), four bits a value: the font
// step, the bounds it pulses between and the bounds of the letter spacing.
constexpr std::uint32_t TextEffect(std::uint32_t fontStep, std::uint32_t fontStepMax, std::uint32_t fontStepMin,
                                   std::uint32_t spacingMin = 0, std::uint32_t spacingMax = 0) {
  return fontStep | fontStepMax << 4 | fontStepMin << 8 | spacingMin << 12 | spacingMax << 16;
}
// Font step 3, standing still: the lines of the menus, boards and panels.
constexpr std::uint32_t kSteadyEffect = TextEffect(3, 3, 3);
// Font step 4, the spacing pulsing up to 3: the titles of the menus and boards.
constexpr std::uint32_t kTitleEffect = TextEffect(4, 4, 4, 0, 3);
}  // namespace text_item
