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
