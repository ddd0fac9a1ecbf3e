// The state of the network dialogs as the steps read and write it: open or gone,
// the result of the last button, texts, lists and enabled flags. The dialogs
// themselves draw from this model; tests drive it directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/join_host.h"  // HostListView: the found-games rows

constexpr int kChatLineCapacity = 99;
constexpr int kChatLineSize = 268;
constexpr int kChatUserCapacity = 8;
constexpr int kChatUserSize = 64;
constexpr int kChatEditSize = 260;
constexpr int kDialogCaptionSize = 200;

// Results of the "Local Chat" dialog.
constexpr std::int32_t kChatResultNone = 0;
constexpr std::int32_t kChatResultEnter = 1;
constexpr std::int32_t kChatResultStart = 2;

struct ChatDialog {
  std::uint8_t open;
  std::int32_t result;
  char caption[kDialogCaptionSize];
  char lines[kChatLineCapacity][kChatLineSize];
  std::int32_t lineCount;
  std::int32_t selectedLine;
  char users[kChatUserCapacity][kChatUserSize];
  std::uint32_t userParams[kChatUserCapacity];
  std::int32_t userCount;
  char edit[kChatEditSize];
  std::uint8_t startEnabled;
};

// The simple dialogs: open, hidden, and the result of the last button.
struct NetDialog {
  std::uint8_t open;
  std::uint8_t hidden;
  std::int32_t result;
  char caption[kDialogCaptionSize];
};
constexpr std::int32_t kDialogResultOk = 1;
constexpr std::int32_t kDialogResultCancel = 2;

// "Session Properties": the game's name and password; the name may be disabled.
struct SessionPropertiesDialog {
  NetDialog base;
  char name[kChatEditSize];
  char password[kChatEditSize];
  std::uint8_t nameEnabled;
  std::uint8_t passwordEnabled = 1;
};

// "Search Host": results of its buttons.
constexpr std::int32_t kSearchResultNone = 0;
constexpr std::int32_t kSearchResultToggle = 1;
constexpr std::int32_t kSearchResultJoin = 2;
constexpr std::int32_t kSearchResultCreate = 3;
constexpr std::int32_t kSearchResultOptions = 4;
struct SearchHostDialog {
  NetDialog base;
  char address[kChatEditSize];
  HostListView list;
  std::int32_t selectedRow;
  std::uint8_t searchChecked;
  std::uint8_t joinEnabled;
  std::uint8_t createEnabled;
  std::uint8_t optionsEnabled;
};

// ---- the server clients' dialogs ----

constexpr int kFormFieldBytes = 32;  // each form text, with its 0
constexpr int kMessageTextBytes = 200;

// "High Score": name, postal address and e-mail; Send gives kDialogResultOk.
struct HighScoreFormDialog {
  NetDialog base;
  char name[kFormFieldBytes];
  char address[kFormFieldBytes];
  char email[kFormFieldBytes];
  std::int32_t score0;
  std::int32_t score1;
};

// The message box: a caption, a text and one button.
struct MessageDialog {
  NetDialog base;
  char text[kMessageTextBytes];
};

// "Internet Chat": the chat lines and edit, the users (row parameter = user id,
// image 2 or 3), the games list and the buttons' requests.
constexpr int kServerUserCapacity = 64;
constexpr std::int32_t kInternetChatRefresh = 1;
constexpr std::int32_t kInternetChatJoin = 2;
constexpr std::int32_t kInternetChatCreate = 3;
constexpr std::int32_t kInternetChatOptions = 4;
constexpr std::int32_t kInternetChatWhisper = 5;
constexpr std::int32_t kInternetChatEnter = 6;
struct ServerUserRow {
  char name[kChatUserSize];
  std::uint32_t param;
  std::int32_t image;
};
struct InternetChatDialog {
  ChatDialog chat;  // open, result, caption, lines and edit
  std::uint8_t hidden;
  ServerUserRow users[kServerUserCapacity];
  std::int32_t userCount;
  std::int32_t selectedUser;  // -1 none
  HostListView games;
  std::int32_t selectedGame;  // -1 none
  std::uint8_t joinEnabled;
};

namespace netui {

bool OpenNetDialog(NetDialog* d, const char* caption);
void DestroyNetDialog(NetDialog* d);
// The host opens it empty with both fields enabled; a client sees the game's
// name, not editable.
bool OpenSessionProperties(SessionPropertiesDialog* d, const char* caption, const char* gameName, bool host);
bool OpenSearchHostDialog(SearchHostDialog* d, const char* caption, const char* address);

bool OpenChatDialog(ChatDialog* d, const char* caption);
void DestroyChatDialog(ChatDialog* d);
// The chat list rule: add at the end, keep the newest 99, select the newest.
void AddChatLine(ChatDialog* d, const char* line);
void ClearChatUsers(ChatDialog* d);
void AddChatUser(ChatDialog* d, const char* name, std::uint32_t param);
// Every dialog closed and the manager back to its start-up state.
void RenewNetDialogs();
void RenewServerForms();

}  // namespace netui

// ---- the dialog manager: one slot a dialog ----

constexpr int kDialogSlotCount = 10;
enum : std::int32_t {
  kSlotNameEntry = 0,
  kSlotHighScore = 1,
  kSlotNetOptions = 2,
  kSlotSession = 3,
  kSlotSearchHost = 4,
  kSlotLocalChat = 5,
  kSlotInternetChat = 6,
  kSlotConnecting = 7,
  kSlotMessage = 9,
};

// Control ids the steps and tests name.
constexpr std::int32_t kIdOk = 1, kIdCancel = 2;
constexpr std::int32_t kIdNameEntryEdit = 1056;
constexpr std::int32_t kIdHighScoreName = 1072, kIdHighScoreAddress = 1058, kIdHighScoreEmail = 1057;
constexpr std::int32_t kIdClassicScore = 1096, kIdArcadeScore = 1098;
constexpr std::int32_t kIdOptPlayers = 1081, kIdOptLevel = 1080, kIdOptGameTime = 1076, kIdOptChickens = 1077,
                       kIdOptAmmunition = 1079, kIdOptSpeed = 1097;
constexpr std::int32_t kIdSessionName = 1072, kIdSessionPassword = 1061;
constexpr std::int32_t kIdSearchAddress = 1005, kIdSearchToggle = 1059, kIdHostList = 11003, kIdJoin = 11004,
                       kIdCreate = 11005, kIdOptions = 1058;
constexpr std::int32_t kIdChatLine = 1009, kIdChatList = 1010, kIdUserList = 1011, kIdStartGame = 1015,
                       kIdWhisper = 1062, kIdRefresh = 1115;
constexpr std::int32_t kIdNotice = 1035;

// NetGameOptions entries.
constexpr int kNetGameOptionCount = 10;
enum : int {
  kOptGameTime = 1,
  kOptChickens = 2,
  kOptChickensSpeed = 3,
  kOptAmmunition = 4,
  kOptLevel = 5,  // extra: the highest level index
  kOptMaxPlayers = 6,
};
struct NetGameOption {
  std::uint32_t value, extra;
};

constexpr std::size_t kDialogFieldSize = 40;
constexpr int kOptionTextCount = 7;
constexpr std::size_t kManagerTextSize = 100;
constexpr std::size_t kSessionPasswordSize = 20;
constexpr std::size_t kSearchAddressSize = 128;
constexpr std::int32_t kChatLineLimit = 64;

// What Win32 kept in an open dialog's window: its caption, place, the focused
// control and the live state of controls no step record holds. The high-score
// form, the message box and the internet chat keep theirs in their models above.
constexpr int kDialogEditCount = 3;
struct DialogWindow {
  char caption[kDialogCaptionSize];
  std::int32_t x, y, w, h;  // client area in view pixels
  std::int32_t focus;       // index into the dialog's controls, -1 for none
  std::uint8_t hidden;
  char edits[kDialogEditCount][kChatEditSize];
  std::int32_t selections[6];               // combo boxes and the local users, in control order
  std::int32_t position;                    // trackbar
  char labels[2][kDialogCaptionSize + 16];  // the score labels of "High Score"
  std::uint32_t order;                      // later opened dialogs are drawn on top
};

constexpr std::int32_t kDialogResultCancelled = -1;

struct DialogManagerData {
  std::int32_t width = 640, height = 480;  // the game view
  DialogWindow* window[kDialogSlotCount] = {};
  std::int32_t result[kDialogSlotCount] = {};
  std::uint8_t done[kDialogSlotCount] = {};
  std::int32_t textLimit = 0;
  std::int32_t classicScore = 0, arcadeScore = 0;
  NetGameOption NetGameOptions[kNetGameOptionCount] = {};
  NetGameOption working[kNetGameOptionCount] = {};
  char text[kManagerTextSize] = "";
  char name[kDialogFieldSize] = "", address[kDialogFieldSize] = "", email[kDialogFieldSize] = "";
  char optionTexts[kOptionTextCount][kDialogFieldSize] = {};
  char sessionName[kDialogFieldSize] = "";
  char password[kSessionPasswordSize] = "";
  char searchAddress[kSearchAddressSize] = "";
};

// The network screens' dialog models and their manager: one assignment resets them.
struct NetDialogValues {
  ChatDialog LocalChatDialog{};
  NetDialog ConnectingDialog{};
  NetDialog NetOptionsDialog{};
  SessionPropertiesDialog SessionPropertiesModel{};
  SearchHostDialog SearchHostDialogModel{};
  DialogManagerData DialogManager{};
  DialogManagerData* ActiveDialogManager = nullptr;
  bool RefuseOpen = false;  // set by tests to make opening a dialog fail
};
extern NetDialogValues NetDialogs;

// The server clients' dialog models: one assignment resets them.
struct ServerFormValues {
  HighScoreFormDialog HighScoreFormModel{};
  MessageDialog NetMessageDialogModel{};
  InternetChatDialog InternetChatDialogModel{};
};
extern ServerFormValues ServerForms;

namespace netui {

// The game view's size, at start-up and after a display-mode switch.
void InitDialogManager(std::int32_t width, std::int32_t height);
// Whether the slot's dialog is open (for the older dialogs: their open flag).
bool DialogSlotOpen(std::int32_t slot);

// Each Open returns 0, or -1 when the slot is taken or the dialog cannot be made.
std::int32_t OpenNameEntryDialog(const char* caption, const char* text, std::int32_t limit);
// 0 while open; 1 OK (text copied, cap bytes) or -1 cancelled.
std::int32_t PollNameEntryDialog(char* out, std::size_t cap);
// texts: seven option texts; the last three are the chickens and ammunition items.
std::int32_t OpenNetworkOptionsDialog(const char* caption, const char* const texts[kOptionTextCount]);
// 0 while open; 1 OK (the working options committed) or 2 cancelled.
std::int32_t PollNetworkOptionsDialog();
// The network options over a screen that hides meanwhile: whether they opened,
// then whether they are closed again (OK's edits then committed).
bool OpenNetOptionsOver(const char* caption);
bool NetOptionsClosed();
// flags: bit 0 disables the name, bit 1 the password.
std::int32_t OpenSessionDialog(const char* caption, const char* name, const char* password, std::uint32_t flags);

// Centres the slot's dialog over the game view (newWidth, newHeight: the new
// screen size after a display change, 0 when opening).
void PlaceDialogWindow(std::int32_t slot, std::int32_t newWidth, std::int32_t newHeight);

}  // namespace netui

struct DialogPlacement {
  std::int32_t left, top, right, bottom;  // the main window
  bool fullScreen;
  std::int32_t displayWidth;
  std::int32_t frameX, frameY, captionHeight;
  std::int32_t gameWidth, gameHeight;
  std::int32_t newWidth, newHeight;
  std::int32_t dialogWidth, dialogHeight;
};

namespace netui {

// The dialog's new top-left corner.
void PlaceDialogRect(const DialogPlacement& p, std::int32_t* x, std::int32_t* y);

// ---- what the user does, as the dialog service reports it ----
void DialogCommand(std::int32_t slot, std::int32_t id);
void DialogCloseBox(std::int32_t slot);
// os::kDialogKey* values; Tab and back-Tab move the focus over enabled controls.
void DialogKey(std::int32_t slot, std::int32_t key);
void DialogSetText(std::int32_t slot, std::int32_t id, const char* text);
void DialogSelect(std::int32_t slot, std::int32_t id, std::int32_t row);
void DialogSetPosition(std::int32_t slot, std::int32_t id, std::int32_t position);
void DialogFocus(std::int32_t slot, std::int32_t id);
// The focused control's id, 0 for none.
std::int32_t DialogFocusedId(std::int32_t slot);
// The text an edit or static shows now ("" for an unknown id).
const char* DialogControlText(std::int32_t slot, std::int32_t id);
bool DialogControlEnabled(std::int32_t slot, std::int32_t id);

// The dialogs become the os dialog service's source.
void InstallDialogService();

// The committed network options from the menu's value page 4 (each item's value
// and limit word) and back.
void LoadNetGameOptions();
void StoreNetGameOptions();

}  // namespace netui
