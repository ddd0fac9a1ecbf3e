// The weapon board: switches, reloads, clips and upgrades, the board's choice and the round row.
#include "shell/ui/weapon_board.h"

#include <vector>

#include "panel_fixture.h"
#include "platform/input.h"

namespace {
using namespace panels;

// Drives the weapon board through WeaponBoardCommand: a non-zero word is a command, and 0 is an
// empty update that moves a running animation on by one call. Send and Settle collect the non-zero
// answers in order, so a test can compare a whole sequence. The board reports a chosen weapon
// through a callback, which captures nothing and therefore writes to this global list. The board's
// state is global too and is renewed around each test.
std::vector<int> gSelected;

class WeaponBoardTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    gSelected.clear();
    // Parks the pointer away from the HUD weapon, so that only the hover test counts.
    InputLayer.MouseX = InputLayer.MouseY = 600;
    ui::RenewWeaponBoardState();
    ui::ResetWeaponBoard(kW, kH, [](std::int32_t w) { gSelected.push_back(w); });
    // Lets the first weapon finish its entry, so that tests begin with the board at rest.
    Settle();
  }
  void TearDown() override {
    ui::RenewWeaponBoardState();
    PanelTest::TearDown();
  }
  // Empty updates until the board answers or stands still; the answers seen.
  std::vector<int> Settle(int limit = 400) {
    std::vector<int> results;
    for (int i = 0; i < limit; ++i) {
      const int r = ui::WeaponBoardCommand(0);
      if (r) results.push_back(r);
      // Makes at least four updates before trusting that the board is still; the limit ends the
      // loop if it never comes to rest.
      if (!Board.running && !Board.queued && r == 0 && i > 2) break;
    }
    return results;
  }
  // The command's own answer comes first, then those given while the movement runs out.
  std::vector<int> Send(std::uint32_t word) {
    std::vector<int> results;
    const int r = ui::WeaponBoardCommand(word);
    if (r) results.push_back(r);
    for (int x : Settle()) results.push_back(x);
    return results;
  }
  // Drops the answers; for tests that need an exact number of updates rather than rest.
  static void Idle(int calls) {
    for (int i = 0; i < calls; ++i) ui::WeaponBoardCommand(0);
  }
  // Counts the round images in view, which can be fewer than the rounds left: a clip of 20 shows
  // 7.
  static int ActiveRounds() {
    int n = 0;
    for (const auto& img : Board.roundImages) n += (img.flags & text_item::kActive) != 0;
    return n;
  }
  void EmptyClip() {
    while (ui::GetRoundsLeft(0) > 0) ui::FireRound();
  }
};

TEST_F(WeaponBoardTest, StartsWithThePistolShown) {
  EXPECT_EQ(ui::GetCurrentWeapon(), 1);
  EXPECT_TRUE(Board.boardBits & kBoardBitShown);
  EXPECT_EQ(ui::GetRoundsLeft(0), 5);
  EXPECT_EQ(ActiveRounds(), 5);
  // Weapon w is bit w - 1, so the pistol, weapon 1, is bit 0.
  EXPECT_EQ(Board.ownedMask, 1u);
}

TEST_F(WeaponBoardTest, ASwitchToTheCurrentOrAnUnownedWeaponDoesNothing) {
  // Weapon 1 is already in hand; 3 and 6 are not owned.
  for (std::uint32_t w : {1u, 3u, 6u}) {
    EXPECT_TRUE(Send(kBoardHighlight | w).empty()) << w;
    EXPECT_EQ(ui::GetCurrentWeapon(), 1);
    EXPECT_EQ(Board.running, 0u);
    EXPECT_TRUE(gSelected.empty());
  }
}

TEST_F(WeaponBoardTest, ASwitchFliesOutSelectsAndRisesIn) {
  ui::SetOwnedWeapons(0b101);  // pistol and sub-machine gun
  ui::SetClipCount(3, 2);
  const auto results = Send(kBoardHighlight | 3);
  // Two answers from one command: the first when the weapon has changed, the second when the new
  // one has risen into place.
  EXPECT_EQ(results, (std::vector<int>{kBoardSwitched, kBoardShown}));
  EXPECT_EQ(gSelected, std::vector<int>{3});
  EXPECT_EQ(ui::GetCurrentWeapon(), 3);
  EXPECT_EQ(Board.slots[3].flags, kSlotCurrent);
  EXPECT_EQ(Board.slots[1].flags, 0u);
}

TEST_F(WeaponBoardTest, ThePistolReloadsWithoutClipsAndShowsNoDigit) {
  EmptyClip();
  EXPECT_EQ(ui::GetRoundsLeft(0), 0);
  Send(kBoardReloadWord | 1);
  EXPECT_EQ(ui::GetRoundsLeft(0), 5);
  // The count is still 1 after the reload, so the pistol used no clip.
  EXPECT_EQ(ui::GetClipCount(1), 1);
  ClearCanvas();
  ui::DrawWeaponBoard();
  // Something must be drawn, or the missing digit below would prove nothing. The digits 0 to 9 are
  // the pictures 12 to 21.
  EXPECT_TRUE(Drew(0));
  EXPECT_EQ(DrawsIn(12, 21), 0);
}

TEST_F(WeaponBoardTest, AReloadUsesAClipAndTheDigitShowsWhatIsLeft) {
  ui::SetOwnedWeapons(0b11);
  ui::SetClipCount(2, 3);
  Send(kBoardHighlight | 2);
  ASSERT_EQ(ui::GetCurrentWeapon(), 2);
  EmptyClip();
  // No weapon number in the word: the weapon in hand is reloaded. In the same way 0 asks
  // GetRoundsLeft and GetClipCount about the weapon in hand.
  const auto results = Send(kBoardReloadWord);
  EXPECT_FALSE(results.empty());
  EXPECT_EQ(results.back(), kBoardBusy);
  EXPECT_EQ(ui::GetRoundsLeft(0), 10);
  EXPECT_EQ(ui::GetClipCount(0), 2);
  ClearCanvas();
  ui::DrawWeaponBoard();
  // Two clips are left of three, so the digit is picture 14.
  EXPECT_TRUE(Drew(12 + 2));
  // A full clip does not reload.
  Send(kBoardReloadWord);
  EXPECT_EQ(ui::GetClipCount(0), 2);
}

TEST_F(WeaponBoardTest, ClipCountsStopAtNine) {
  struct Case {
    int given, stored;
  } cases[] = {{12, 9}, {9, 9}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    // Weapon 2 is not owned here, yet its count is stored, held between 0 and 9.
    ui::SetClipCount(2, c.given);
    EXPECT_EQ(ui::GetClipCount(2), c.stored) << c.given;
  }
}

TEST_F(WeaponBoardTest, AClipUpgradeWaitsForTheNextReloadAndGaugesTakeNone) {
  ui::SetOwnedWeapons(0b10011);
  ui::SetPendingClipSize(2, 14);
  ui::SetPendingClipSize(5, 30);
  // The new size is only set aside: weapon 2 keeps 10 until its reload makes it 14. For weapon 5,
  // a gauge, nothing is set aside.
  EXPECT_EQ(ui::GetClipSize(2), 10);
  EXPECT_EQ(Board.pendingClipSizes[5], 0);
  ui::SetClipCount(2, 2);
  ui::ReloadWeapon(2);
  EXPECT_EQ(ui::GetClipSize(2), 14);
  EXPECT_EQ(ui::GetRoundsLeft(2), 14);
}

TEST_F(WeaponBoardTest, TheBoardDoesNotOpenWithoutAnotherWeapon) {
  EXPECT_TRUE(Send(kBoardOpen).empty());
  EXPECT_FALSE(Board.boardBits & kBoardBitOpen);
  EXPECT_EQ(Board.running, 0u);
}

TEST_F(WeaponBoardTest, TheBoardOpensHighlightsChoosesAndCloses) {
  ui::SetOwnedWeapons(0b1011);  // 1, 2, 4
  EXPECT_EQ(Send(kBoardOpen), std::vector<int>{kBoardOpened});
  EXPECT_TRUE(Board.boardBits & kBoardBitOpen);
  // The weapon in hand is not listed, so the highlight starts on 2 and the next one is 4.
  EXPECT_EQ(Board.highlighted, 2);
  Send(kBoardNext);
  EXPECT_EQ(Board.highlighted, 4);
  Send(kBoardPrevious);
  EXPECT_EQ(Board.highlighted, 2);
  // The first listed weapon stands lowest.
  EXPECT_GT(Board.slots[2].weaponImage.y, Board.slots[4].weaponImage.y);
  const auto results = Send(kBoardChoose);
  // Choosing answers with the weapon's number first, then makes the usual switch, and closes the
  // board without a close command.
  EXPECT_EQ(results, (std::vector<int>{2, kBoardSwitched, kBoardShown}));
  EXPECT_EQ(ui::GetCurrentWeapon(), 2);
  EXPECT_EQ(gSelected, std::vector<int>{2});
  EXPECT_FALSE(Board.boardBits & kBoardBitOpen);
  EXPECT_EQ(Send(kBoardOpen), std::vector<int>{kBoardOpened});
  EXPECT_EQ(Send(kBoardClose), std::vector<int>{kBoardClosed});
  EXPECT_EQ(ui::GetCurrentWeapon(), 2);
}

TEST_F(WeaponBoardTest, OneCommandWaitsWhileAMovementRuns) {
  ui::SetOwnedWeapons(0b111);
  // Sent without settling, so that the opening is still running when the next two commands arrive.
  ui::WeaponBoardCommand(kBoardOpen);
  ui::WeaponBoardCommand(kBoardClose);  // queued
  ui::WeaponBoardCommand(kBoardOpen);   // lost
  // There is room for one waiting command, and the later one does not replace it.
  EXPECT_EQ(Board.queued, kBoardClose);
  const auto results = Settle();
  EXPECT_EQ(results, (std::vector<int>{kBoardOpened, kBoardClosed}));
  EXPECT_FALSE(Board.boardBits & kBoardBitOpen);
}

TEST_F(WeaponBoardTest, ATwentyRoundClipShowsSevenAndScrolls) {
  ui::SetOwnedWeapons(0b101);
  ui::SetClipCount(3, 1);
  Send(kBoardHighlight | 3);
  ASSERT_EQ(ui::GetCurrentWeapon(), 3);
  EmptyClip();
  Send(kBoardReloadWord);
  ASSERT_EQ(ui::GetRoundsLeft(0), 20);
  EXPECT_EQ(ActiveRounds(), 7);
  ui::FireRound();
  Idle(40);  // the spent round's animation, then the scroll
  // The row now starts at the second round; 19 are left, enough to fill all seven places.
  EXPECT_EQ(Board.ammo[3].firstRound, 1);
  EXPECT_EQ(ActiveRounds(), 7);
  // Once fewer than seven remain the row no longer scrolls.
  for (int i = 0; i < 19; ++i) {
    ui::FireRound();
    // Time for each spent round to clear and the row to scroll before the next shot.
    Idle(40);
  }
  EXPECT_EQ(ui::GetRoundsLeft(0), 0);
  EXPECT_EQ(ActiveRounds(), 0);
}

TEST_F(WeaponBoardTest, TheGaugeFillsOneRoundEveryFourthCall) {
  ui::SetOwnedWeapons(0b10001);
  ui::SetClipCount(5, 1);
  Send(kBoardHighlight | 5);
  ASSERT_EQ(ui::GetCurrentWeapon(), 5);
  EmptyClip();
  ui::WeaponBoardCommand(kBoardReloadWord);
  // gaugeRefill holds the rounds still to come; the gauge itself is still empty.
  EXPECT_EQ(Board.gaugeRefill, 15);
  EXPECT_EQ(ui::GetRoundsLeft(0), 0);
  // Eight calls bring two rounds. The other 13 need 52 more, so the 60 calls below pass the end
  // and show that filling stops at 15.
  for (int i = 0; i < 8; ++i) ui::WeaponBoardCommand(0);
  EXPECT_EQ(ui::GetRoundsLeft(0), 2);
  for (int i = 0; i < 60; ++i) ui::WeaponBoardCommand(0);
  EXPECT_EQ(ui::GetRoundsLeft(0), 15);
  EXPECT_EQ(Board.gaugeRefill, 0);
}

TEST_F(WeaponBoardTest, HoverCountsOnTheHudWeapon) {
  const ImageItem& img = Board.slots[0].weaponImage;
  InputLayer.MouseX = img.x + 5;
  InputLayer.MouseY = img.y + 5;
  int ones = 0;
  for (int i = 0; i < 62; ++i) ones += ui::WeaponHoverTick();
  // Staying on the weapon answers 1 just twice in 62 ticks; leaving it sets the count back to 0.
  EXPECT_EQ(ones, 2);
  InputLayer.MouseX = 600;
  EXPECT_EQ(ui::WeaponHoverTick(), 0);
  EXPECT_EQ(Board.hoverCounter, 0);
}

}  // namespace
