// The server clients' dialog models.
#include "shell/netui/server_forms.h"

#include <cstring>

#include "net/session_layer.h"
#include "os/text.h"

namespace netui {

// A null d or a dialog that cannot open returns false before the form's texts or scores are
// touched.
bool OpenHighScoreForm(HighScoreFormDialog* d, const char* caption, const char* name, const char* address,
                       const char* email, std::int32_t score0, std::int32_t score1) {
  if (!d || !OpenNetDialog(&d->base, caption)) return false;
  os::CopyText(d->name, sizeof d->name, name);
  os::CopyText(d->address, sizeof d->address, address);
  os::CopyText(d->email, sizeof d->email, email);
  d->score0 = score0;
  d->score1 = score1;
  return true;
}

bool OpenMessageDialog(MessageDialog* d, const char* caption, const char* text) {
  if (!d || !OpenNetDialog(&d->base, caption)) return false;
  os::CopyText(d->text, sizeof d->text, text);
  return true;
}

// The assignment drops users, games and texts of an earlier chat before the opening, so the model
// is reset even when the opening then fails.
bool OpenInternetChatDialog(InternetChatDialog* d, const char* caption) {
  if (!d) return false;
  *d = InternetChatDialog{};
  if (!OpenChatDialog(&d->chat, caption)) return false;
  // Row 0 is a real row, so -1 stands for no choice.
  d->selectedUser = d->selectedGame = -1;
  return true;
}

void DestroyInternetChatDialog(InternetChatDialog* d) {
  if (d) DestroyChatDialog(&d->chat);
}

void SetServerUser(InternetChatDialog* d, std::uint32_t id, const char* name, std::int32_t image) {
  if (!d || !d->chat.open) return;
  for (std::int32_t i = 0; i < d->userCount; ++i) {
    if (d->users[i].param != id) continue;
    // The rows behind i close the gap: with 5 users and i = 2, two rows move down. For the last
    // row the count is 0.
    std::memmove(&d->users[i], &d->users[i + 1], sizeof d->users[0] * std::size_t(d->userCount - i - 1));
    d->userCount--;
    // The order matters: once the selection is -1, the next test cannot lower it further. Removing
    // row 1 while row 3 is selected leaves 2, the same user.
    if (d->selectedUser == i) d->selectedUser = -1;
    if (d->selectedUser > i) d->selectedUser--;
    break;
  }
  // A listed user has freed a row above, so an update fits even into a list that was full; a new
  // user is then left out.
  if ((image != 2 && image != 3) || d->userCount >= kServerUserCapacity) return;
  ServerUserRow& row = d->users[d->userCount++];
  os::CopyText(row.name, sizeof row.name, name);
  row.param = id;
  row.image = image;
}

}  // namespace netui
