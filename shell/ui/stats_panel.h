// `StatsPanel`: the end-of-round statistics: a heading and five rows of a label
// and a value that fly in, are revealed one by one and fly out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui/panel_command.h"
#include "shell/ui/text_item.h"

constexpr int kStatsRows = 5;
constexpr std::size_t kStatsLabelSize = 32;
constexpr std::size_t kStatsTimeSize = 8;

struct StatsRow {
  std::uint16_t colour1 = 0, colour2 = 0;
  std::int32_t value = 0;
  TextItem labelItem;
  TextItem valueItem;
};

struct StatsPanel {
  std::int32_t state = 0;  // 0 idle, 8 showing, 16 hiding, 0x4000 revealing
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t revealRow = 0;
  std::uint16_t savedColour1 = 0, savedColour2 = 0;
  std::int32_t extraValue = 0;
  const GlyphFontRef* fontSet = nullptr;
  char labels[kStatsRows][kStatsLabelSize] = {};
  char heading[kStatsLabelSize] = {};
  char timeText[kStatsTimeSize] = {};
  StatsRow rows[kStatsRows + 1];  // the sixth row's label item is the heading
};

extern StatsPanel Stats;

namespace ui {

// labels: five texts; a, b the shots and hits, c the score.
void InitStatsPanel(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* heading,
                    const char* const labels[kStatsRows], std::int32_t a, std::int32_t b, std::int32_t c,
                    std::int32_t extra, const char* timeText);
// 1 show done, 2 hide done, 3 reveal done, else 0.
std::int32_t UpdateStatsPanel(std::uint32_t word);
std::int32_t DrawStatsPanel();
void ShowStatsRow();
void HideStatsRow();
// The hit rate of row 2: b * 100 / a truncated, 0 when a is 0.
std::int32_t StatsPercent(std::int32_t a, std::int32_t b);

void RenewStatsPanel();

}  // namespace ui
