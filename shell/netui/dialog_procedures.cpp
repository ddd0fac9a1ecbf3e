// What each dialog does with its buttons, keys and close box, how its controls
// are bound to the model, and the views the dialog service draws from them.
#include <cstdio>
#include <cstring>
#include <utility>

#include "graphics/localised_text.h"
#include "net/session_layer.h"
#include "os/dialogs.h"
#include "os/text.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_slots.h"
#include "shell/netui/dialog_templates.h"
#include "shell/netui/server_forms.h"

namespace netui {

namespace {
constexpr std::int32_t kCloseCommand = -1;  // the close box, before the dialog's own handling
constexpr std::int32_t kNameEntryRead = 41;
constexpr std::size_t kSessionNameRead = 33;
constexpr std::size_t kPasswordRead = 17;
constexpr int kHostColumns = 5;

// What a control with no enable flag of its own reads: never written, so it is
// no state to reset.
constexpr std::uint8_t kAlwaysEnabled = 1;

// One control tied to the model: where its text, flags, selection and rows live.
struct Binding {
  char* text = nullptr;  // an edit's text (writable)
  std::size_t cap = 0;
  std::int32_t limit = 0;
  const char* label = nullptr;  // what a static or button shows
  const std::uint8_t* enabled = &kAlwaysEnabled;
  std::uint8_t* checked = nullptr;
  std::int32_t* selected = nullptr;
  std::int32_t* position = nullptr;
  std::int32_t rows = 0, columns = 0;
  const char* const* headers = nullptr;
  std::uint32_t centredColumns = 0, headerWidthColumns = 0;
  const char* (*cell)(const void*, std::int32_t, std::int32_t) = nullptr;
  std::int32_t (*image)(const void*, std::int32_t) = nullptr;
  const void* source = nullptr;
  std::int32_t minimum = 0, maximum = 0, tick = 0;
};

const char* Text(int n) { return n >= 0 && n < kLocalisedTextCount ? LocalisedText[n] : ""; }

// ---- row sources ----

const char* ChatLineCell(const void* s, std::int32_t row, std::int32_t) {
  return static_cast<const ChatDialog*>(s)->lines[row];
}
const char* LocalUserCell(const void* s, std::int32_t row, std::int32_t) {
  return static_cast<const ChatDialog*>(s)->users[row];
}
std::int32_t UserImage(const void*, std::int32_t) { return 2; }
const char* HostCell(const void* s, std::int32_t row, std::int32_t column) {
  return static_cast<const HostListView*>(s)->rows[row].cells[column];
}
std::int32_t HostImage(const void* s, std::int32_t row) { return static_cast<const HostListView*>(s)->rows[row].image; }
const char* InternetUserCell(const void* s, std::int32_t row, std::int32_t) {
  return static_cast<const InternetChatDialog*>(s)->users[row].name;
}
std::int32_t InternetUserImage(const void* s, std::int32_t row) {
  return static_cast<const InternetChatDialog*>(s)->users[row].image;
}

void ScoreLabel(char* out, std::size_t cap, int textNumber, std::int32_t score) {
  if (score < 1)
    out[0] = 0;
  else
    std::snprintf(out, cap, "%s %d", Text(textNumber), score);
}

constexpr const char* kPlayers[] = {"2", "3", "4"};
constexpr const char* kGameTimes[] = {"1:00", "2:00", "3:00", "4:00", "5:00"};
const char* PlayersCell(const void*, std::int32_t row, std::int32_t) { return kPlayers[row]; }
const char* GameTimeCell(const void*, std::int32_t row, std::int32_t) { return kGameTimes[row]; }
constexpr std::int32_t kLevelRowsMax = 99;
const char* LevelCell(const void*, std::int32_t row, std::int32_t) {
  static char numbers[kLevelRowsMax][12];
  std::snprintf(numbers[row], sizeof numbers[row], "%d", row + 1);
  return numbers[row];
}
const char* OptionItemCell(const void*, std::int32_t row, std::int32_t) {
  return NetDialogs.DialogManager.optionTexts[kOptionTextCount - 3 + row];
}

const char* const* HostHeaders() {
  static char first[kLocalisedTextSize + 12];
  static const char* headers[kHostColumns];
  std::snprintf(first, sizeof first, "%s          ", Text(kTextHostListGame));
  headers[0] = first;
  headers[1] = Text(kTextLevel);
  headers[2] = Text(kTextHostListDelay);
  headers[3] = Text(kTextHostListPlayers);
  headers[4] = Text(kTextHostListHost);
  return headers;
}
const char* const* PlayerNameHeader() {
  static const char* header[1] = {"Player Name"};
  return header;
}

void BindList(Binding& b, std::int32_t rows, const void* source,
              const char* (*cell)(const void*, std::int32_t, std::int32_t)) {
  b.rows = rows;
  b.source = source;
  b.cell = cell;
  b.columns = 1;
}
void BindHosts(Binding& b, HostListView& v, std::int32_t* selected) {
  BindList(b, v.rowCount < 0 ? 0 : v.rowCount > kHostListRowCapacity ? kHostListRowCapacity : v.rowCount, &v, HostCell);
  b.columns = kHostColumns;
  b.headers = HostHeaders();
  b.centredColumns = 0b01110;      // the level, the latency and the players
  b.headerWidthColumns = 0b10001;  // the name and the host keep their header's width
  b.image = HostImage;
  b.selected = selected;
}
void BindEdit(Binding& b, char* text, std::size_t cap, std::int32_t limit) {
  b.text = text;
  b.cap = cap;
  b.limit = limit;
}
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void BindHighScore(Binding& b, DialogWindow& w, const ControlTemplate& c) {
  HighScoreFormDialog& f = ServerForms.HighScoreFormModel;
  if (c.id == kIdHighScoreName) BindEdit(b, f.name, sizeof f.name, 31);
  if (c.id == kIdHighScoreAddress) BindEdit(b, f.address, sizeof f.address, 31);
  if (c.id == kIdHighScoreEmail) BindEdit(b, f.email, sizeof f.email, 31);
  if (c.id == kIdClassicScore)
    ScoreLabel(w.labels[0], sizeof w.labels[0], kTextCampaignScore, f.score0), b.label = w.labels[0];
  if (c.id == kIdArcadeScore)
    ScoreLabel(w.labels[1], sizeof w.labels[1], kTextAgainstClockScore, f.score1), b.label = w.labels[1];
}

void BindNetOptions(Binding& b, DialogWindow& w, const ControlTemplate& c) {
  const DialogManagerData& m = NetDialogs.DialogManager;
  const std::int32_t levels = Clamp(static_cast<std::int32_t>(m.working[kOptLevel].extra) + 1, 1, kLevelRowsMax);
  if (c.id == kIdOptGameTime) BindList(b, 5, nullptr, GameTimeCell), b.selected = &w.selections[0];
  if (c.id == kIdOptChickens) BindList(b, 3, nullptr, OptionItemCell), b.selected = &w.selections[1];
  if (c.id == kIdOptAmmunition) BindList(b, 3, nullptr, OptionItemCell), b.selected = &w.selections[2];
  if (c.id == kIdOptLevel) BindList(b, levels, nullptr, LevelCell), b.selected = &w.selections[3];
  if (c.id == kIdOptPlayers) BindList(b, 3, nullptr, PlayersCell), b.selected = &w.selections[4];
  if (c.id == kIdOptSpeed) b.position = &w.position, b.minimum = 50, b.maximum = 200, b.tick = 10;
}

void BindSession(Binding& b, const ControlTemplate& c) {
  SessionPropertiesDialog& s = NetDialogs.SessionPropertiesModel;
  if (c.id == kIdSessionName) BindEdit(b, s.name, sizeof s.name, 24), b.enabled = &s.nameEnabled;
  if (c.id == kIdSessionPassword) BindEdit(b, s.password, sizeof s.password, 16), b.enabled = &s.passwordEnabled;
}

void BindSearchHost(Binding& b, const ControlTemplate& c) {
  SearchHostDialog& s = NetDialogs.SearchHostDialogModel;
  if (c.id == kIdSearchAddress) BindEdit(b, s.address, sizeof s.address, 32);
  if (c.id == kIdSearchToggle) b.checked = &s.searchChecked;
  if (c.id == kIdHostList) BindHosts(b, s.list, &s.selectedRow);
  if (c.id == kIdJoin) b.enabled = &s.joinEnabled;
  if (c.id == kIdCreate) b.enabled = &s.createEnabled;
  if (c.id == kIdOptions) b.enabled = &s.optionsEnabled;
}

void BindLocalChat(Binding& b, DialogWindow& w, const ControlTemplate& c) {
  ChatDialog& d = NetDialogs.LocalChatDialog;
  if (c.id == kIdChatLine) BindEdit(b, d.edit, sizeof d.edit, kChatLineLimit);
  if (c.id == kIdStartGame) b.enabled = &d.startEnabled;
  if (c.id == kIdChatList)
    BindList(b, Clamp(d.lineCount, 0, kChatLineCapacity), &d, ChatLineCell), b.selected = &d.selectedLine;
  if (c.id == kIdUserList) {
    BindList(b, Clamp(d.userCount, 0, kChatUserCapacity), &d, LocalUserCell);
    b.headers = PlayerNameHeader();
    b.headerWidthColumns = 1;
    b.image = UserImage;
    b.selected = &w.selections[0];
  }
}

void BindInternetChat(Binding& b, const ControlTemplate& c) {
  InternetChatDialog& d = ServerForms.InternetChatDialogModel;
  if (c.id == kIdChatLine) BindEdit(b, d.chat.edit, sizeof d.chat.edit, kChatLineLimit);
  if (c.id == kIdJoin) b.enabled = &d.joinEnabled;
  if (c.id == kIdChatList)
    BindList(b, Clamp(d.chat.lineCount, 0, kChatLineCapacity), &d.chat, ChatLineCell),
        b.selected = &d.chat.selectedLine;
  if (c.id == kIdHostList) BindHosts(b, d.games, &d.selectedGame);
  if (c.id == kIdUserList) {
    BindList(b, Clamp(d.userCount, 0, kServerUserCapacity), &d, InternetUserCell);
    b.headers = PlayerNameHeader();
    b.headerWidthColumns = 1;
    b.image = InternetUserImage;
    b.selected = &d.selectedUser;
  }
}

void BindMessage(Binding& b, const ControlTemplate& c) {
  if (c.id == kIdNotice) b.label = ServerForms.NetMessageDialogModel.text;
}

// The control's place in the model, for the dialog in the slot.
Binding Bind(std::int32_t slot, DialogWindow& w, const ControlTemplate& c) {
  Binding b;
  b.label = Text(c.text);
  switch (slot) {
    case kSlotNameEntry: BindEdit(b, w.edits[0], sizeof w.edits[0], NetDialogs.DialogManager.textLimit); break;
    case kSlotHighScore: BindHighScore(b, w, c); break;
    case kSlotNetOptions: BindNetOptions(b, w, c); break;
    case kSlotSession: BindSession(b, c); break;
    case kSlotSearchHost: BindSearchHost(b, c); break;
    case kSlotLocalChat: BindLocalChat(b, w, c); break;
    case kSlotInternetChat: BindInternetChat(b, c); break;
    case kSlotMessage: BindMessage(b, c); break;
    default: break;
  }
  return b;
}

bool Focusable(const ControlTemplate& c, const Binding& b) {
  return c.kind != os::DialogControlKind::Static && *b.enabled;
}

// ---- what the buttons do ----

void Finish(std::int32_t slot, std::int32_t result, std::uint8_t done) {
  const SlotFields f = SlotFieldsOf(slot);
  *f.result = result;
  if (done) NetDialogs.DialogManager.done[slot] = done;
  CloseSlot(slot);
}

void Request(std::int32_t slot, std::int32_t code) { *SlotFieldsOf(slot).result = code; }

void NameEntryCommand(DialogWindow& w, std::int32_t id) {
  if (id == kIdOk) {
    NetDialogs.DialogManager.result[kSlotNameEntry] = 1;
    // An empty text keeps the dialog open and the name it was given, so a
    // later Escape still answers with that name.
    if (!w.edits[0][0]) return;
    os::CopyText(NetDialogs.DialogManager.text, kNameEntryRead, w.edits[0]);
    CloseSlot(kSlotNameEntry);
  } else if (id == kIdCancel) {
    NetDialogs.DialogManager.result[kSlotNameEntry] = -1;
    CloseSlot(kSlotNameEntry);
  }
}

void SessionCommand(std::int32_t id) {
  SessionPropertiesDialog& s = NetDialogs.SessionPropertiesModel;
  if (id == kIdOk) {
    s.base.result = kDialogResultOk;
    os::CopyText(NetDialogs.DialogManager.sessionName, kSessionNameRead, s.name);
    if (!NetDialogs.DialogManager.sessionName[0]) return;
    os::CopyText(NetDialogs.DialogManager.password, kPasswordRead, s.password);
    Finish(kSlotSession, kDialogResultOk, 1);
  } else if (id == kIdCancel || id == kCloseCommand) {
    Finish(kSlotSession, kDialogResultCancelled, 2);
  }
}

// Buttons that only post a request and leave the dialog open.
struct RequestCode {
  std::int32_t id, code;
};
constexpr RequestCode kSearchRequests[] = {{kIdSearchToggle, 1}, {kIdJoin, 2}, {kIdCreate, 3}, {kIdOptions, 4}};
constexpr RequestCode kLocalChatRequests[] = {{kIdOk, 1}, {kIdStartGame, 2}};
constexpr RequestCode kInternetRequests[] = {{kIdOk, kInternetChatEnter},        {kIdRefresh, kInternetChatRefresh},
                                             {kIdJoin, kInternetChatJoin},       {kIdCreate, kInternetChatCreate},
                                             {kIdOptions, kInternetChatOptions}, {kIdWhisper, kInternetChatWhisper}};

template <std::size_t N>
void RequestOrCancel(std::int32_t slot, std::int32_t id, const RequestCode (&codes)[N]) {
  for (const RequestCode& r : codes)
    if (r.id == id) return Request(slot, r.code);
  if (id == kIdCancel || id == kCloseCommand) Finish(slot, kDialogResultCancelled, 2);
}

void Command(std::int32_t slot, DialogWindow& w, std::int32_t id) {
  switch (slot) {
    case kSlotNameEntry:
      if (id != kCloseCommand) NameEntryCommand(w, id);
      break;
    case kSlotHighScore:
    case kSlotNetOptions:
      if (id == kIdOk) Finish(slot, 1, 1);
      if (id == kIdCancel) Finish(slot, kDialogResultCancelled, 2);
      if (id == kCloseCommand) Finish(slot, *SlotFieldsOf(slot).result, 2);
      break;
    case kSlotSession: SessionCommand(id); break;
    case kSlotSearchHost: RequestOrCancel(slot, id, kSearchRequests); break;
    case kSlotLocalChat: RequestOrCancel(slot, id, kLocalChatRequests); break;
    case kSlotInternetChat: RequestOrCancel(slot, id, kInternetRequests); break;
    case kSlotConnecting:
    case kSlotMessage:
      if (id == kIdOk) Finish(slot, 1, 0);
      if (id == kIdCancel || id == kCloseCommand) Finish(slot, kDialogResultCancelled, 0);
      break;
    default: break;
  }
}

struct Located {
  DialogWindow* window = nullptr;
  const DialogTemplate* tpl = nullptr;
  std::int32_t index = -1;
};
Located Locate(std::int32_t slot, std::int32_t id) {
  Located l;
  l.window = LiveWindow(slot);
  l.tpl = DialogTemplateOf(slot);
  if (l.window && l.tpl) l.index = ControlIndex(*l.tpl, id);
  return l;
}

void MoveFocus(std::int32_t slot, std::int32_t step) {
  DialogWindow* w = LiveWindow(slot);
  const DialogTemplate* t = DialogTemplateOf(slot);
  if (!w || !t || t->count == 0) return;
  std::int32_t i = w->focus < 0 ? (step > 0 ? -1 : 0) : w->focus;
  for (std::int32_t n = 0; n < t->count; ++n) {
    i = (i + step + t->count) % t->count;
    if (Focusable(t->controls[i], Bind(slot, *w, t->controls[i]))) {
      w->focus = i;
      return;
    }
  }
}

// Up and Down on a focused list, combo box or trackbar move its selection or
// position by one, as the arrow keys do in those controls.
void StepFocused(std::int32_t slot, DialogWindow& w, const ControlTemplate& c, std::int32_t step) {
  const Binding b = Bind(slot, w, c);
  if (!*b.enabled) return;
  if (b.selected && b.rows > 0)
    *b.selected = *b.selected < 0 ? 0 : Clamp(*b.selected + step, 0, b.rows - 1);
  else if (b.position)
    *b.position = Clamp(*b.position + step, b.minimum, b.maximum);
}

// ---- the views ----

os::DialogControlView ViewOf(std::int32_t slot, DialogWindow& w, const DialogTemplate& t, std::int32_t index) {
  const ControlTemplate& c = t.controls[index];
  const Binding b = Bind(slot, w, c);
  os::DialogControlView v;
  v.id = c.id;
  v.kind = c.kind;
  v.flags = c.flags;
  v.x = DialogUnitsX(t, c.x);
  v.y = DialogUnitsY(t, c.y);
  v.w = DialogUnitsX(t, c.cx);
  v.h = DialogUnitsY(t, c.cy);
  v.enabled = *b.enabled != 0;
  v.checked = b.checked && *b.checked;
  v.focused = w.focus == index;
  v.text = b.text ? b.text : b.label;
  v.limit = b.limit;
  v.rows = b.rows;
  v.columns = b.columns;
  v.selected = b.selected ? *b.selected : -1;
  if (v.selected >= v.rows) v.selected = -1;
  v.headers = b.headers;
  v.centredColumns = b.centredColumns;
  v.headerWidthColumns = b.headerWidthColumns;
  v.cell = b.cell;
  v.image = b.image;
  v.source = b.source;
  v.minimum = b.minimum;
  v.maximum = b.maximum;
  v.tick = b.tick;
  v.position = b.position ? *b.position : 0;
  return v;
}

std::int32_t BuildViews(os::DialogView* out, std::int32_t cap) {
  static os::DialogControlView controls[kDialogSlotCount][os::kDialogControlCapacity];
  std::int32_t slots[kDialogSlotCount];
  std::int32_t n = 0;
  for (std::int32_t s = 0; s < kDialogSlotCount; ++s) {
    DialogWindow* w = LiveWindow(s);
    if (w && !*SlotFieldsOf(s).hidden && DialogTemplateOf(s)) slots[n++] = s;
  }
  // Oldest first, so the newest is drawn on top.
  for (std::int32_t i = 1; i < n; ++i)
    for (std::int32_t j = i; j > 0 && LiveWindow(slots[j])->order < LiveWindow(slots[j - 1])->order; --j)
      std::swap(slots[j], slots[j - 1]);
  if (!out) return n;
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < n && written < cap; ++i) {
    const std::int32_t s = slots[i];
    DialogWindow& w = *LiveWindow(s);
    const DialogTemplate& t = *DialogTemplateOf(s);
    os::DialogView& v = out[written++];
    v = os::DialogView{};
    v.slot = s;
    v.caption = w.caption;
    v.x = w.x;
    v.y = w.y;
    v.w = w.w;
    v.h = w.h;
    v.fontPixels = t.fontPoints * 13 / 8;
    v.titleBar = s != kSlotNameEntry || w.caption[0];
    v.icon = t.icon;
    const std::int32_t count = t.count < os::kDialogControlCapacity ? t.count : os::kDialogControlCapacity;
    for (std::int32_t c = 0; c < count; ++c) controls[s][c] = ViewOf(s, w, t, c);
    v.controls = controls[s];
    v.controlCount = count;
  }
  return written;
}

void TakeAction(const os::DialogAction& a) {
  switch (a.kind) {
    case os::DialogActionKind::Command: DialogCommand(a.slot, a.id); break;
    case os::DialogActionKind::Close: DialogCloseBox(a.slot); break;
    case os::DialogActionKind::Key: DialogKey(a.slot, a.value); break;
    case os::DialogActionKind::Focus: DialogFocus(a.slot, a.id); break;
    case os::DialogActionKind::Select: DialogSelect(a.slot, a.id, a.value); break;
    case os::DialogActionKind::Edit: DialogSetText(a.slot, a.id, a.text); break;
    case os::DialogActionKind::Position: DialogSetPosition(a.slot, a.id, a.value); break;
  }
}
}  // namespace

void FocusFirst(std::int32_t slot) {
  if (DialogWindow* w = NetDialogs.DialogManager.window[slot]) {
    w->focus = -1;
    MoveFocus(slot, 1);
  }
}

void DialogCommand(std::int32_t slot, std::int32_t id) {
  const Located l = Locate(slot, id);
  if (!l.window) return;
  // A command from a control the dialog has must come from an enabled one.
  if (l.index >= 0 && !*Bind(slot, *l.window, l.tpl->controls[l.index]).enabled) return;
  Command(slot, *l.window, id);
}

void DialogCloseBox(std::int32_t slot) {
  if (DialogWindow* w = LiveWindow(slot)) Command(slot, *w, kCloseCommand);
}

void DialogKey(std::int32_t slot, std::int32_t key) {
  const Located l = Locate(slot, 0);
  if (!l.window) return;
  const std::int32_t focus = l.window->focus;
  const ControlTemplate* focused = focus >= 0 && focus < l.tpl->count ? &l.tpl->controls[focus] : nullptr;
  const bool onButton =
      focused && (focused->kind == os::DialogControlKind::Button || focused->kind == os::DialogControlKind::Toggle);
  switch (key) {
    case os::kDialogKeyTab: MoveFocus(slot, 1); break;
    case os::kDialogKeyBackTab: MoveFocus(slot, -1); break;
    case os::kDialogKeyEnter: DialogCommand(slot, onButton ? focused->id : kIdOk); break;
    case os::kDialogKeyEscape: DialogCommand(slot, kIdCancel); break;
    case os::kDialogKeySpace:
      if (onButton) DialogCommand(slot, focused->id);
      break;
    case os::kDialogKeyUp:
    case os::kDialogKeyDown:
      if (focused) StepFocused(slot, *l.window, *focused, key == os::kDialogKeyDown ? 1 : -1);
      break;
    default: break;
  }
}

void DialogSetText(std::int32_t slot, std::int32_t id, const char* text) {
  const Located l = Locate(slot, id);
  if (l.index < 0) return;
  const Binding b = Bind(slot, *l.window, l.tpl->controls[l.index]);
  if (!b.text || !*b.enabled) return;
  std::size_t cap = b.cap;
  if (b.limit > 0 && static_cast<std::size_t>(b.limit) + 1 < cap) cap = static_cast<std::size_t>(b.limit) + 1;
  os::CopyText(b.text, cap, text);
}

void DialogSelect(std::int32_t slot, std::int32_t id, std::int32_t row) {
  const Located l = Locate(slot, id);
  if (l.index < 0) return;
  const Binding b = Bind(slot, *l.window, l.tpl->controls[l.index]);
  if (!b.selected || !*b.enabled || row < -1 || row >= b.rows) return;
  *b.selected = row;
  l.window->focus = l.index;  // a click on a row focuses its list
}

void DialogSetPosition(std::int32_t slot, std::int32_t id, std::int32_t position) {
  const Located l = Locate(slot, id);
  if (l.index < 0) return;
  const Binding b = Bind(slot, *l.window, l.tpl->controls[l.index]);
  if (b.position && *b.enabled) *b.position = Clamp(position, b.minimum, b.maximum);
}

void DialogFocus(std::int32_t slot, std::int32_t id) {
  const Located l = Locate(slot, id);
  if (l.index >= 0 && Focusable(l.tpl->controls[l.index], Bind(slot, *l.window, l.tpl->controls[l.index])))
    l.window->focus = l.index;
}

std::int32_t DialogFocusedId(std::int32_t slot) {
  DialogWindow* w = LiveWindow(slot);
  const DialogTemplate* t = DialogTemplateOf(slot);
  if (!w || !t || w->focus < 0 || w->focus >= t->count) return 0;
  return t->controls[w->focus].id;
}

const char* DialogControlText(std::int32_t slot, std::int32_t id) {
  const Located l = Locate(slot, id);
  if (l.index < 0) return "";
  const Binding b = Bind(slot, *l.window, l.tpl->controls[l.index]);
  return b.text ? b.text : b.label ? b.label : "";
}

bool DialogControlEnabled(std::int32_t slot, std::int32_t id) {
  const Located l = Locate(slot, id);
  return l.index >= 0 && *Bind(slot, *l.window, l.tpl->controls[l.index]).enabled;
}

void InstallDialogService() {
  os::DialogSource s;
  s.views = BuildViews;
  s.action = TakeAction;
  os::SetDialogSource(s);
  os::SetDialogCodePage(LanguageCodePage(Language.LanguageNumber));
}

}  // namespace netui
