// Test controls of the fake message box: every box is recorded; answers are
// scripted in order, and the give-up answer follows when the script is empty.
#pragma once
#include <string>
#include <vector>

#include "os/message_box.h"

namespace os::null {

struct RecordedBox {
  std::string text;
  std::string caption;
  BoxStyle style;
};

void ScriptBoxAnswers(std::vector<BoxAnswer> answers);
std::vector<RecordedBox> TakeRecordedBoxes();
void RenewMessageBoxes();
// Runs while the next boxes are shown (as a user, or a signal, would act then).
void SetWhileBoxShown(void (*action)());

}  // namespace os::null
