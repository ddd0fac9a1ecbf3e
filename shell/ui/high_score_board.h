// `HighScoreBoard`: ten rows of rank, name, label with value and score that fly
// in with one of six effects, are revealed one by one and fly out again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui/panel_command.h"
#include "shell/ui/text_item.h"

constexpr int kBoardRows = 10;
constexpr std::size_t kBoardNameSize = 30;
constexpr std::size_t kBoardLabelFieldSize = 22;
constexpr std::size_t kBoardHeadingSize = 52;
constexpr std::size_t kBoardLabelTextSize = 20;

struct HighScoreRow {
  char name[kBoardNameSize] = "QUELLMARK";  // upper-cased by SetHighScoreRow
  char nameRef[8] = {};                     // the PictureRef of its rendered name
  char label[kBoardLabelFieldSize] = {};    // the PictureRef of its rendered label
  std::uint32_t score = 210000;
  std::uint32_t value = 1;
  std::uint16_t colour1 = 0, colour2 = 0;
  TextItem rankItem, nameItem, labelItem, scoreItem;
};

struct HighScoreBoard {
  TextItem heading;
  std::int32_t state = 0;  // 0 idle, 8 showing, 16 hiding, 0x4000 revealing
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t revealRow = 0;
  std::uint16_t savedColour1 = 0, savedColour2 = 0;
  const GlyphFontRef* fontSet = nullptr;
  char headingText[kBoardHeadingSize] = {};
  char labelText[kBoardLabelTextSize] = {};
  HighScoreRow rows[kBoardRows + 1];
};

extern HighScoreBoard ScoreBoard;

namespace ui {

// row is taken modulo 10; the name is upper-cased and cut at its field.
void SetHighScoreRow(int row, const char* name, std::uint16_t value, std::int32_t score);
void InitHighScoreBoard(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* heading,
                        const char* labelUnused);
// 1 show done, 2 hide done, 3 reveal done, else 0.
std::int32_t UpdateHighScoreBoard(std::uint32_t word);
std::int32_t DrawHighScoreBoard();
// 0xFE and the number in decimal, a "0" before numbers below 100.
void MakePictureRef(int number, char* out, std::size_t cap);

void RenewHighScoreBoard();

}  // namespace ui
