// The network dialogs' model.
#include "net/dialog_model.h"

#include <cstring>

#include "net/session_layer.h"

ChatDialog LocalChatDialog;
bool NetDialogsRefuseOpen = false;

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
  if (!d || !d->open || d->userCount >= kChatUserCapacity) return;
  SafeStrCopy(d->users[d->userCount], name, kChatUserSize);
  d->userParams[d->userCount++] = param;
}

void ResetNetDialogs() {
  LocalChatDialog = ChatDialog{};
  NetDialogsRefuseOpen = false;
}
