// The fake message box: recorded, answered from a script, never shown.
#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "os/null/null_message_box.h"

namespace os {
namespace {
std::mutex g_mutex;
std::deque<BoxAnswer> g_script;
std::vector<null::RecordedBox> g_recorded;
std::atomic<void (*)()> g_while_shown{nullptr};
}  // namespace

namespace null {
void ScriptBoxAnswers(std::vector<BoxAnswer> answers) {
  std::lock_guard lock(g_mutex);
  g_script.assign(answers.begin(), answers.end());
}
std::vector<RecordedBox> TakeRecordedBoxes() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_recorded, {});
}
void RenewMessageBoxes() {
  std::lock_guard lock(g_mutex);
  g_script.clear();
  g_recorded.clear();
  g_while_shown.store(nullptr);
}
void SetWhileBoxShown(void (*action)()) { g_while_shown.store(action); }
}  // namespace null

namespace detail {
// Recorded as any box is: the fake has no display to deadlock on.
void ShowCrashBackendBox(const char* text, const char* caption) {
  ShowBackendBox(text, caption, BoxStyle{BoxButtons::Ok, BoxIcon::Exclamation, nullptr, true});
}

BoxAnswer ShowBackendBox(const char* text, const char* caption, const BoxStyle& style) {
  if (void (*action)() = g_while_shown.load()) action();
  std::lock_guard lock(g_mutex);
  g_recorded.push_back({text, caption, style});
  if (g_script.empty()) return GiveUpAnswer(style.buttons);
  BoxAnswer a = g_script.front();
  g_script.pop_front();
  return a;
}
}  // namespace detail

}  // namespace os
