// Fuzz target: the dialogs opened, typed into, clicked and closed in any order,
// with every shown cell read after each step.
#include <cstdint>
#include <cstring>

#include "graphics/localised_text.h"
#include "os/dialogs.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_slots.h"
#include "shell/netui/server_forms.h"

namespace {
// An input byte picks the entry modulo the table's length of 20, so 19, 39 and so on give the bare
// 12345. Adding or moving entries changes what saved inputs do.
constexpr std::int32_t kIds[] = {kIdOk,         kIdCancel,   kIdNameEntryEdit, kIdHighScoreName,   kIdHighScoreEmail,
                                 kIdOptPlayers, kIdOptLevel, kIdOptSpeed,      kIdSessionPassword, kIdSearchToggle,
                                 kIdHostList,   kIdJoin,     kIdChatLine,      kIdChatList,        kIdUserList,
                                 kIdStartGame,  kIdWhisper,  kIdRefresh,       kIdNotice,          12345};

// One byte both picks the dialog and supplies its numbers: 47 gives 47 % 9 = 2, the options
// dialog, with a level extra of 47000.
void Open(std::uint8_t which, const char* text) {
  // Seven texts are given: if kOptionTextCount grows, the added entries are null pointers.
  const char* options[kOptionTextCount] = {text, text, text, text, text, text, text};
  switch (which % 9) {
    case 0: netui::OpenNameEntryDialog(text, text, which % 41); break;
    // The byte is promoted to int before the minus, so the last argument runs from -1 down to -253
    // here.
    case 1: netui::OpenHighScoreForm(&ServerForms.HighScoreFormModel, text, text, text, text, which, -which); break;
    case 2:
      NetDialogs.DialogManager.NetGameOptions[kOptLevel].extra = which * 1000u;
      netui::OpenNetworkOptionsDialog(text, options);
      break;
    case 3: netui::OpenSessionDialog(text, text, text, which); break;
    case 4: netui::OpenSearchHostDialog(&NetDialogs.SearchHostDialogModel, text, text); break;
    case 5: netui::OpenChatDialog(&NetDialogs.LocalChatDialog, text); break;
    case 6: netui::OpenInternetChatDialog(&ServerForms.InternetChatDialogModel, text); break;
    case 7: netui::OpenNetDialog(&NetDialogs.ConnectingDialog, text); break;
    default: netui::OpenMessageDialog(&ServerForms.NetMessageDialogModel, text, text); break;
  }
}

// Each strlen reads up to the terminator, so a shown text that is freed or unterminated is touched
// here. A list without columns is still read as one column, and a null cell or headers skips its
// loop.
void ReadShown() {
  os::DialogView views[os::kDialogViewCapacity];
  const std::int32_t n = os::GetDialogSource().views(views, os::kDialogViewCapacity);
  std::size_t sum = 0;
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t c = 0; c < views[i].controlCount; ++c) {
      const os::DialogControlView& v = views[i].controls[c];
      sum += std::strlen(v.text);
      for (std::int32_t r = 0; v.cell && r < v.rows; ++r)
        for (std::int32_t k = 0; k < (v.columns > 0 ? v.columns : 1); ++k) sum += std::strlen(v.cell(v.source, r, k));
      for (std::int32_t k = 0; v.headers && k < v.columns; ++k) sum += std::strlen(v.headers[k]);
    }
  (void)sum;
}
}  // namespace

// Each step is a five-byte head and up to 63 bytes of text. The bytes 13, 1, 22, 200, 2, 'h', 'i'
// make a Close on slot 1 with id kIdNameEntryEdit, value -56 and text "hi".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool texts = (SetDefaultLocalisedTexts(), true);
  (void)texts;
  netui::RenewNetDialogs();
  netui::RenewServerForms();
  netui::InstallDialogService();
  std::size_t at = 0;
  // A tail shorter than a head is ignored.
  while (at + 5 <= size) {
    const std::uint8_t op = data[at], slot = data[at + 1] % 11, id = data[at + 2], value = data[at + 3];
    const std::size_t length = data[at + 4] % 64;
    at += 5;
    // Zero-filled, so the copied text stays terminated as long as the buffer holds at least 64
    // bytes.
    char text[os::kDialogActionTextSize] = "";
    const std::size_t n = length < size - at ? length : size - at;
    std::memcpy(text, data + at, n);
    at += n;
    os::DialogAction a;
    a.slot = slot;
    a.id = kIds[id % (sizeof kIds / sizeof kIds[0])];
    a.value = static_cast<std::int8_t>(value);
    std::memcpy(a.text, text, sizeof a.text);
    a.text[sizeof a.text - 1] = 0;
    switch (op % 10) {
      case 0: Open(value, text); break;
      case 1: netui::CloseSlot(slot); break;
      case 2: a.kind = os::DialogActionKind::Command; break;
      case 3: a.kind = os::DialogActionKind::Close; break;
      // Replaces the signed value set above with 0 to 7.
      case 4: a.kind = os::DialogActionKind::Key, a.value = value % 8; break;
      case 5: a.kind = os::DialogActionKind::Edit; break;
      case 6: a.kind = os::DialogActionKind::Select; break;
      case 7: a.kind = os::DialogActionKind::Position, a.value = value * 3; break;
      case 8:
        netui::AddChatLine(&NetDialogs.LocalChatDialog, text),
            netui::SetServerUser(&ServerForms.InternetChatDialogModel, value, text, value % 4);
        break;
      default: {
        char out[20];
        netui::PollNameEntryDialog(out, sizeof out);
        netui::PollNetworkOptionsDialog();
        break;
      }
    }
    // Only cases 2 to 7 set a kind; the others have already called the dialogs directly.
    if (op % 10 >= 2 && op % 10 <= 7) os::GetDialogSource().action(a);
    ReadShown();
  }
  return 0;
}
