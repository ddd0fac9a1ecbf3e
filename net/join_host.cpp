// Joining and hosting: session names, found hosts and the games list.
#include "net/join_host.h"
#include "os/text.h"

#include <cstdio>
#include <cstring>

namespace net {

namespace {

// Copies a field cut to width and padded with spaces.
void PutField(char16_t* out, const char16_t* text, int width) {
  // Both loops share n, so the padding starts where the text stopped: "abc" in a width of 5 gives
  // three letters and two spaces, and null text gives only spaces. No terminator is written, since
  // the next field follows directly.
  int n = 0;
  for (; text && text[n] && n < width; ++n) out[n] = text[n];
  for (; n < width; ++n) out[n] = u' ';
}

// Positions at or past len read as spaces, so a name too short to reach this field yields a blank
// one. The padding is kept, and out needs width + 1 units.
void TakeField(const char16_t* name, std::size_t len, std::size_t from, int width, char16_t* out) {
  for (int i = 0; i < width; ++i) out[i] = from + std::size_t(i) < len ? name[from + std::size_t(i)] : u' ';
  out[width] = 0;
}

}  // namespace

// Fields sit at fixed offsets without separators, so the order and widths here must match
// UnpackSessionName. The buffer needs os::kSessionNameUnits + 1 units.
void PackSessionName(char16_t* out, const char16_t* gameName, const char16_t* hostName, const char16_t* level,
                     const char16_t* spare) {
  PutField(out, gameName, kSessionGameNameUnits);
  PutField(out + kSessionGameNameUnits, hostName, kSessionHostNameUnits);
  PutField(out + kSessionGameNameUnits + kSessionHostNameUnits, level, kSessionLevelUnits);
  PutField(out + kSessionGameNameUnits + kSessionHostNameUnits + kSessionLevelUnits, spare, kSessionSpareUnits);
  out[os::kSessionNameUnits] = 0;
}

void UnpackSessionName(const char16_t* sessionName, char16_t* gameName, char16_t* hostName, char16_t* level,
                       char16_t* spare) {
  // A null name leaves len at 0, so TakeField never indexes it and every requested field comes out
  // blank.
  std::size_t len = 0;
  while (sessionName && len < os::kSessionNameUnits && sessionName[len]) ++len;
  if (gameName) TakeField(sessionName, len, 0, kSessionGameNameUnits, gameName);
  if (hostName) TakeField(sessionName, len, kSessionGameNameUnits, kSessionHostNameUnits, hostName);
  if (level) TakeField(sessionName, len, kSessionGameNameUnits + kSessionHostNameUnits, kSessionLevelUnits, level);
  if (spare)
    TakeField(sessionName, len, kSessionGameNameUnits + kSessionHostNameUnits + kSessionLevelUnits, kSessionSpareUnits,
              spare);
}

std::int32_t CopyHost(const NetHostEntry* entry, NetSession* s) {
  if (!entry || !s) return -2;
  s->applicationDesc = entry->desc;
  // Must follow the description's assignment, which would otherwise bring the entry's password
  // back.
  s->applicationDesc.password[0] = 0;
  SafeStrCopy16(s->sessionName, entry->desc.sessionName, os::kSessionNameUnits + 1);
  s->hostAddress = entry->hostAddress;
  s->deviceAddress = entry->deviceAddress;
  return 0;
}

void ListViewSetItem(HostListView* view, std::int32_t row, std::int32_t column, const char* text, std::int32_t image,
                     NetHostEntry* param) {
  if (!view || row < 0 || row >= kHostListRowCapacity || column < 0 || column >= kHostListColumns) return;
  // The first write to a new row clears what an earlier fill left there. Rows are meant to be
  // added at rowCount, as FillHostList does; a skipped row would be counted without being cleared.
  if (row >= view->rowCount) {
    view->rows[row] = HostListRow{};
    view->rowCount = row + 1;
  }
  os::CopyText(view->rows[row].cells[column], kHostListCellSize, text);
  // Only column 0 sets the image and entry, so the null passed with later columns doesn't erase
  // them.
  if (column == 0) {
    view->rows[row].image = image;
    view->rows[row].param = param;
  }
}

NetHostEntry* ListViewGetItemParam(const HostListView* view, std::int32_t row) {
  if (!view || row < 0 || row >= view->rowCount) return nullptr;
  // Points into the list given to FillHostList, so it is valid only as long as that entry lives.
  return view->rows[row].param;
}

std::int32_t FillHostList(HostListView* view, const NetHostEntry* list) {
  std::int32_t count = 0;
  for (const NetHostEntry* e = list; e; e = e->next) {
    if (!e->inUse) continue;
    // Counted before the view is checked, so the result can exceed the rows shown, and a null view
    // just counts.
    ++count;
    if (!view || view->rowCount >= kHostListRowCapacity) continue;
    // Kept in a local because writing column 0 raises rowCount; rereading it would put the next
    // column on another row.
    std::int32_t row = view->rowCount;
    char16_t game[kSessionGameNameUnits + 1], host[kSessionHostNameUnits + 1], level[kSessionLevelUnits + 1];
    UnpackSessionName(e->desc.sessionName, game, host, level, nullptr);
    char text[kHostListCellSize], hostText[kSessionHostNameUnits + 1];
    NarrowText(text, game, sizeof text);
    bool password = (e->desc.flags & os::kSessionRequirePassword) != 0;
    ListViewSetItem(view, row, 0, text, password ? 1 : 0, const_cast<NetHostEntry*>(e));
    NarrowText(text, level, sizeof text);
    // Reusing text for each cell works because ListViewSetItem copies it.
    ListViewSetItem(view, row, 1, text, 0, nullptr);
    std::snprintf(text, sizeof text, "%u", e->latency);
    ListViewSetItem(view, row, 2, text, 0, nullptr);
    std::snprintf(text, sizeof text, "%u/%u", e->desc.currentPlayers, e->desc.maxPlayers);
    ListViewSetItem(view, row, 3, text, 0, nullptr);
    char url[300], hostPort[300];
    NetAddressUrl(e->hostAddress, url, sizeof url);
    UrlToHostPort(url, hostPort, sizeof hostPort);
    NarrowText(hostText, host, sizeof hostText);
    os::CopyText(text, sizeof text, hostText);
    SafeStrCat(text, " ", sizeof text);
    SafeStrCat(text, hostPort, sizeof text);
    ListViewSetItem(view, row, 4, text, 0, nullptr);
  }
  return count;
}

}  // namespace net
