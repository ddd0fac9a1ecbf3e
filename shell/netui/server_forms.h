// The opens of the dialogs the server clients open: the high-score form, the
// message box of the network set-up and the internet chat. Their models stand
// with the dialog manager's; tests drive them directly.
#pragma once
#include <cstdint>

#include "shell/netui/dialog_model.h"

namespace netui {

bool OpenHighScoreForm(HighScoreFormDialog* d, const char* caption, const char* name, const char* address,
                       const char* email, std::int32_t score0, std::int32_t score1);
bool OpenMessageDialog(MessageDialog* d, const char* caption, const char* text);
bool OpenInternetChatDialog(InternetChatDialog* d, const char* caption);
void DestroyInternetChatDialog(InternetChatDialog* d);
// Removes the row of a user id, then (image 2 or 3) adds it again at the end.
void SetServerUser(InternetChatDialog* d, std::uint32_t id, const char* name, std::int32_t image);

}  // namespace netui
