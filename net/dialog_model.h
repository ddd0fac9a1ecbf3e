// The state of the network dialogs as the steps read and write it: open or gone,
// the result of the last button, texts, lists and enabled flags. The dialogs
// themselves draw from this model; tests drive it directly.
#pragma once
#include <cstdint>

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
};

// A list view as the host lists use it: rows of five cells, an image and a parameter.
constexpr int kHostListColumns = 5;
constexpr int kHostListCellSize = 128;  // a cell holds at most 127 characters
constexpr int kHostListRowCapacity = 65;
struct NetHostEntry;
struct HostListRow {
  char cells[kHostListColumns][kHostListCellSize];
  std::int32_t image;
  NetHostEntry* param;
};
struct HostListView {
  HostListRow rows[kHostListRowCapacity];
  std::int32_t rowCount;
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

extern NetDialog ConnectingDialog;
extern NetDialog NetOptionsDialog;
extern SessionPropertiesDialog SessionPropertiesModel;
extern SearchHostDialog SearchHostDialogModel;

bool OpenNetDialog(NetDialog* d, const char* caption);
void DestroyNetDialog(NetDialog* d);
// The host opens it empty with both fields enabled; a client sees the game's
// name, not editable.
bool OpenSessionProperties(SessionPropertiesDialog* d, const char* caption, const char* gameName, bool host);
bool OpenSearchHostDialog(SearchHostDialog* d, const char* caption, const char* address);

extern ChatDialog LocalChatDialog;
// Set by tests to make opening a dialog fail.
extern bool NetDialogsRefuseOpen;

bool OpenChatDialog(ChatDialog* d, const char* caption);
void DestroyChatDialog(ChatDialog* d);
// The chat list rule: add at the end, keep the newest 99, select the newest.
void AddChatLine(ChatDialog* d, const char* line);
void ClearChatUsers(ChatDialog* d);
void AddChatUser(ChatDialog* d, const char* name, std::uint32_t param);
void ResetNetDialogs();
