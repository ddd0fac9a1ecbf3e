// The network dialogs' model.
#include "net/dialog_model.h"

#include <cstring>

#include "net/session_layer.h"

// Opens, closes and fills the dialog state held in global structs. Opening resets the common
// fields and sets the caption; closing clears only the open flag, so texts and results stay
// readable afterwards. Chat lines and users are taken only while the chat is open.
ChatDialog LocalChatDialog;
bool NetDialogsRefuseOpen = false;

NetDialog ConnectingDialog;
NetDialog NetOptionsDialog;
SessionPropertiesDialog SessionPropertiesModel;
SearchHostDialog SearchHostDialogModel;

bool OpenNetDialog(NetDialog* d, const char* caption) {
  if (!d || NetDialogsRefuseOpen) return false;
  *d = NetDialog{};
  d->open = 1;
  SafeStrCopy(d->caption, caption, sizeof d->caption);
  return true;
}

void DestroyNetDialog(NetDialog* d) {
  if (d) d->open = 0;
}

bool OpenSessionProperties(SessionPropertiesDialog* d, const char* caption, const char* gameName, bool host) {
  if (!d || !OpenNetDialog(&d->base, caption)) return false;
  // The reset in OpenNetDialog covers only base, so the fields outside it are set here one by one.
  SafeStrCopy(d->name, host ? "" : gameName, sizeof d->name);
  d->password[0] = 0;
  d->nameEnabled = host;
  return true;
}

bool OpenSearchHostDialog(SearchHostDialog* d, const char* caption, const char* address) {
  if (!d) return false;
  // Cleared before the open is tried, so a refused open leaves the dialog closed.
  d->base = NetDialog{};
  if (!OpenNetDialog(&d->base, caption)) return false;
  SafeStrCopy(d->address, address, sizeof d->address);
  // The rows keep their old cells; rowCount alone says which are valid.
  d->list.rowCount = 0;
  d->selectedRow = 0;
  d->searchChecked = d->joinEnabled = 0;
  d->createEnabled = d->optionsEnabled = 1;
  return true;
}

bool OpenChatDialog(ChatDialog* d, const char* caption) {
  if (!d || NetDialogsRefuseOpen) return false;
  *d = ChatDialog{};
  d->open = 1;
  SafeStrCopy(d->caption, caption, sizeof d->caption);
  return true;
}

void DestroyChatDialog(ChatDialog* d) {
  if (d) d->open = 0;
}

void AddChatLine(ChatDialog* d, const char* line) {
  if (!d || !d->open) return;
  if (d->lineCount == kChatLineCapacity) {
    std::memmove(d->lines[0], d->lines[1], sizeof d->lines[0] * (kChatLineCapacity - 1));
    d->lineCount--;
  }
  SafeStrCopy(d->lines[d->lineCount], line, kChatLineSize);
  d->selectedLine = d->lineCount++;
}

void ClearChatUsers(ChatDialog* d) {
  if (d) d->userCount = 0;
}

void AddChatUser(ChatDialog* d, const char* name, std::uint32_t param) {
  // A ninth user is dropped, unlike a chat line, which pushes out the oldest.
  if (!d || !d->open || d->userCount >= kChatUserCapacity) return;
  SafeStrCopy(d->users[d->userCount], name, kChatUserSize);
  d->userParams[d->userCount++] = param;
}

void ResetNetDialogs() {
  LocalChatDialog = ChatDialog{};
  ConnectingDialog = NetDialog{};
  NetOptionsDialog = NetDialog{};
  SessionPropertiesModel = SessionPropertiesDialog{};
  SearchHostDialogModel = SearchHostDialog{};
  NetDialogsRefuseOpen = false;
}
