// The dialogs' rules driven through the control model, as the dialog service
// would drive them: buttons, Enter and Escape, the close box, limits and Tab.
#include "shell/netui/dialog_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/localised_text.h"
#include "os/null/null_dialogs.h"
#include "shell/netui/network_glue.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"

namespace {

// The opens the game's steps make, 0 or -1 as the table wants them, and what the
// steps read once the dialog is gone: 0 while it is open, else its result.
std::int32_t OpenForm(const char* caption, const char* name, const char* address, const char* email,
                      std::int32_t score0, std::int32_t score1) {
  // The form's record is the global one, so a test can still read the copied fields and the result
  // after the dialog has closed.
  return netui::OpenHighScoreForm(&ServerForms.HighScoreFormModel, caption, name, address, email, score0, score1) ? 0
                                                                                                                  : -1;
}
std::int32_t OpenConnecting(const char* caption) {
  return netui::OpenNetDialog(&NetDialogs.ConnectingDialog, caption) ? 0 : -1;
}
std::int32_t OpenMessage(const char* caption, const char* text) {
  return netui::OpenMessageDialog(&ServerForms.NetMessageDialogModel, caption, text) ? 0 : -1;
}
// An open dialog reads as 0 here even if a button has already put a code in its result. The
// request-button test therefore reads the result fields directly.
std::int32_t ClosedWith(const NetDialog& d) { return d.open ? 0 : d.result; }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text n becomes "Tn", so an expected string such as "T161" tells which text number a control
    // took.
    for (int i = kFirstFileText; i < kLocalisedTextCount; ++i)
      std::snprintf(LocalisedText[i], kLocalisedTextSize, "T%d", i);
    netui::InstallDialogService();
  }
  void TearDown() override {
    // The dialog records and the text table are globals that the tests change, so both are renewed
    // before the next test runs.
    netui::RenewNetDialogs();
    RenewLocalisedText();
  }
};

// Polling answers 0 while the entry waits, 1 once a name is confirmed and -1 after a cancel. An
// empty text cannot be confirmed, so Enter leaves the dialog waiting.
TEST_F(Dialogs, NameEntryKeepsAnEmptyTextOpenAndIgnoresItsCloseBox) {
  ASSERT_EQ(netui::OpenNameEntryDialog("Your name", "", 10), 0);
  char out[20] = "x";
  netui::DialogKey(kSlotNameEntry, os::kDialogKeyEnter);
  netui::DialogCloseBox(kSlotNameEntry);
  EXPECT_TRUE(netui::DialogSlotOpen(kSlotNameEntry));
  EXPECT_EQ(netui::PollNameEntryDialog(out, sizeof out), 0);

  netui::DialogSetText(kSlotNameEntry, kIdNameEntryEdit, "Alexandra the Great");  // cut at the limit of 10
  // Nine letters and the space make up the ten characters, so the cut text keeps its trailing
  // space.
  EXPECT_STREQ(netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit), "Alexandra ");
  netui::DialogKey(kSlotNameEntry, os::kDialogKeyEnter);
  EXPECT_FALSE(netui::DialogSlotOpen(kSlotNameEntry));
  EXPECT_EQ(netui::PollNameEntryDialog(out, sizeof out), 1);
  EXPECT_STREQ(out, "Alexandra ");
  EXPECT_EQ(netui::PollNameEntryDialog(out, sizeof out), 0);  // done was cleared
}

TEST_F(Dialogs, NameEntryCopiesNoMoreThanItsDestinationHolds) {
  // A limit of 0 does not cut the text to nothing: of the 60 letters set below, OK still reads 40.
  ASSERT_EQ(netui::OpenNameEntryDialog("", "", 0), 0);
  const std::string typed(60, 'n');
  netui::DialogSetText(kSlotNameEntry, kIdNameEntryEdit, typed.c_str());
  netui::DialogCommand(kSlotNameEntry, kIdOk);
  EXPECT_EQ(std::strlen(NetDialogs.DialogManager.text), 40u);  // OK reads at most 40
  char out[8];
  // With each byte non-zero beforehand, the comparison below holds only if the poll writes its own
  // terminator: seven letters and a zero fill the eight bytes.
  std::memset(out, 'z', sizeof out);
  EXPECT_EQ(netui::PollNameEntryDialog(out, sizeof out), 1);
  EXPECT_EQ(std::string(out), std::string(7, 'n'));
}

TEST_F(Dialogs, EscapeCancelsAndEnterConfirmsEveryDialog) {
  // One row for each dialog that Enter or Escape closes. Plain function pointers are enough
  // because the lambdas capture nothing and reach the global records.
  struct Case {
    std::int32_t slot;
    std::int32_t (*open)();
    std::int32_t (*poll)();
    // What the poll gives after each key. The codes differ by dialog: a cancelled name entry gives
    // -1, cancelled network options give 2.
    std::int32_t afterEnter, afterEscape;
  };
  const Case cases[] = {
      {kSlotNameEntry, [] { return netui::OpenNameEntryDialog("c", "Bo", 10); },
       [] {
         char t[20];
         return netui::PollNameEntryDialog(t, sizeof t);
       },
       1, -1},
      {kSlotHighScore, [] { return OpenForm("c", "n", "a", "e", 5, 6); },
       [] { return ClosedWith(ServerForms.HighScoreFormModel.base); }, kDialogResultOk, kDialogResultCancelled},
      {kSlotNetOptions, [] { return netui::OpenNetworkOptionsDialog("c", nullptr); }, netui::PollNetworkOptionsDialog,
       1, 2},
      {kSlotSession, [] { return netui::OpenSessionDialog("c", "game", "", 0); },
       [] { return ClosedWith(NetDialogs.SessionPropertiesModel.base); }, kDialogResultOk, kDialogResultCancelled},
      // Their one button has the focus: Enter presses it.
      {kSlotConnecting, [] { return OpenConnecting("c"); }, [] { return ClosedWith(NetDialogs.ConnectingDialog); },
       kDialogResultCancelled, kDialogResultCancelled},
      {kSlotMessage, [] { return OpenMessage("c", "text"); },
       [] { return ClosedWith(ServerForms.NetMessageDialogModel.base); }, kDialogResultCancelled,
       kDialogResultCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Each dialog is opened once per key, so the second open also shows that closing with Enter
    // left the slot usable.
    for (const std::int32_t key : {os::kDialogKeyEnter, os::kDialogKeyEscape}) {
      ASSERT_EQ(c.open(), 0);
      EXPECT_EQ(c.poll(), 0);
      // Connecting has kIdCancel for its button, so asking for kIdOk there must not take the focus
      // away: Enter is still expected to end in a cancelled result.
      netui::DialogFocus(c.slot, kIdOk);  // Enter on an edit or OK alike
      netui::DialogKey(c.slot, key);
      EXPECT_FALSE(netui::DialogSlotOpen(c.slot));
      // Polled just once after the close, because the name entry clears its answer when it is read
      // and a second poll would give 0.
      EXPECT_EQ(c.poll(), key == os::kDialogKeyEnter ? c.afterEnter : c.afterEscape);
    }
  }
  EXPECT_EQ(NetDialogs.ConnectingDialog.result, -1);  // the step reads Connecting's own record
}

TEST_F(Dialogs, HighScoreLabelsAreEmptyBelowOneAndFieldsAreReadBackBounded) {
  // A score of 0 leaves its label empty, while 1234 gives text 123, a space and the number.
  ASSERT_EQ(OpenForm("Submit", "Ann", "addr", "mail", 0, 1234), 0);
  EXPECT_STREQ(netui::DialogControlText(kSlotHighScore, kIdHighScoreName), "Ann");
  EXPECT_STREQ(netui::DialogControlText(kSlotHighScore, kIdClassicScore), "");
  EXPECT_STREQ(netui::DialogControlText(kSlotHighScore, kIdArcadeScore), "T123 1234");
  EXPECT_STREQ(netui::DialogControlText(kSlotHighScore, 1093), "T124");
  // The edit keeps 31 of the 50 letters. OK then copies the edited name into the record, while the
  // untouched address comes back as it was given.
  netui::DialogSetText(kSlotHighScore, kIdHighScoreName, std::string(50, 'q').c_str());
  EXPECT_EQ(std::strlen(netui::DialogControlText(kSlotHighScore, kIdHighScoreName)), 31u);
  netui::DialogCommand(kSlotHighScore, kIdOk);
  const HighScoreFormDialog& form = ServerForms.HighScoreFormModel;
  EXPECT_EQ(ClosedWith(form.base), kDialogResultOk);
  EXPECT_EQ(std::string(form.name), std::string(31, 'q'));
  EXPECT_STREQ(form.address, "addr");

  // The lowest score that gets a label is 1. The same record is opened again, still holding the OK
  // of the first round, so the last check also fails if that old result survives the close box.
  ASSERT_EQ(OpenForm("Submit", "", "", "", 1, 0), 0);
  EXPECT_STREQ(netui::DialogControlText(kSlotHighScore, kIdClassicScore), "T122 1");
  netui::DialogCloseBox(kSlotHighScore);
  EXPECT_FALSE(form.base.open);
  EXPECT_NE(form.base.result, kDialogResultOk) << "the close box sends nothing";
}

TEST_F(Dialogs, NetworkOptionsCommitOnlyOnOk) {
  NetDialogs.DialogManager.NetGameOptions[kOptGameTime].value = 2;
  // The first number is the chosen index and the second the highest one, so {1, 4} makes five rows
  // with the second selected.
  NetDialogs.DialogManager.NetGameOptions[kOptLevel] = {1, 4};
  NetDialogs.DialogManager.NetGameOptions[kOptChickensSpeed].value = 100;
  // The last three texts become the rows of the chickens list, which is checked further down.
  const char* texts[kOptionTextCount] = {"a", "b", "c", "d", "few", "some", "many"};
  // Both ways of leaving without OK must poll as 2 and leave the table alone. The second round
  // starts from the same values because the first one stored nothing.
  for (const bool closeBox : {true, false}) {
    ASSERT_EQ(netui::OpenNetworkOptionsDialog("Options", texts), 0);
    netui::DialogSelect(kSlotNetOptions, kIdOptGameTime, 4);
    netui::DialogSetPosition(kSlotNetOptions, kIdOptSpeed, 250);
    if (closeBox)
      netui::DialogCloseBox(kSlotNetOptions);
    else
      netui::DialogCommand(kSlotNetOptions, kIdCancel);
    EXPECT_EQ(netui::PollNetworkOptionsDialog(), 2);
    EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptGameTime].value, 2u);
    EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptChickensSpeed].value, 100u);
  }

  ASSERT_EQ(netui::OpenNetworkOptionsDialog("Options", texts), 0);
  // This is a copy of what was on show at this moment. Later changes to the dialog do not reach
  // it, so a test has to ask again to see them.
  const auto shown = os::null::ShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  const os::null::ShownControl* level = shown[0].Control(kIdOptLevel);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->rows, 5);  // 1 up to the highest index + 1
  EXPECT_EQ(level->selected, 1);
  EXPECT_EQ(shown[0].Control(kIdOptChickens)->cells, (std::vector<std::string>{"few", "some", "many"}));
  netui::DialogSelect(kSlotNetOptions, kIdOptLevel, 9);  // not a row: ignored
  netui::DialogSelect(kSlotNetOptions, kIdOptGameTime, 4);
  netui::DialogSetPosition(kSlotNetOptions, kIdOptSpeed, 250);
  // Enter acts as OK here and commits the controls. Game time takes row 4, the level keeps 1
  // because row 9 was refused, and its highest index stays 4.
  netui::DialogKey(kSlotNetOptions, os::kDialogKeyEnter);
  EXPECT_EQ(netui::PollNetworkOptionsDialog(), 1);
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptGameTime].value, 4u);
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptLevel].value, 1u);
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptLevel].extra, 4u);
  // The speed control stops at 200, so the 250 asked for is stored as 200.
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptChickensSpeed].value, 200u);
}

TEST_F(Dialogs, NetworkOptionsComeFromAndGoBackToTheMenuPage) {
  // The menu is a global that the fixture's TearDown does not put back, so the test keeps a copy
  // and restores it at the end.
  const MenuSystem saved = MenuModule.Menu;
  // Each option gets a value and a limit ten apart, both tied to its index, so a mixed-up option
  // or swapped field shows. The level, at index 5, must arrive as 5 with 15 as its highest index.
  for (int i = 0; i < kNetGameOptionCount; ++i)
    MenuModule.Menu.pageValues[4][i] = {std::uint32_t(i), std::uint32_t(10 + i)};
  netui::LoadNetGameOptions();
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptLevel].value, 5u);
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptLevel].extra, 15u);
  ASSERT_EQ(netui::OpenNetworkOptionsDialog("Options", nullptr), 0);
  // The players control stands for kOptMaxPlayers, which was loaded as 6 with a limit of 16. After
  // the round trip the value is 2 and the limit still 16.
  netui::DialogSelect(kSlotNetOptions, kIdOptPlayers, 2);
  netui::DialogCommand(kSlotNetOptions, kIdOk);
  EXPECT_EQ(netui::PollNetworkOptionsDialog(), 1);
  // Closing with OK and polling work on the dialog manager's table; this separate step carries the
  // values back to the menu page. Game time, which nobody touched, must return as 1.
  netui::StoreNetGameOptions();
  EXPECT_EQ(MenuModule.Menu.pageValues[4][kOptMaxPlayers].value, 2u);
  EXPECT_EQ(MenuModule.Menu.pageValues[4][kOptMaxPlayers].limit, 16u);
  EXPECT_EQ(MenuModule.Menu.pageValues[4][kOptGameTime].value, 1u);
  MenuModule.Menu = saved;
}

TEST_F(Dialogs, SessionNeedsANameAndHonoursItsFlags) {
  // The last argument holds flags: 2 disables the password, 1 the name, and 0 leaves both open to
  // edit.
  ASSERT_EQ(netui::OpenSessionDialog("Session", "", "", 2), 0);
  EXPECT_TRUE(netui::DialogControlEnabled(kSlotSession, kIdSessionName));
  EXPECT_FALSE(netui::DialogControlEnabled(kSlotSession, kIdSessionPassword));
  netui::DialogSetText(kSlotSession, kIdSessionPassword, "secret");  // disabled: ignored
  // The name is still empty, so Enter must not close the dialog. Once a name is set the same key
  // does, and 24 of its 40 letters are kept.
  netui::DialogKey(kSlotSession, os::kDialogKeyEnter);
  EXPECT_TRUE(netui::DialogSlotOpen(kSlotSession));
  netui::DialogSetText(kSlotSession, kIdSessionName, std::string(40, 'g').c_str());
  netui::DialogKey(kSlotSession, os::kDialogKeyEnter);
  const SessionPropertiesDialog& session = NetDialogs.SessionPropertiesModel;
  EXPECT_EQ(ClosedWith(session.base), kDialogResultOk);
  EXPECT_EQ(std::string(session.name), std::string(24, 'g'));
  EXPECT_STREQ(session.password, "");
}

// A request button leaves a code in the result for the game's step to act on and keeps the dialog
// open; Escape or the close box is what ends it.
TEST_F(Dialogs, RequestButtonsLeaveTheDialogOpen) {
  ASSERT_TRUE(netui::OpenSearchHostDialog(&NetDialogs.SearchHostDialogModel, "Search", "10.0.0.1"));
  netui::DialogCommand(kSlotSearchHost, kIdJoin);  // disabled at first
  EXPECT_EQ(NetDialogs.SearchHostDialogModel.base.result, 0);
  struct Case {
    std::int32_t id, code;
  };
  // Each press replaces the code of the one before it. Code 2 is missing here because it belongs
  // to Join, which is still disabled.
  for (const Case& c : {Case{kIdSearchToggle, 1}, Case{kIdCreate, 3}, Case{kIdOptions, 4}}) {
    netui::DialogCommand(kSlotSearchHost, c.id);
    EXPECT_EQ(NetDialogs.SearchHostDialogModel.base.result, c.code);
    EXPECT_TRUE(NetDialogs.SearchHostDialogModel.base.open);
  }
  // The button follows this field of the record at once, with no need to open the dialog again.
  NetDialogs.SearchHostDialogModel.joinEnabled = 1;
  netui::DialogCommand(kSlotSearchHost, kIdJoin);
  EXPECT_EQ(NetDialogs.SearchHostDialogModel.base.result, 2);
  netui::DialogKey(kSlotSearchHost, os::kDialogKeyEscape);
  EXPECT_FALSE(NetDialogs.SearchHostDialogModel.base.open);

  ASSERT_TRUE(netui::OpenInternetChatDialog(&ServerForms.InternetChatDialogModel, "Chat"));
  // Paired by position with the codes below. In this dialog OK is a request as well, code 6, and
  // does not close it.
  const std::int32_t ids[] = {kIdOk, kIdRefresh, kIdCreate, kIdOptions, kIdWhisper};
  const std::int32_t codes[] = {6, 1, 3, 4, 5};
  for (int i = 0; i < 5; ++i) {
    netui::DialogCommand(kSlotInternetChat, ids[i]);
    EXPECT_EQ(ServerForms.InternetChatDialogModel.chat.result, codes[i]);
  }
  netui::DialogCloseBox(kSlotInternetChat);
  EXPECT_FALSE(ServerForms.InternetChatDialogModel.chat.open);
  EXPECT_EQ(ServerForms.InternetChatDialogModel.chat.result, -1);

  ASSERT_TRUE(netui::OpenChatDialog(&NetDialogs.LocalChatDialog, "Local"));
  // The typed line is cut to 64 characters and lands in the record straight away, before Enter is
  // pressed.
  netui::DialogSetText(kSlotLocalChat, kIdChatLine, std::string(80, 'c').c_str());
  EXPECT_EQ(std::strlen(NetDialogs.LocalChatDialog.edit), 64u);
  netui::DialogKey(kSlotLocalChat, os::kDialogKeyEnter);
  EXPECT_EQ(NetDialogs.LocalChatDialog.result, kChatResultEnter);
  // The test enables Start itself before pressing it, as it did with Join. Neither Enter nor Start
  // closes the chat.
  NetDialogs.LocalChatDialog.startEnabled = 1;
  netui::DialogCommand(kSlotLocalChat, kIdStartGame);
  EXPECT_EQ(NetDialogs.LocalChatDialog.result, kChatResultStart);
  EXPECT_TRUE(NetDialogs.LocalChatDialog.open);
}

TEST_F(Dialogs, TabWalksTheEnabledControlsInOrder) {
  ASSERT_EQ(netui::OpenSessionDialog("Session", "", "", 0), 0);
  EXPECT_EQ(netui::DialogFocusedId(kSlotSession), kIdSessionName);
  // The focus begins on the name, so the four Tabs go through the other controls and wrap round to
  // it. Back-Tab from there wraps the other way, to Cancel.
  const std::int32_t order[] = {kIdSessionPassword, kIdOk, kIdCancel, kIdSessionName};
  for (const std::int32_t id : order) {
    netui::DialogKey(kSlotSession, os::kDialogKeyTab);
    EXPECT_EQ(netui::DialogFocusedId(kSlotSession), id);
  }
  netui::DialogKey(kSlotSession, os::kDialogKeyBackTab);
  EXPECT_EQ(netui::DialogFocusedId(kSlotSession), kIdCancel);
  netui::DialogKey(kSlotSession, os::kDialogKeyEnter);  // Enter on a button presses it
  EXPECT_FALSE(netui::DialogSlotOpen(kSlotSession));

  ASSERT_EQ(netui::OpenSessionDialog("Session", "Game", "", 1), 0);  // the name is disabled: skipped
  EXPECT_EQ(netui::DialogFocusedId(kSlotSession), kIdSessionPassword);
  // A disabled control cannot be given the focus, so it stays on the password.
  netui::DialogFocus(kSlotSession, kIdSessionName);
  EXPECT_EQ(netui::DialogFocusedId(kSlotSession), kIdSessionPassword);
}

TEST_F(Dialogs, ListViewsShowTheirRowsIconsAndColumns) {
  InternetChatDialog& chat = ServerForms.InternetChatDialogModel;
  ASSERT_TRUE(netui::OpenInternetChatDialog(&chat, "Chat"));
  netui::SetServerUser(&chat, 7, "Ann", 2);
  netui::SetServerUser(&chat, 9, "Bob", 2);
  // Setting user 7 again with another image does not add a second row: the user moves behind Bob
  // with the new image, which gives the order Bob, Ann and the images 2, 3.
  netui::SetServerUser(&chat, 7, "Ann", 3);
  // The row is written straight into the record. It counts as a row through rowCount, and the
  // cells left alone still take their place among the five shown.
  HostListRow& row = chat.games.rows[0];
  std::strcpy(row.cells[0], "Game");
  std::strcpy(row.cells[4], "LEVEL05");
  row.image = 1;
  chat.games.rowCount = 1;
  netui::AddChatLine(&chat.chat, "hello");

  auto shown = os::null::ShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  const os::null::ShownControl* users = shown[0].Control(kIdUserList);
  EXPECT_EQ(users->cells, (std::vector<std::string>{"Bob", "Ann"}));
  EXPECT_EQ(users->images, (std::vector<std::int32_t>{2, 3}));
  const os::null::ShownControl* games = shown[0].Control(kIdHostList);
  // One bit per column, the lowest for column 0: the three middle columns are centred, and the
  // next check names columns 0 and 4.
  EXPECT_EQ(games->centredColumns, 0b01110u);
  EXPECT_EQ(games->headerWidthColumns, 0b10001u);
  EXPECT_EQ(users->headerWidthColumns, 1u);
  ASSERT_EQ(games->cells.size(), 5u);
  EXPECT_EQ(games->cells[0], "Game");
  EXPECT_EQ(games->cells[4], "LEVEL05");
  EXPECT_EQ(games->images, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(shown[0].Control(kIdChatList)->cells, (std::vector<std::string>{"hello"}));
  EXPECT_FALSE(shown[0].Control(kIdJoin)->enabled);

  // This goes through the platform layer's action path instead of calling the model directly. The
  // value is a row counted from 0, so 1 picks Ann.
  os::DialogAction pick;
  pick.slot = kSlotInternetChat;
  pick.kind = os::DialogActionKind::Select;
  pick.id = kIdUserList;
  pick.value = 1;
  os::null::SendDialogAction(pick);
  EXPECT_EQ(chat.selectedUser, 1);
  pick.value = 5;  // past the rows: ignored
  os::null::SendDialogAction(pick);
  EXPECT_EQ(chat.selectedUser, 1);
  chat.hidden = 1;  // Options hides the chat
  EXPECT_TRUE(os::null::ShownDialogs().empty());
}

TEST_F(Dialogs, AClickFocusesAListAndTheArrowKeysStepTheFocusedControl) {
  const char* texts[kOptionTextCount] = {"a", "b", "c", "d", "few", "some", "many"};
  // A highest index of 2 gives three rows, so the selection can run from 0 to 2.
  NetDialogs.DialogManager.NetGameOptions[kOptLevel] = {0, 2};  // levels 1..3
  ASSERT_EQ(netui::OpenNetworkOptionsDialog("Options", texts), 0);
  // Asks for the shown dialogs anew on each call, as an earlier copy would not follow the key
  // presses. It relies on the options dialog being the first one shown.
  const auto selected = [](std::int32_t id) { return os::null::ShownDialogs()[0].Control(id)->selected; };
  const auto position = [] { return NetDialogs.DialogManager.window[kSlotNetOptions]->position; };
  // The rows build on each other and must stay in order. The click picks row 1 and Down moves to
  // 2, where five more presses stay; five Ups end at 0. The speed goes from 100 to 103, and 60 Ups
  // would reach 43 but stop at 50.
  const struct {
    std::int32_t id;
    bool byClick;  // a row picked, else the focus given as a click on the control gives it
    std::int32_t key, presses;
    std::int32_t selection, speed;
  } rows[] = {
      {kIdOptLevel, true, os::kDialogKeyDown, 1, 2, 100},
      {kIdOptLevel, false, os::kDialogKeyDown, 5, 2, 100},  // stops at the last row
      {kIdOptLevel, false, os::kDialogKeyUp, 5, 0, 100},    // and at the first
      {kIdOptSpeed, false, os::kDialogKeyDown, 3, -1, 103},
      {kIdOptSpeed, false, os::kDialogKeyUp, 60, -1, 50},  // not below the range
  };
  netui::DialogSetPosition(kSlotNetOptions, kIdOptSpeed, 100);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    // Selecting a row must move the focus by itself, since the arrow keys act on the focused
    // control.
    if (r.byClick)
      netui::DialogSelect(kSlotNetOptions, r.id, 1);
    else
      netui::DialogFocus(kSlotNetOptions, r.id);
    EXPECT_EQ(netui::DialogFocusedId(kSlotNetOptions), r.id);
    for (int i = 0; i < r.presses; ++i) netui::DialogKey(kSlotNetOptions, r.key);
    // A selection of -1 marks the speed rows, which have no list row to compare. The speed is
    // compared in each case, so arrows in the level list must leave it alone.
    if (r.selection >= 0) { EXPECT_EQ(selected(r.id), r.selection); }
    EXPECT_EQ(position(), r.speed);
  }
  netui::DialogFocus(kSlotNetOptions, kIdOk);
  netui::DialogKey(kSlotNetOptions, os::kDialogKeyDown);  // a button takes no arrow
  EXPECT_EQ(netui::DialogFocusedId(kSlotNetOptions), kIdOk);
  EXPECT_TRUE(netui::DialogSlotOpen(kSlotNetOptions));

  // A list view: picking a row focuses it, Down goes on from there.
  SearchHostDialog& search = NetDialogs.SearchHostDialogModel;
  ASSERT_EQ(netui::OpenSearchHostDialog(&search, "Search", ""), true);
  // The row count alone is enough to step through the list; the cells may stay empty.
  search.list.rowCount = 3;
  netui::DialogSelect(kSlotSearchHost, kIdHostList, 0);
  EXPECT_EQ(netui::DialogFocusedId(kSlotSearchHost), kIdHostList);
  netui::DialogKey(kSlotSearchHost, os::kDialogKeyDown);
  EXPECT_EQ(search.selectedRow, 1);
}

TEST_F(Dialogs, EachDialogShowsItsOwnWindowIcon) {
  const char* texts[kOptionTextCount] = {"a", "b", "c", "d", "e", "f", "g"};
  ASSERT_EQ(netui::OpenNameEntryDialog("Name", "", 10), 0);
  ASSERT_EQ(OpenForm("c", "n", "a", "e", 5, 6), 0);
  ASSERT_EQ(netui::OpenNetworkOptionsDialog("c", texts), 0);
  ASSERT_EQ(netui::OpenSessionDialog("c", "game", "", 0), 0);
  ASSERT_TRUE(netui::OpenSearchHostDialog(&NetDialogs.SearchHostDialogModel, "c", ""));
  ASSERT_TRUE(netui::OpenChatDialog(&NetDialogs.LocalChatDialog, "c"));
  ASSERT_TRUE(netui::OpenInternetChatDialog(&ServerForms.InternetChatDialogModel, "c"));
  ASSERT_EQ(OpenConnecting("c"), 0);
  ASSERT_EQ(OpenMessage("c", "t"), 0);
  // All nine dialogs are open at once. Keying the icons by slot makes the comparison independent
  // of the order in which they are drawn.
  std::map<std::int32_t, std::int32_t> icons;
  for (const auto& d : os::null::ShownDialogs()) icons[d.slot] = d.icon;
  EXPECT_EQ(icons, (std::map<std::int32_t, std::int32_t>{{kSlotNameEntry, os::kDialogIconNameEntry},
                                                         {kSlotHighScore, os::kDialogIconHighScore},
                                                         {kSlotNetOptions, os::kDialogIconOptions},
                                                         {kSlotSession, os::kDialogIconSession},
                                                         {kSlotSearchHost, os::kDialogIconSearch},
                                                         {kSlotLocalChat, os::kDialogIconChat},
                                                         {kSlotInternetChat, os::kDialogIconChat},
                                                         {kSlotConnecting, os::kDialogIconNotice},
                                                         {kSlotMessage, os::kDialogIconNotice}}));
}

TEST_F(Dialogs, NewestDialogIsDrawnOnTopAndHiddenOnesAreNot) {
  ASSERT_TRUE(netui::OpenSearchHostDialog(&NetDialogs.SearchHostDialogModel, "Search", ""));
  ASSERT_EQ(OpenConnecting("Wait"), 0);
  auto shown = os::null::ShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  // The list runs from the bottom to the top, so the dialog opened last comes last.
  EXPECT_EQ(shown[1].slot, kSlotConnecting);
  EXPECT_EQ(shown[1].Control(kIdNotice)->text, "T161");
  EXPECT_EQ(shown[1].Control(kIdCancel)->text, "T128");
  // Hiding the search leaves it open but off the screen. Dialogs still count as shown because of
  // Connecting, and stop counting once that is destroyed, though the search is still open.
  NetDialogs.SearchHostDialogModel.base.hidden = 1;
  EXPECT_EQ(os::null::ShownDialogs().size(), 1u);
  EXPECT_TRUE(os::DialogsShown());
  netui::DestroyNetDialog(&NetDialogs.ConnectingDialog);
  EXPECT_FALSE(os::DialogsShown());
  EXPECT_FALSE(NetDialogs.ConnectingDialog.open);  // gone by the caller's hand is closed too
}

TEST_F(Dialogs, PlacementCentresOverTheGameView) {
  struct Case {
    bool fullScreen;
    std::int32_t newWidth, newHeight, displayWidth;
    std::int32_t x, y;
  };
  // A window at (100, 50) with 4-pixel frames and an 18-pixel caption; a 200 x 100 dialog.
  const Case cases[] = {
      {false, 0, 0, 1024, 100 + 4 + 320 - 100, 50 + 4 + 18 + 1 + 240 - 50},
      {true, 0, 0, 640, 100 + 320 - 100, 50 + 240 - 50},
      {true, 800, 600, 640, 100 + 80 + 320 - 100, 50 + 60 + 240 - 50},  // wider than the display
      {false, 800, 600, 640, 100 + 4 + 320 - 100, 50 + 4 + 18 + 1 + 240 - 50},
  };
  // The dialog's middle goes over the middle of the 640 x 480 view. In a window that gives x = 100
  // + 4 + 320 - 100 = 324, with the frame counted in. In full screen a new width of 800 on a 640
  // display adds half the difference, 80, for x = 400. A windowed game ignores the new size.
  for (const Case& c : cases) {
    DialogPlacement p{};
    p.left = 100, p.top = 50, p.right = 740, p.bottom = 530;
    p.fullScreen = c.fullScreen;
    p.displayWidth = c.displayWidth;
    p.frameX = p.frameY = 4;
    p.captionHeight = 18;
    p.gameWidth = 640, p.gameHeight = 480;
    p.newWidth = c.newWidth, p.newHeight = c.newHeight;
    p.dialogWidth = 200, p.dialogHeight = 100;
    std::int32_t x = 0, y = 0;
    netui::PlaceDialogRect(p, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  netui::InitDialogManager(800, 600);
  ASSERT_EQ(OpenConnecting("Wait"), 0);
  const auto shown = os::null::ShownDialogs();
  EXPECT_EQ(shown[0].x, 400 - shown[0].w / 2);
  EXPECT_EQ(shown[0].y, 300 - shown[0].h / 2);
  // The earlier copy still supplies the width and height: the move changes the place, not the
  // size, so the new centre is 320, 240.
  netui::InitDialogManager(640, 480);  // a display switch moves an open dialog along
  EXPECT_EQ(os::null::ShownDialogs()[0].x, 320 - shown[0].w / 2);
  EXPECT_EQ(os::null::ShownDialogs()[0].y, 240 - shown[0].h / 2);
}

TEST_F(Dialogs, TheNetworkSetUpTakesThePlayersNameFromTheEntry) {
  const struct {
    const char* typed;
    std::int32_t key;
    std::int32_t state;
    const char* name;
  } rows[] = {
      {"Kim", os::kDialogKeyEnter, kSetupGameSession, "Kim"},
      {"Kim", os::kDialogKeyEscape, kSetupBackToMenu, "Bo"},
  };
  const GameOptionsBlock saved = WorldOptions.GameOptions;
  for (const auto& r : rows) {
    // Each row starts from renewed settings and set-up state, so the name and step reached by the
    // row before cannot carry over.
    shell::RenewSettingsState();
    netui::RenewNetworkSetup();
    netui::InstallNetworkSetupHooks();
    WorldOptions.GameOptions.netConnection = 1;
    std::snprintf(Settings.PlayerName, sizeof Settings.PlayerName, "Bo");
    ASSERT_EQ(netui::OpenNameEntryDialog("c", Settings.PlayerName, 10), 0);
    // The test opens the entry itself and puts the set-up straight into its name step, so the
    // updates below have just that dialog to wait for.
    NetSetup.NetSetupState = kSetupName;
    netui::UpdateNetworkSetup();
    EXPECT_EQ(NetSetup.NetSetupState, kSetupName);  // waits for the dialog
    netui::DialogSetText(kSlotNameEntry, kIdNameEntryEdit, r.typed);
    netui::DialogKey(kSlotNameEntry, r.key);
    // This update finds the dialog closed and reads its answer. Enter stores "Kim" and goes on to
    // the game session; Escape returns to the menu and keeps "Bo".
    netui::UpdateNetworkSetup();
    EXPECT_EQ(NetSetup.NetSetupState, r.state) << r.key;
    EXPECT_STREQ(Settings.PlayerName, r.name);
  }
  netui::RenewNetworkSetup();
  shell::RenewSettingsState();
  WorldOptions.GameOptions = saved;
}

TEST_F(Dialogs, RefusedOpenLeavesTheSlotFree) {
  // With opening refused, the open calls report -1. The name entry still answers its next poll
  // with the name it was given, so a step waiting on it can go on without a dialog.
  NetDialogs.RefuseOpen = true;
  EXPECT_EQ(netui::OpenNameEntryDialog("c", "Bo", 10), -1);
  EXPECT_EQ(OpenMessage("c", "t"), -1);
  char out[20] = "";
  EXPECT_EQ(netui::PollNameEntryDialog(out, sizeof out), 1);  // the given name, at once
  EXPECT_STREQ(out, "Bo");
  EXPECT_FALSE(netui::DialogSlotOpen(kSlotNameEntry));
  EXPECT_EQ(NetDialogs.DialogManager.window[kSlotMessage], nullptr);
}

}  // namespace
