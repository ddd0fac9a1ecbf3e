// The whole-game reset: the links and hooks one test installs are gone for the
// next, as a fresh process has them (a name-entry link left installed kept a
// later game's name entry waiting on a dialog nobody answers).
#include <gtest/gtest.h>

#include "support/game_reset.h"
#include "world/level_section.h"

namespace {

std::int32_t NoElement(const char*) { return -1; }

TEST(GameReset, LinksAndHooksComeBackAsAFreshProcessHasThem) {
  const LevelSectionLinks fresh = GetLevelSectionLinks();
  InstallFrontEndPanels();
  ASSERT_NE(GetOverlayLinks().pollNameEntryDialog, nullptr);
  ASSERT_NE(GetScreenLinks().drawCrossHair, nullptr);
  LevelSectionLinks l = fresh;
  l.find_element = NoElement;
  SetLevelSectionLinks(&l);

  ResetGameForTests();

  EXPECT_EQ(GetOverlayLinks().pollNameEntryDialog, nullptr);
  EXPECT_EQ(GetOverlayLinks().openNameEntryDialog, nullptr);
  EXPECT_EQ(GetScreenLinks().drawCrossHair, nullptr);
  EXPECT_EQ(GetScreenLinks().drawCursorSprites, nullptr);
  EXPECT_EQ(GetLevelSectionLinks().find_element, fresh.find_element);
}

}  // namespace
