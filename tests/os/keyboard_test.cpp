// The keyboard queue and the key table.
#include <gtest/gtest.h>

#include <set>

#include "os/keyboard.h"

namespace {

// Checks the buffered key events and the table that ties usages, scan codes, names and characters
// together. Events go in through PushKeyEvent and come out through ReadKeyEvents, but only while
// the keyboard is started and acquired. That state is process-wide, so the queue tests run between
// a start and a stop, while the table tests need neither.
class KeyboardQueue : public ::testing::Test {
 protected:
  void SetUp() override { os::StartKeyboard(); }
  void TearDown() override { os::StopKeyboard(); }
};

// Uses no fixture, so the service is stopped; acquiring it does not start it either.
TEST(KeyboardService, IsANoOpWhenNotStarted) {
  os::StopKeyboard();
  os::PushKeyEvent(0x01, true);
  EXPECT_EQ(os::PendingKeyEvents(), 0);
  os::KeyEvent e[4];
  EXPECT_EQ(os::ReadKeyEvents(e, 4), 0);
  os::AcquireKeyboard(true);
  os::PushKeyEvent(0x01, true);
  EXPECT_EQ(os::PendingKeyEvents(), 0);
}

TEST_F(KeyboardQueue, KeepsOrderAndTheNewestWhenFull) {
  // Odd codes are presses and even ones releases. Codes 1 to 3 are pushed out, so the first one
  // read is 4, a release with state 0. The last is kKeyQueueSize + 3, which is a press only while
  // the queue size is even.
  for (int i = 1; i <= os::kKeyQueueSize + 3; ++i) os::PushKeyEvent(static_cast<std::uint8_t>(i), i % 2 == 1);
  ASSERT_EQ(os::PendingKeyEvents(), os::kKeyQueueSize);
  // Must have room for at least kKeyQueueSize events, or the read comes up short.
  os::KeyEvent e[32];
  ASSERT_EQ(os::ReadKeyEvents(e, 32), os::kKeyQueueSize);
  EXPECT_EQ(e[0].scan, 4) << "the three oldest made room";
  EXPECT_EQ(e[0].state, 0);
  EXPECT_EQ(e[os::kKeyQueueSize - 1].scan, os::kKeyQueueSize + 3);
  EXPECT_EQ(e[os::kKeyQueueSize - 1].state, 0x80);
  EXPECT_EQ(os::PendingKeyEvents(), 0);
}

TEST_F(KeyboardQueue, AnUnacquiredDeviceTakesNothingAndForgetsOnReacquire) {
  os::PushKeyEvent(0x1E, true);
  os::AcquireKeyboard(false);
  EXPECT_EQ(os::PendingKeyEvents(), 0);
  os::PushKeyEvent(0x1F, true);
  EXPECT_EQ(os::PendingKeyEvents(), 0);
  // Neither 0x1E, queued before the device was given up, nor 0x1F, pushed while it was, may come
  // back; only 0x20 is read.
  os::AcquireKeyboard(true);
  os::PushKeyEvent(0x20, true);
  os::KeyEvent e[4];
  ASSERT_EQ(os::ReadKeyEvents(e, 4), 1);
  EXPECT_EQ(e[0].scan, 0x20);
  os::PushKeyEvent(0, true);
  EXPECT_EQ(os::PendingKeyEvents(), 0) << "scan code 0 is no key";
}

TEST(KeyTable, MapsUsagesToExactScanCodes) {
  // USB usages (the backends' numbering) of keys whose codes the settings store.
  const struct {
    std::uint16_t usage;
    std::uint8_t scan;
    const char* name;
  } cases[] = {
      {41, 0x01, "Esc"},        {69, 0x58, "F12"},          {228, 0x9D, "Right Ctrl"},
      {230, 0xB8, "Right Alt"}, {88, 0x9C, "Num Enter"},    {84, 0xB5, "Num /"},
      {82, 0xC8, "Up"},         {80, 0xCB, "Left"},         {79, 0xCD, "Right"},
      {81, 0xD0, "Down"},       {40, 0x1C, "Enter"},        {224, 0x1D, "Ctrl"},
      {225, 0x2A, "Shift"},     {229, 0x36, "Right Shift"}, {4, 0x1E, "A"},
      {44, 0x39, "Space"},      {95, 0x47, "Num 7"},        {74, 0xC7, "Home"},
      {76, 0xD3, "Delete"},     {72, 0xC5, "Pause"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::ScanFromUsage(c.usage), c.scan) << c.name;
    EXPECT_STREQ(os::KeyName(c.scan), c.name);
  }
  EXPECT_EQ(os::ScanFromUsage(0), 0);
  EXPECT_EQ(os::ScanFromUsage(1000), 0);
  // An unknown code gives an empty string, not a null pointer.
  EXPECT_STREQ(os::KeyName(0xFF), "");
}

TEST(KeyTable, EveryUsageHasOneCodeAndEveryCodeAName) {
  std::size_t n = 0;
  const os::KeyInfo* table = os::KeyTable(&n);
  ASSERT_GT(n, 100u);
  std::set<std::uint16_t> usages;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(usages.insert(table[i].usage).second) << "usage " << table[i].usage << " twice";
    EXPECT_NE(table[i].scan, 0);
    EXPECT_NE(table[i].name[0], 0);
    // Compares codes rather than entries, so two usages sharing one scan code would pass; only a
    // repeated usage fails.
    EXPECT_EQ(os::FindKeyByScan(table[i].scan)->scan, table[i].scan);
  }
}

TEST(KeyTable, NamesTheKeyOfAKeyMessageWord) {
  // Left arrow: keyboard scan code 0x4B with the extended flag.
  EXPECT_STREQ(os::KeyNameForKeyWord(0x014BCB01), "Left");
  EXPECT_STREQ(os::KeyNameForKeyWord(0x004B0001), "Num 4");
  EXPECT_STREQ(os::KeyNameForKeyWord(0x00010001), "Esc");
}

TEST(KeyTable, CharactersFollowTheModifiers) {
  EXPECT_EQ(os::KeyToChar(0x1E, false, false, false), 'a');
  EXPECT_EQ(os::KeyToChar(0x1E, true, false, false), 'A');
  EXPECT_EQ(os::KeyToChar(0x02, true, false, false), '!');
  // Ctrl with a letter gives its place in the alphabet, so A is 1.
  EXPECT_EQ(os::KeyToChar(0x1E, false, true, false), 1) << "Ctrl+A";
  // Ctrl and Alt together count as AltGr and give no character, not the control code.
  EXPECT_EQ(os::KeyToChar(0x1E, false, true, true), 0) << "AltGr";
  EXPECT_EQ(os::KeyToChar(0x3B, false, false, false), 0) << "F1 types nothing";
}

}  // namespace
