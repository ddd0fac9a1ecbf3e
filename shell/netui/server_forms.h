// The models of the dialogs the server clients open: the high-score form, the
// message box of the network set-up and the internet chat. Kept here until the
// dialog manager carries them; tests drive them directly.
#pragma once
#include <cstdint>

#include "shell/netui/dialog_model.h"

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

// The server clients' dialog models: one assignment resets them.
struct ServerFormValues {
  HighScoreFormDialog HighScoreFormModel{};
  MessageDialog NetMessageDialogModel{};
  InternetChatDialog InternetChatDialogModel{};
};
extern ServerFormValues ServerForms;

namespace netui {

bool OpenHighScoreForm(HighScoreFormDialog* d, const char* caption, const char* name, const char* address,
                       const char* email, std::int32_t score0, std::int32_t score1);
bool OpenMessageDialog(MessageDialog* d, const char* caption, const char* text);
bool OpenInternetChatDialog(InternetChatDialog* d, const char* caption);
void DestroyInternetChatDialog(InternetChatDialog* d);
// Removes the row of a user id, then (image 2 or 3) adds it again at the end.
void SetServerUser(InternetChatDialog* d, std::uint32_t id, const char* name, std::int32_t image);
void RenewServerForms();

}  // namespace netui
