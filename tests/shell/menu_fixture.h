// The fixture MENU.CFG: the page tree the command dispatcher reads, plus a few
// pages of odd shapes, and helpers that drive the menu like a player.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "shell/ui/menu_system.h"

namespace menus {

// Gives the menu tests a complete MENU.CFG as text, and three helpers that play it. A test packs
// the text, opens a page by its section name and calls Settle, after which Select and Choose work
// on the page that is showing. A link holds either the name of another page or, with bars in it,
// the choices of a value, as in "EASY|NORMAL|HARD". Tests refer to items by their index, so
// reordering the captions or links of a page changes what those numbers reach. The helpers keep no
// state of their own: everything lives in the MenuSystem passed in.
inline const char* kMenuCfg =
    "[Menu_00]\n"
    "Title = \"MAIN MENU\"\n"
    "TitleColor = 0x0001FFFF\n"
    "Caption_0 = \"NEW GAME\"\nLink_0 = \"Menu_01\"\nFlag_0 = 0x83\n"
    "Caption_1 = \"OPTIONS\"\nLink_1 = \"Menu_02\"\nFlag_1 = 0x83\n"
    "Caption_2 = \"HIGH SCORES\"\nLink_2 = \"Menu_03\"\nFlag_2 = 0x83\n"
    "Caption_3 = \"CREDITS\"\nFlag_3 = 0x7\n"
    "Caption_4 = \"QUIT\"\nFlag_4 = 0x7\n"
    "[Menu_01]\n"
    "Title = \"NEW GAME\"\n"
    "Caption_0 = \"CAMPAIGN\"\nFlag_0 = 0x7\n"
    "Caption_1 = \"AGAINST THE CLOCK\"\nFlag_1 = 0x7\n"
    "Caption_2 = \"NETWORK GAME\"\nFlag_2 = 0x7\n"
    "Caption_3 = \"BACK\"\nFlag_3 = 0x483\n"
    "[Menu_02]\n"
    "Title = \"OPTIONS\"\n"
    "Caption_0 = \"DIFFICULTY\"\nLink_0 = \"EASY|NORMAL|HARD\"\nFlag_0 = 0x10B\n"
    "Caption_1 = \"RESOLUTION\"\nLink_1 = \"640 x 480|800 x 600\"\nFlag_1 = 0x10B\n"
    "Caption_2 = \"DETAIL\"\nLink_2 = \"LOW|MEDIUM|HIGH\"\nFlag_2 = 0x10B\n"
    "Caption_3 = \"MUSIC\"\nLink_3 = \"100|0|%\"\nFlag_3 = 0x11B\n"
    "Caption_4 = \"SOUND\"\nLink_4 = \"100|0|%\"\nFlag_4 = 0x11B\n"
    "Caption_5 = \"MUSIC CHOICE\"\nLink_5 = \"LEVEL|OTHER|NONE\"\nFlag_5 = 0x10B\n"
    "Caption_6 = \"NETWORK GAME\"\nLink_6 = \"Menu_72\"\nFlag_6 = 0x83\n"
    "Caption_7 = \"KEYBOARD\"\nLink_7 = \"Menu_82\"\nFlag_7 = 0x83\n"
    "Caption_8 = \"APPLY\"\nFlag_8 = 0x483\n"
    "[Menu_72]\n"
    "Title = \"NETWORK GAME\"\n"
    "Caption_0 = \"CONNECTION\"\nLink_0 = \"INTERNET|LOCAL\"\nFlag_0 = 0x10B\n"
    "Caption_1 = \"ROUND\"\nLink_1 = \"1 MIN|2 MIN|3 MIN|4 MIN|5 MIN\"\nFlag_1 = 0x10B\n"
    "Caption_2 = \"TARGETS\"\nLink_2 = \"FEW|SOME|MANY\"\nFlag_2 = 0x10B\n"
    "Caption_3 = \"SPEED\"\nLink_3 = \"200|50|%\"\nFlag_3 = 0x11B\n"
    "Caption_4 = \"OBJECTS\"\nLink_4 = \"FEW|SOME|MANY\"\nFlag_4 = 0x10B\n"
    "Caption_5 = \"START LEVEL\"\nLink_5 = \"1|2|3|4|5|6\"\nFlag_5 = 0x10B\n"
    "Caption_6 = \"PLAYERS\"\nLink_6 = \"2|3|4|5|6|7|8\"\nFlag_6 = 0x10B\n"
    "Caption_7 = \"BACK\"\nFlag_7 = 0x483\n"
    "[Menu_82]\n"
    "Title = \"KEYBOARD\"\n"
    "Caption_0 = \"UP\"\nFlag_0 = 0x90B\n"
    "Caption_1 = \"DOWN\"\nFlag_1 = 0x90B\n"
    "Caption_2 = \"LEFT\"\nFlag_2 = 0x90B\n"
    "Caption_3 = \"RIGHT\"\nFlag_3 = 0x90B\n"
    "Caption_4 = \"BOSS\"\nFlag_4 = 0x90B\n"
    "Caption_5 = \"PAUSE\"\nFlag_5 = 0x90B\n"
    "Caption_6 = \"MOUSE AND WEAPONS\"\nLink_6 = \"Menu_782\"\nFlag_6 = 0x83\n"
    "[Menu_782]\n"
    "Title = \"MOUSE AND WEAPONS\"\n"
    "MButton_0 = \"LEFT BUTTON\"\nMButton_1 = \"RIGHT BUTTON\"\nMButton_2 = \"MIDDLE BUTTON\"\n"
    "Caption_0 = \"FIRE\"\nFlag_0 = 0x90B\n"
    "Caption_1 = \"RELOAD\"\nFlag_1 = 0x90B\n"
    "Caption_2 = \"WEAPON 1\"\nFlag_2 = 0x90B\n"
    "Caption_3 = \"WEAPON 2\"\nFlag_3 = 0x90B\n"
    "Caption_4 = \"WEAPON 3\"\nFlag_4 = 0x90B\n"
    "Caption_5 = \"WEAPON 4\"\nFlag_5 = 0x90B\n"
    "Caption_6 = \"WEAPON 5\"\nFlag_6 = 0x90B\n"
    "Caption_7 = \"WEAPON 6\"\nFlag_7 = 0x90B\n"
    "Caption_8 = \"BOARD\"\nFlag_8 = 0x90B\n"
    "Caption_9 = \"BACK\"\nLink_9 = \"Menu_02\"\nFlag_9 = 0x483\n"
    "[Menu_03]\n"
    "Title = \"HIGH SCORES\"\n"
    "Caption_0 = \"CAMPAIGN\"\nFlag_0 = 0x7\n"
    "Caption_1 = \"CLOCK\"\nFlag_1 = 0x7\n"
    "Caption_2 = \"SERVER CAMPAIGN\"\nFlag_2 = 0x7\n"
    "Caption_3 = \"SERVER CLOCK\"\nFlag_3 = 0x7\n"
    "Caption_4 = \"SUBMIT\"\nFlag_4 = 0x7\n"
    "Caption_5 = \"BACK\"\nFlag_5 = 0x483\n"
    "[iMenu_00]\n"
    "Title = \"PAUSED\"\n"
    "Caption_0 = \"RESUME\"\nFlag_0 = 0x7\n"
    "Caption_1 = \"OPTIONS\"\nLink_1 = \"iMenu_02\"\nFlag_1 = 0x83\n"
    "Caption_2 = \"LEAVE\"\nFlag_2 = 0x7\n"
    "[iMenu_02]\n"
    "Title = \"OPTIONS\"\n"
    "Caption_0 = \"MUSIC\"\nLink_0 = \"100|0|%\"\nFlag_0 = 0x11B\n"
    "Caption_1 = \"SOUND\"\nLink_1 = \"100|0|%\"\nFlag_1 = 0x11B\n"
    "Caption_2 = \"MUSIC CHOICE\"\nLink_2 = \"LEVEL|OTHER|NONE\"\nFlag_2 = 0x10B\n"
    "Caption_3 = \"DETAIL\"\nLink_3 = \"LOW|MEDIUM|HIGH\"\nFlag_3 = 0x10B\n"
    "Caption_4 = \"KEYBOARD\"\nLink_4 = \"iMenu_52\"\nFlag_4 = 0x83\n"
    "Caption_5 = \"SAVE\"\nFlag_5 = 0x483\n"
    "[iMenu_52]\n"
    "Title = \"KEYBOARD\"\n"
    "Caption_0 = \"UP\"\nFlag_0 = 0x90B\n"
    "Caption_1 = \"DOWN\"\nFlag_1 = 0x90B\n"
    "Caption_2 = \"LEFT\"\nFlag_2 = 0x90B\n"
    "Caption_3 = \"RIGHT\"\nFlag_3 = 0x90B\n"
    "Caption_4 = \"BOSS\"\nFlag_4 = 0x90B\n"
    "Caption_5 = \"PAUSE\"\nFlag_5 = 0x90B\n"
    "Caption_6 = \"MOUSE AND WEAPONS\"\nLink_6 = \"iMenu_752\"\nFlag_6 = 0x83\n"
    "[iMenu_752]\n"
    "Title = \"MOUSE AND WEAPONS\"\n"
    "MButton_0 = \"LEFT BUTTON\"\nMButton_1 = \"RIGHT BUTTON\"\nMButton_2 = \"MIDDLE BUTTON\"\n"
    "Caption_0 = \"FIRE\"\nFlag_0 = 0x90B\n"
    "Caption_1 = \"RELOAD\"\nFlag_1 = 0x90B\n"
    "Caption_2 = \"WEAPON 1\"\nFlag_2 = 0x90B\n"
    "Caption_3 = \"WEAPON 2\"\nFlag_3 = 0x90B\n"
    "Caption_4 = \"WEAPON 3\"\nFlag_4 = 0x90B\n"
    "Caption_5 = \"WEAPON 4\"\nFlag_5 = 0x90B\n"
    "Caption_6 = \"WEAPON 5\"\nFlag_6 = 0x90B\n"
    "Caption_7 = \"WEAPON 6\"\nFlag_7 = 0x90B\n"
    "Caption_8 = \"BOARD\"\nFlag_8 = 0x90B\n"
    "Caption_9 = \"BACK\"\nLink_9 = \"iMenu_02\"\nFlag_9 = 0x483\n"
    "[Dis_00]\n"
    "Caption_0 = \"A\"\nFlag_0 = 0x43\n"
    "Caption_1 = \"B\"\nFlag_1 = 0x43\n"
    "Caption_2 = \"C\"\nFlag_2 = 0x83\nLink_2 = \"Dis_01\"\n"
    "Caption_3 = \"D\"\nFlag_3 = 0x3\n"
    "Caption_4 = \"E\"\nFlag_4 = 0x43\n"
    "[Dis_01]\n"
    "Caption_0 = \"BACK\"\nFlag_0 = 0x483\n"
    "[Cyc_00]\n"
    "Caption_0 = \"AGAIN AND AGAIN AND AGAIN AND AGAIN AND AGAIN AND AGAIN AND AGAIN AND AGAIN AND AGAIN AND "
    "AGAIN AND AGAIN AND\"\n"
    "Link_0 = \"Cyc_00\"\nFlag_0 = 0x83\n"
    "Caption_1 = \"MANY\"\nLink_1 = \"0|1|2|3|4|5|6|7|8|9|10|11\"\nFlag_1 = 0x10B,0x84\n";

// Runs updates with no input until the page rests; returns the announcements seen.
inline std::vector<std::uint32_t> Settle(MenuSystem& m, int limit = 3000) {
  // Collects codes in the order they appear, and stays empty when the page comes to rest without
  // announcing anything.
  std::vector<std::uint32_t> codes;
  // Reaching the limit is not reported as a failure: the function returns what it has, so a caller
  // that depends on the page being at rest should check its state.
  for (int n = 0; n < limit; ++n) {
    // The update comes before the rest check, so even a page that is already at rest gets one
    // update, and a code waiting in it is not lost.
    const std::uint32_t code = ui::UpdateMenu(m, 0);
    // Plain codes are dropped. An announced code is kept whole, with its announce bit, so callers
    // compare it with kMenuAnnounce plus a path.
    if (code & kMenuAnnounce) codes.push_back(code);
    // Both conditions are needed: state 0 alone does not say that the page has finished moving.
    if (m.state == 0 && ui::MenuAtRest(m)) break;
  }
  return codes;
}

// Moves the selection to item i with the arrow inputs.
inline void Select(MenuSystem& m, int item) {
  // One arrow input goes in per update, and the selection is read again after it, so going from
  // item 0 to item 3 takes three inputs when each moves by one. The cap of 20 ends the loop when
  // the selection cannot reach the target, for instance past the last item. The function reports
  // nothing in that case, which is why Choose checks the result.
  for (int n = 0; n < 20 && m.currentItem < item; ++n) ui::UpdateMenu(m, menu_input::kDown);
  // Runs when the selection starts below the target on the page, or when a down input has jumped
  // past it. When the first loop stops exactly on the item, this one does nothing.
  for (int n = 0; n < 20 && m.currentItem > item; ++n) ui::UpdateMenu(m, menu_input::kUp);
}

// Chooses the items in order from the open page; returns the last announcement.
inline std::uint32_t Choose(MenuSystem& m, std::initializer_list<int> items) {
  // Zero stands for no announcement, and is also the result for an empty list.
  std::uint32_t last = 0;
  for (int item : items) {
    // The index counts on the page open at this moment. With {1, 7} from Menu_00, item 1 is
    // OPTIONS and leads to Menu_02, so 7 is KEYBOARD there and leads to Menu_82.
    Select(m, item);
    // The ASSERT macros need a function that returns void, so a miss is recorded here and the walk
    // goes on with whatever item is selected.
    EXPECT_EQ(m.currentItem, item);
    // Activation is a single update with the input set; the updates that follow, inside Settle,
    // carry none, so the item is not chosen twice.
    const std::uint32_t code = ui::UpdateMenu(m, menu_input::kActivate);
    // The announcement may come from the activating update itself, which Settle would not see, so
    // it is checked here first.
    if (code & kMenuAnnounce) last = code;
    // Settle has already filtered its codes, so no bit test is needed, and a later announcement
    // replaces an earlier one. It also brings the next page to rest before the following index is
    // used.
    for (std::uint32_t c : Settle(m)) last = c;
  }
  // An item that announces nothing leaves the value of the one before it, so the result need not
  // belong to the last item in the list.
  return last;
}

}  // namespace menus
