// The letter picker and the name list, opened and driven by injected input.
#include <cstring>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "platform/input.h"
#include "shell/ui/letter_picker.h"
#include "shell/ui/name_list.h"

namespace {
using namespace panels;

// Drives the letter picker and the name list through their update functions and reads back the
// shared LetterPicker and NameList state. The picker gets its input in three ways: bits passed to
// the update, a key that the installed source reads from gKey, and the mouse position in
// InputLayer. The helpers give an input in one update and then run updates without input until the
// state is 0 again, so that checks see the finished result. Both modules are renewed around their
// tests, since their state is global.
int gKey = 0;
std::vector<int> gSounds;

class LetterPickerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewLetterPicker();
    gKey = 0;
    gSounds.clear();
    InputLayer.MouseX = InputLayer.MouseY = 0;
    // Lambdas without captures can reach only globals, which is why the key and the recorded codes
    // are kept outside the fixture.
    ui::SetPickerCallback([](std::int32_t e) { gSounds.push_back(e); });
    ui::SetPickerKeySource([] { return gKey; });
  }
  void TearDown() override {
    ui::RenewLetterPicker();
    PanelTest::TearDown();
  }
  // Mode 2 is the open picker. A failed ASSERT here leaves this helper, not the test that called
  // it.
  void Open(const char* initial = "") {
    ui::BuildLetterPicker(kW, kH, WidgetEnv.FontSetA, "NAME", "OK", initial);
    Settle();
    ASSERT_EQ(LetterPicker.mode, 2);
  }
  // Updates until the picker is idle again; the answers.
  int Settle(int limit = 2000) {
    int closed = 0;
    // At least one update runs even if the state is already 0. The answers are or-ed, so a close
    // reported midway is not lost.
    for (int i = 0; i < limit && (LetterPicker.state != 0 || i == 0); ++i) closed |= ui::UpdateLetterPicker(0);
    return closed;
  }
  int Send(std::uint32_t input) {
    int closed = ui::UpdateLetterPicker(input);
    closed |= Settle();
    return closed;
  }
  // The key is held while the picker settles and then released with one more update; without that
  // release a second 'a' would count as the first still held.
  void Type(int key) {
    gKey = key;
    ui::UpdateLetterPicker(0);
    Settle();
    gKey = 0;
    ui::UpdateLetterPicker(0);
  }
};

TEST_F(LetterPickerTest, TheSnakeGridAndItsLabels) {
  struct Case {
    int row, col, cell;
    // Even rows number their cells from left to right, odd rows from right to left: row 3, column
    // 5 is 39 - 5 = 34. The labels still read from left to right.
    const char* label;
  } cases[] = {{0, 0, 0, "0"},  {0, 9, 9, "9"},  {1, 0, 19, "A"}, {1, 9, 10, "J"},
               {2, 0, 20, "K"}, {3, 0, 39, "U"}, {3, 5, 34, "Z"}, {4, 9, 49, "<"}};
  Open();
  for (const auto& c : cases) {
    EXPECT_EQ(ui::PickerCellAt(c.row, c.col), c.cell);
    EXPECT_STREQ(LetterPicker.cells[c.cell].label, c.label) << c.cell;
  }
  // Cells stand on the grid from ((W - 500) / 2, (H - 220) / 2).
  const TextItem& a = LetterPicker.cells[19].item;
  EXPECT_GE(a.x, (kW - 500) / 2);
  EXPECT_LT(a.x, (kW - 500) / 2 + 50);
  EXPECT_EQ(a.y, (kH - 220) / 2 + 44);
}

TEST_F(LetterPickerTest, CursorKeysMoveAlongTheRowsAndToOk) {
  Open();
  EXPECT_EQ(LetterPicker.currentCell, 0);
  Send(kPickerLeft);  // stops at the row's end
  EXPECT_EQ(LetterPicker.currentCell, 0);
  Send(kPickerDown);  // same column, row 1 runs right to left
  EXPECT_EQ(LetterPicker.currentCell, 19);
  Send(kPickerRight);  // in a right-to-left row the number falls
  EXPECT_EQ(LetterPicker.currentCell, 18);
  // From 18 (row 1, column 1) the column is kept: 21, 38, 41.
  for (int i = 0; i < 3; ++i) Send(kPickerDown);
  EXPECT_EQ(LetterPicker.currentCell, 41);
  Send(kPickerDown);
  EXPECT_EQ(LetterPicker.currentCell, kPickerOkCell);
  Send(kPickerUp);
  EXPECT_EQ(LetterPicker.currentCell, kPickerDeleteCell);
}

TEST_F(LetterPickerTest, TypingActivatesCellsAndOkClosesWithTheText) {
  Open();
  Type('b');
  Type('o');
  Type('b');
  EXPECT_STREQ(ui::GetPickerText(), "BOB");
  EXPECT_EQ(gSounds, (std::vector<int>{0, 0, 0}));
  Type(kPickerBackspace);
  EXPECT_STREQ(ui::GetPickerText(), "BO");
  // A held key types once.
  gKey = 'x';
  for (int i = 0; i < 5; ++i) {
    ui::UpdateLetterPicker(0);
    Settle();
  }
  gKey = 0;
  EXPECT_STREQ(ui::GetPickerText(), "BOX");
  gKey = kPickerEnter;
  // The close may be answered by this update or by a later one while settling, so both are or-ed.
  int closed = ui::UpdateLetterPicker(0);
  gKey = 0;
  closed |= Settle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(LetterPicker.mode, 0);
  EXPECT_STREQ(ui::GetPickerText(), "BOX");
  ClearCanvas();
  ui::DrawLetterPicker();
  EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
}

TEST_F(LetterPickerTest, OkWithNoTextDoesNotCloseAndTheTextIsBounded) {
  Open();
  Send(kPickerUp);
  // From row 0 four downs reach row 4 and the fifth reaches OK.
  for (int i = 0; i < 5; ++i) Send(kPickerDown);
  ASSERT_EQ(LetterPicker.currentCell, kPickerOkCell);
  EXPECT_EQ(Send(kPickerActivate), 0);
  EXPECT_EQ(LetterPicker.mode, 2);
  // Every letter fits until the line's width: 136 pixels at font step 3 (11 pixels a box).
  for (int i = 0; i < 30; ++i) Type('a');
  // 12 boxes take 132 of the 136 pixels; a 13th would need 143.
  EXPECT_EQ(std::strlen(ui::GetPickerText()), 12u);
  // A long initial text is cut by bytes and by width.
  ui::RenewLetterPicker();
  Open(std::string(100, 'Q').c_str());
  EXPECT_LT(std::strlen(ui::GetPickerText()), kPickerTextSize);
}

TEST_F(LetterPickerTest, TheMouseChoosesTheCellUnderIt) {
  Open();
  const TextItem& k = LetterPicker.cells[20].item;
  InputLayer.MouseX = k.x + 2;
  InputLayer.MouseY = k.y + 2;
  // No input bit is passed: the mouse position alone moves the choice.
  ui::UpdateLetterPicker(0);
  EXPECT_EQ(LetterPicker.currentCell, 20);
  Send(kPickerActivate | kPickerFromMouse);
  EXPECT_STREQ(ui::GetPickerText(), "K");
  InputLayer.MouseX = InputLayer.MouseY = 1;  // over nothing: a click does nothing
  ui::UpdateLetterPicker(0);
  Send(kPickerActivate | kPickerFromMouse);
  EXPECT_STREQ(ui::GetPickerText(), "K");
}

class NameListTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewNameList();
    InputLayer.MouseX = InputLayer.MouseY = 0;
  }
  void TearDown() override {
    ui::RenewNameList();
    PanelTest::TearDown();
  }
  std::uint32_t Send(std::uint32_t input) {
    std::uint32_t r = ui::UpdateNameList(input);
    // Stops at the first answer that is not 0, so later updates cannot replace it.
    for (int i = 0; i < 3000 && r == 0 && NameList.state != 0; ++i) r = ui::UpdateNameList(0);
    return r;
  }
};

TEST_F(NameListTest, OpensMovesAndReportsTheChosenSlot) {
  EXPECT_STREQ(NameList.names[4], "- NEW NAME -");
  // Slot 13 lands in slot 3, as the check below shows.
  ui::SetNameListName(13, "ALICE");
  ui::BuildNameList(kW, kH, WidgetEnv.FontSetA, "PLAYERS", "EMPTY");
  Send(0);
  EXPECT_STREQ(NameList.names[3], "ALICE");
  EXPECT_STREQ(NameList.names[0], "EMPTY");
  const int y0 = (kH - 310) / 2;
  EXPECT_EQ(NameList.items[5].y, y0 + 35 * 5);
  ui::DrawNameList();
  EXPECT_GT(LitIn(0, 0, kW, kH), 0);
  // Input 2 moves down and 1 moves up: from slot 0 to 3, back to 2, and to 3 again.
  for (int i = 0; i < 3; ++i) Send(2);
  Send(1);
  Send(2);
  EXPECT_EQ(NameList.currentSlot, 3);
  EXPECT_EQ(Send(4), 3u | kNameListUsedSlot);
  ClearCanvas();
  ui::DrawNameList();
  EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
}

TEST_F(NameListTest, AClearedSlotReportsEmptyAndNamesAreBounded) {
  ui::SetNameListName(0, std::string(80, 'n').c_str());
  EXPECT_EQ(std::strlen(NameList.names[0]), kNameListNameSize - 1);
  ui::BuildNameList(kW, kH, WidgetEnv.FontSetA, "PLAYERS", "EMPTY");
  Send(0);
  Send(kNameListClear);
  EXPECT_STREQ(NameList.names[0], "EMPTY");
  Send(1);  // stays within 0..9
  EXPECT_EQ(NameList.currentSlot, 0);
  // Slot 0 by itself would look like no answer; the flag beside the slot number makes the answer
  // non-zero.
  EXPECT_EQ(Send(0x10), 0u | kNameListEmptySlot);
}

}  // namespace
