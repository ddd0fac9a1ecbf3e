// `InfoPanel`: the big round messages (round over, level intro, information,
// network result, pause and waiting notices) and the rising score pop-ups.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "shell/ui/panel_command.h"
#include "shell/ui/text_item.h"

constexpr int kScorePopupCount = 10;
constexpr int kInfoTextCount = 11;
// The fields of texts 1..11, with their terminating zero.
constexpr std::size_t kInfoTextSizes[kInfoTextCount] = {20, 20, 20, 20, 40, 40, 40, 40, 24, 24, 27};
constexpr std::size_t kInfoTextMax = 40;

struct InfoPanel {
  std::int32_t screenWidth = 640, screenHeight = 480;
  const GlyphFontRef* fontSet = nullptr;
  char texts[kInfoTextCount][kInfoTextMax] = {};  // text n at index n - 1, cut at its field
  std::int8_t kind = 0;
  TextItem popups[kScorePopupCount];
  TextItem itemA, itemB, itemC;
  std::int32_t state = 0;  // 0 idle, 8 showing, 16 hiding
};

extern InfoPanel Info;

namespace ui {

// texts: eleven texts (null ones are empty); each is cut at its field's size.
void SetInfoPanelTexts(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet,
                       const char* const texts[kInfoTextCount]);
// The level's eleven texts from the string table; name stands in the winner's
// place ("XXX" when null).
std::array<const char*, kInfoTextCount> LevelInfoTexts(const char* name = nullptr);
// The same with the information message of a round whose every target is down.
std::array<const char*, kInfoTextCount> AllClearInfoTexts();
// 0, or the kind whose hide has just ended.
std::int32_t UpdateInfoPanel(std::uint32_t word);
void DrawInfoPanel(std::int32_t dx, std::int32_t dy);
// sizeClass 0: by the points.
void SpawnScorePopup(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t sizeClass);
// Every pop-up re-initialised for the screen size (the end of a round, a level start).
void ClearScorePopups();

void RenewInfoPanel();

}  // namespace ui
