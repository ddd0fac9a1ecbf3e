// The network dialogs' model: the manager's slots, each dialog's open and poll,
// and what a dialog reads back when it closes.
#include "shell/netui/dialog_model.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/session_layer.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "shell/netui/dialog_slots.h"
#include "shell/netui/dialog_templates.h"

// Keeps the state of the network dialogs: which are open, what they show and what they give back.
// OpenSlot binds a slot's named record to a window in g and registers that window in the
// DialogManager; CloseSlot reads the edits back and undoes the binding. The Open functions add
// each dialog's own contents on top, and the Poll functions report a finished dialog once. A slot
// counts as open only while its record's open flag and its window pointer are both set, so code
// that closes a dialog should go through CloseSlot.
NetDialogValues NetDialogs;
ServerFormValues ServerForms;

namespace netui {

namespace {
// The slots' windows and results behind the named models.
struct State {
  // The manager's window pointers point into this array, so it must live as long as they do.
  DialogWindow windows[kDialogSlotCount] = {};
  NetDialog own[kDialogSlotCount] = {};  // open and result of the slots no step reads directly
  std::uint32_t opened = 0;
};
State g;

constexpr std::size_t kFormFieldRead = 33;  // the form's fields read at most 32 characters

// The Win32 GetDlgItemText with a character count: at most read - 1 characters,
// never more than the destination holds.
void ReadBack(char* dst, std::size_t cap, const char* src, std::size_t read) {
  // The smaller of the two sizes wins, and both count the terminator: a read of 33 yields at most
  // 32 characters.
  os::CopyText(dst, cap < read ? cap : read, src);
}

const char* Text(int n) { return n >= 0 && n < kLocalisedTextCount ? LocalisedText[n] : ""; }

// What the dialog reads back when its window goes.
void OnDestroy(std::int32_t slot, DialogWindow& w) {
  DialogManagerData& m = NetDialogs.DialogManager;
  switch (slot) {
    case kSlotNameEntry:
    case kSlotConnecting:
    case kSlotMessage: m.done[slot] = 1; break;
    case kSlotHighScore:
      ReadBack(m.name, sizeof m.name, ServerForms.HighScoreFormModel.name, kFormFieldRead);
      ReadBack(m.address, sizeof m.address, ServerForms.HighScoreFormModel.address, kFormFieldRead);
      ReadBack(m.email, sizeof m.email, ServerForms.HighScoreFormModel.email, kFormFieldRead);
      break;
    case kSlotNetOptions: {
      // A list without a selection keeps its value rather than storing -1.
      const int entries[] = {kOptGameTime, kOptChickens, kOptAmmunition, kOptLevel, kOptMaxPlayers};
      // The lists are matched to options by position, so this table and the one in
      // OpenNetworkOptionsWindow must keep the same order.
      for (int i = 0; i < 5; ++i)
        if (w.selections[i] >= 0) m.working[entries[i]].value = static_cast<std::uint32_t>(w.selections[i]);
      m.working[kOptChickensSpeed].value = static_cast<std::uint32_t>(w.position);
      break;
    }
    default: break;
  }
}

// A record is recognised by its address, so only the shared models have a slot. A caller's own
// record gives -1 and is handled as a bare flag and fields, without a window.
std::int32_t SlotOf(const NetDialog* d) {
  if (d == &NetDialogs.ConnectingDialog) return kSlotConnecting;
  if (d == &NetDialogs.NetOptionsDialog) return kSlotNetOptions;
  if (d == &NetDialogs.SessionPropertiesModel.base) return kSlotSession;
  if (d == &NetDialogs.SearchHostDialogModel.base) return kSlotSearchHost;
  if (d == &ServerForms.HighScoreFormModel.base) return kSlotHighScore;
  if (d == &ServerForms.NetMessageDialogModel.base) return kSlotMessage;
  return -1;
}

std::int32_t SlotOf(const ChatDialog* d) {
  if (d == &NetDialogs.LocalChatDialog) return kSlotLocalChat;
  if (d == &ServerForms.InternetChatDialogModel.chat) return kSlotInternetChat;
  return -1;
}

// A dialog of a slot closes as its window did; a record of no slot just drops its flag.
template <class D>
void DestroyBySlot(D* d) {
  if (!d) return;
  const std::int32_t slot = SlotOf(d);
  if (slot >= 0)
    CloseSlot(slot);
  else
    d->open = 0;
}

void OpenNetworkOptionsWindow(DialogWindow& w) {
  DialogManagerData& m = NetDialogs.DialogManager;
  // Editing happens on a copy, so closing the dialog without confirming leaves NetGameOptions as
  // it was.
  std::memcpy(m.working, m.NetGameOptions, sizeof m.working);
  const int entries[] = {kOptGameTime, kOptChickens, kOptAmmunition, kOptLevel, kOptMaxPlayers};
  for (int i = 0; i < 5; ++i) w.selections[i] = static_cast<std::int32_t>(m.working[entries[i]].value);
  const std::uint32_t speed = m.working[kOptChickensSpeed].value;
  // Keeps the slider within 50 to 200: a speed of 30 shows as 50, 120 stays, and 250 shows as 200.
  // Closing the dialog writes the clamped position to the working copy.
  w.position = speed < 50 ? 50 : speed > 200 ? 200 : static_cast<std::int32_t>(speed);
}

// Answers 0 while the dialog is open. Afterwards it hands out the done code and clears it, so a
// second poll gets 0.
std::int32_t PollDone(std::int32_t slot) {
  if (DialogSlotOpen(slot)) return 0;
  const std::int32_t d = NetDialogs.DialogManager.done[slot];
  NetDialogs.DialogManager.done[slot] = 0;
  return d;
}

NetDialog* BaseOf(std::int32_t slot) {
  switch (slot) {
    case kSlotHighScore: return &ServerForms.HighScoreFormModel.base;
    case kSlotNetOptions: return &NetDialogs.NetOptionsDialog;
    case kSlotSession: return &NetDialogs.SessionPropertiesModel.base;
    case kSlotSearchHost: return &NetDialogs.SearchHostDialogModel.base;
    case kSlotConnecting: return &NetDialogs.ConnectingDialog;
    case kSlotMessage: return &ServerForms.NetMessageDialogModel.base;
    default: return nullptr;
  }
}
}  // namespace

// Gives the slot code one view of records that differ in layout. The local chat borrows its
// window's hidden flag, and the name entry keeps its result in the manager. An unknown slot gives
// null pointers, which callers must test.
SlotFields SlotFieldsOf(std::int32_t slot) {
  if (NetDialog* d = BaseOf(slot)) return {&d->open, &d->result, &d->hidden, d->caption};
  if (slot == kSlotLocalChat)
    return {&NetDialogs.LocalChatDialog.open, &NetDialogs.LocalChatDialog.result, &g.windows[slot].hidden,
            NetDialogs.LocalChatDialog.caption};
  if (slot == kSlotInternetChat) {
    ChatDialog& c = ServerForms.InternetChatDialogModel.chat;
    return {&c.open, &c.result, &ServerForms.InternetChatDialogModel.hidden, c.caption};
  }
  if (slot == kSlotNameEntry) {
    NetDialog& d = g.own[slot];
    return {&d.open, &NetDialogs.DialogManager.result[slot], &d.hidden, d.caption};
  }
  return {nullptr, nullptr, nullptr, nullptr};
}

DialogWindow* LiveWindow(std::int32_t slot) {
  if (!DialogSlotOpen(slot)) return nullptr;
  return NetDialogs.DialogManager.window[slot];
}

bool DialogSlotOpen(std::int32_t slot) {
  const SlotFields f = SlotFieldsOf(slot);
  // The null test on open also screens out unknown slots before the number is used as an index.
  return f.open && *f.open && NetDialogs.DialogManager.window[slot];
}

// Opens a slot afresh and returns its window, or null for an unknown slot or while RefuseOpen is
// set. The caller fills in the dialog's own fields afterwards, because the window is wiped here.
DialogWindow* OpenSlot(std::int32_t slot, const char* caption) {
  const SlotFields f = SlotFieldsOf(slot);
  if (!f.open || NetDialogs.RefuseOpen) return nullptr;
  // Closing first lets the earlier dialog read its fields back before its window is reused.
  if (DialogSlotOpen(slot)) CloseSlot(slot);
  NetDialogs.ActiveDialogManager = &NetDialogs.DialogManager;
  DialogWindow& w = g.windows[slot];
  w = DialogWindow{};
  // Each opening takes a higher number, so a window opened later can be told from an earlier one.
  w.order = ++g.opened;
  NetDialogs.DialogManager.window[slot] = &w;
  // Cleared after the CloseSlot above, which may have set it to 1; otherwise a poll could take the
  // old dialog's end for the new one's.
  NetDialogs.DialogManager.done[slot] = 0;
  *f.open = 1;
  *f.result = 0;
  *f.hidden = 0;
  os::CopyText(f.caption, kDialogCaptionSize, caption);
  os::CopyText(w.caption, sizeof w.caption, caption);
  FocusFirst(slot);
  PlaceDialogWindow(slot, 0, 0);
  return &w;
}

// The read-back must come before the flag and pointer are dropped. The result is left in place for
// polls made after closing, and closing a slot twice reads nothing back the second time.
void CloseSlot(std::int32_t slot) {
  const SlotFields f = SlotFieldsOf(slot);
  if (!f.open) return;
  DialogWindow* w = NetDialogs.DialogManager.window[slot];
  // A step that dropped the open flag itself has already let the dialog go.
  if (w && *f.open) OnDestroy(slot, *w);
  *f.open = 0;
  NetDialogs.DialogManager.window[slot] = nullptr;
}

void InitDialogManager(std::int32_t width, std::int32_t height) {
  DialogManagerData& m = NetDialogs.DialogManager;
  // A size of zero or less keeps the stored one. Dialogs already open are then centred again in
  // the new view.
  if (width > 0) m.width = width;
  if (height > 0) m.height = height;
  for (std::int32_t s = 0; s < kDialogSlotCount; ++s)
    if (DialogSlotOpen(s)) PlaceDialogWindow(s, 0, 0);
}

// Centres the dialog on the game view. For a 640x480 view at 0,0 and a 300x200 dialog this gives
// 320 - 150 = 170 and 240 - 100 = 140. A full-screen change to a larger 800x600 mode first shifts
// the origin by 80 and 60, giving 250 and 200.
void PlaceDialogRect(const DialogPlacement& p, std::int32_t* x, std::int32_t* y) {
  std::int32_t left = p.left, top = p.top;
  if (p.newWidth > p.displayWidth && p.fullScreen) {
    left += p.newWidth / 2 - p.gameWidth / 2;
    top += p.newHeight / 2 - p.gameHeight / 2;
  }
  if (!p.fullScreen) {
    left += p.frameX;
    top += p.frameY + p.captionHeight + 1;
  }
  *x = left + p.gameWidth / 2 - p.dialogWidth / 2;
  *y = top + p.gameHeight / 2 - p.dialogHeight / 2;
}

void PlaceDialogWindow(std::int32_t slot, std::int32_t newWidth, std::int32_t newHeight) {
  DialogManagerData& m = NetDialogs.DialogManager;
  const DialogTemplate* t = DialogTemplateOf(slot);
  DialogWindow* w = slot >= 0 && slot < kDialogSlotCount ? m.window[slot] : nullptr;
  if (!t || !w) return;
  // The dialogs are drawn in the view itself, which is scaled into the screen
  // whole: the view's rectangle stands for the client area at every mode.
  DialogPlacement p{};
  p.right = m.width;
  p.bottom = m.height;
  p.fullScreen = true;
  // displayWidth is at least newWidth, so PlaceDialogRect adds no mode-change shift here and the
  // position depends only on the view and dialog sizes.
  p.displayWidth = newWidth > m.width ? newWidth : m.width;
  p.gameWidth = m.width;
  p.gameHeight = m.height;
  p.newWidth = newWidth;
  p.newHeight = newHeight;
  w->w = DialogUnitsX(*t, t->cx);
  w->h = DialogUnitsY(*t, t->cy);
  p.dialogWidth = w->w;
  p.dialogHeight = w->h;
  PlaceDialogRect(p, &w->x, &w->y);
}

// ---- the older dialogs' opens ----

bool OpenNetDialog(NetDialog* d, const char* caption) {
  if (!d || NetDialogs.RefuseOpen) return false;
  const std::int32_t slot = SlotOf(d);
  // The options dialog takes its own route because it also needs the seven label texts and the
  // working copy. An empty caption falls back to the localised title.
  if (slot == kSlotNetOptions) {
    const char* texts[kOptionTextCount] = {Text(kTextShortRound), Text(kTextLongRound), Text(kTextSlowHens),
                                           Text(kTextFastHens),   Text(kTextFewHens),   Text(kTextSomeHens),
                                           Text(kTextManyHens)};
    return OpenNetworkOptionsDialog(caption && caption[0] ? caption : Text(kTextNetOptionsTitle), texts) == 0;
  }
  if (slot < 0) {
    *d = NetDialog{};
    d->open = 1;
    os::CopyText(d->caption, sizeof d->caption, caption);
    return true;
  }
  return OpenSlot(slot, caption) != nullptr;
}

void DestroyNetDialog(NetDialog* d) { DestroyBySlot(d); }

bool OpenSessionProperties(SessionPropertiesDialog* d, const char* caption, const char* gameName, bool host) {
  if (!d) return false;
  // A record other than the shared model is filled in directly. The shared one goes through
  // OpenSessionDialog, where flag 1 locks the name: a host types a new name, a joining player sees
  // the given one. Both may enter a password.
  if (d != &NetDialogs.SessionPropertiesModel) {
    if (!OpenNetDialog(&d->base, caption)) return false;
    os::CopyText(d->name, sizeof d->name, host ? "" : gameName);
    d->password[0] = 0;
    d->nameEnabled = host;
    d->passwordEnabled = 1;
    return true;
  }
  return OpenSessionDialog(caption, host ? "" : gameName, "", host ? 0u : 1u) == 0;
}

bool OpenSearchHostDialog(SearchHostDialog* d, const char* caption, const char* address) {
  if (!d) return false;
  // Clearing the record also clears its open flag, so OpenSlot sees a closed slot and sets it up
  // without closing it first.
  d->base = NetDialog{};
  if (!OpenNetDialog(&d->base, caption)) return false;
  os::CopyText(d->address, sizeof d->address, address);
  // The field shows at most 32 characters, while the manager's copy below is limited only by
  // kSearchAddressSize.
  if (std::strlen(d->address) > 32) d->address[32] = 0;
  if (d == &NetDialogs.SearchHostDialogModel)
    os::CopyText(NetDialogs.DialogManager.searchAddress, kSearchAddressSize, address);
  d->list.rowCount = 0;
  d->selectedRow = 0;
  d->searchChecked = d->joinEnabled = 0;
  // At first a game can be created and the options opened; joining stays disabled.
  d->createEnabled = d->optionsEnabled = 1;
  return true;
}

bool OpenChatDialog(ChatDialog* d, const char* caption) {
  // A refused open returns before the record is wiped, so an existing chat keeps its lines and
  // users.
  if (!d || NetDialogs.RefuseOpen) return false;
  const std::int32_t slot = SlotOf(d);
  *d = ChatDialog{};
  if (slot < 0) {
    d->open = 1;
    os::CopyText(d->caption, sizeof d->caption, caption);
    return true;
  }
  DialogWindow* w = OpenSlot(slot, caption);
  if (!w) return false;
  d->selectedLine = -1;
  w->selections[0] = -1;
  // The manager has a single textLimit, shared with the name entry dialog, so the dialog opened
  // last sets it.
  NetDialogs.DialogManager.textLimit = kChatLineLimit;
  return true;
}

void DestroyChatDialog(ChatDialog* d) { DestroyBySlot(d); }

void AddChatLine(ChatDialog* d, const char* line) {
  if (!d || !d->open) return;
  // A full list drops its oldest line: the rest move down one place and the new line takes the
  // last. The ranges overlap, hence memmove. The newest line becomes the selected one.
  if (d->lineCount == kChatLineCapacity) {
    std::memmove(d->lines[0], d->lines[1], sizeof d->lines[0] * (kChatLineCapacity - 1));
    d->lineCount--;
  }
  os::CopyText(d->lines[d->lineCount], kChatLineSize, line);
  d->selectedLine = d->lineCount++;
}

void ClearChatUsers(ChatDialog* d) {
  if (d) d->userCount = 0;
}

void AddChatUser(ChatDialog* d, const char* name, std::uint32_t param) {
  // Users beyond the capacity are dropped without notice. Name and parameter share one index, so
  // the count goes up only after both are written.
  if (!d || !d->open || d->userCount >= kChatUserCapacity) return;
  os::CopyText(d->users[d->userCount], kChatUserSize, name);
  d->userParams[d->userCount++] = param;
}

// Both are rebuilt together because the manager's window pointers refer to windows in g. Dialogs
// still open are dropped without a read-back.
void RenewNetDialogs() {
  RebuildInPlace(NetDialogs);
  RebuildInPlace(g);
}

// This clears the open flags of the high score, message and internet chat slots, so they read as
// closed even if the manager still holds their windows.
void RenewServerForms() { RebuildInPlace(ServerForms); }

// ---- the manager's opens and polls ----

std::int32_t OpenNameEntryDialog(const char* caption, const char* text, std::int32_t limit) {
  DialogManagerData& m = NetDialogs.DialogManager;
  DialogWindow* w = OpenSlot(kSlotNameEntry, caption);
  // Copied before the window is tested, because the fallback below hands this text back through
  // PollNameEntryDialog.
  os::CopyText(m.text, sizeof m.text, text);
  if (!w) {
    // A caller that polls would otherwise wait for an entry that never comes:
    // the name it was given stands, as if confirmed.
    m.result[kSlotNameEntry] = 1;
    m.done[kSlotNameEntry] = 1;
    return -1;
  }
  m.textLimit = limit;
  os::CopyText(w->edits[0], sizeof w->edits[0], text);
  // With a limit of 10 the terminator goes to index 10, leaving ten characters. A limit of zero or
  // less, or one beyond the field, cuts nothing.
  if (limit > 0 && static_cast<std::size_t>(limit) < sizeof w->edits[0]) w->edits[0][limit] = 0;
  return 0;
}

// Returns 0 while there is nothing to report, then once 1 for a confirmed entry or -1 for any
// other ending. The text is copied out in both cases, so the caller must check the answer before
// using it.
std::int32_t PollNameEntryDialog(char* out, std::size_t cap) {
  DialogManagerData& m = NetDialogs.DialogManager;
  if (DialogSlotOpen(kSlotNameEntry) || !m.done[kSlotNameEntry]) return 0;
  m.done[kSlotNameEntry] = 0;
  if (out && cap) os::CopyText(out, cap, m.text);
  return m.result[kSlotNameEntry] == 1 ? 1 : -1;
}

std::int32_t OpenNetworkOptionsDialog(const char* caption, const char* const texts[kOptionTextCount]) {
  DialogWindow* w = OpenSlot(kSlotNetOptions, caption);
  if (!w) return -1;
  for (int i = 0; i < kOptionTextCount; ++i)
    os::CopyText(NetDialogs.DialogManager.optionTexts[i], kDialogFieldSize, texts ? texts[i] : "");
  OpenNetworkOptionsWindow(*w);
  return 0;
}

std::int32_t PollNetworkOptionsDialog() {
  DialogManagerData& m = NetDialogs.DialogManager;
  const std::int32_t d = PollDone(kSlotNetOptions);
  // Only a done code of 1 commits the edits; any other leaves the earlier options in force.
  if (d == 1) std::memcpy(m.NetGameOptions, m.working, sizeof m.working);
  return d;
}

bool OpenNetOptionsOver(const char* caption) { return OpenNetDialog(&NetDialogs.NetOptionsDialog, caption); }

// True means only that the dialog has gone, confirmed or not. Callers must keep calling it until
// then, since the edited options are stored from here.
bool NetOptionsClosed() {
  if (NetDialogs.NetOptionsDialog.open) return false;
  // OK commits the edited options, and the game being set up takes them from there.
  if (PollNetworkOptionsDialog() == 1) StoreNetGameOptions();
  return true;
}

std::int32_t OpenSessionDialog(const char* caption, const char* name, const char* password, std::uint32_t flags) {
  SessionPropertiesDialog& s = NetDialogs.SessionPropertiesModel;
  if (!OpenSlot(kSlotSession, caption)) return -1;
  // The sizes count the terminator: at most 24 characters of name and 16 of password.
  os::CopyText(s.name, 25, name);
  os::CopyText(s.password, 17, password);
  s.nameEnabled = (flags & 1) == 0;
  s.passwordEnabled = (flags & 2) == 0;
  // OpenSlot already ran FocusFirst, but before the two enabled flags were set for this opening,
  // so it runs again now that they hold.
  FocusFirst(kSlotSession);
  return 0;
}

}  // namespace netui
