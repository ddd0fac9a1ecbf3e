// The `PanelCommand` words that drive the boards and panels, and their answers.
#pragma once
#include <cstdint>

constexpr std::uint32_t kPanelShowBit = 8;  // with the kind or effect in bits 9..11
constexpr std::uint32_t kPanelHideBit = 0x10;
constexpr std::uint32_t kPanelSecondHide = 0x1000;  // 0x1010: the board's second hide effect
constexpr std::uint32_t kPanelRevealBit = 0x4000;

namespace ui {

constexpr std::uint32_t PanelShowWord(int kind) { return kPanelShowBit | static_cast<std::uint32_t>(kind & 7) << 9; }

}  // namespace ui

constexpr std::int32_t kPanelShowDone = 1;
constexpr std::int32_t kPanelHideDone = 2;
constexpr std::int32_t kPanelRevealDone = 3;
