// Joining and hosting: the 40-character session name, taking a found host, and
// the rows of the found-games list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/session_layer.h"

// A list view as the host lists use it: rows of five cells, an image and a parameter.
constexpr int kHostListColumns = 5;
constexpr int kHostListCellSize = 128;  // a cell holds at most 127 characters
constexpr int kHostListRowCapacity = 65;
struct HostListRow {
  char cells[kHostListColumns][kHostListCellSize];
  std::int32_t image;
  NetHostEntry* param;
};
struct HostListView {
  HostListRow rows[kHostListRowCapacity];
  std::int32_t rowCount;
};

constexpr int kSessionGameNameUnits = 24;
constexpr int kSessionHostNameUnits = 13;
constexpr int kSessionLevelUnits = 2;
constexpr int kSessionSpareUnits = 1;

namespace net {

// Four space-padded fields, each cut to its width; out holds 41 units.
void PackSessionName(char16_t* out, const char16_t* gameName, const char16_t* hostName, const char16_t* level,
                     const char16_t* spare);
// Splits a session name (of any length: missing characters read as spaces);
// the fields keep their trailing spaces. Outputs hold their width plus the 0.
void UnpackSessionName(const char16_t* sessionName, char16_t* gameName, char16_t* hostName, char16_t* level,
                       char16_t* spare);
// Takes a found host into the session: its description, session name and addresses.
std::int32_t CopyHost(const NetHostEntry* entry, NetSession* s);
// Appends one row per entry in use (when a view is given); returns how many are in use.
std::int32_t FillHostList(HostListView* view, const NetHostEntry* list);
void ListViewSetItem(HostListView* view, std::int32_t row, std::int32_t column, const char* text, std::int32_t image,
                     NetHostEntry* param);
NetHostEntry* ListViewGetItemParam(const HostListView* view, std::int32_t row);

}  // namespace net
