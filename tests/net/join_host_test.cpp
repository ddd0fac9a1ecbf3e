// Session names and the rows of found games.
#include "net/join_host.h"
#include "os/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a game's session name is packed and split, and how a linked list of found hosts
// becomes rows of a list view. The two meet in the row test: it packs names into the entries, and
// the filled cells show the same fields with their padding. The helpers here convert between
// narrow and wide text one character at a time, so expected values can be plain literals.
std::u16string W(const char* s) {
  std::u16string out;
  while (*s) out += char16_t(static_cast<unsigned char>(*s++));
  return out;
}
std::string N(const char16_t* s) {
  char out[64];
  net::NarrowText(out, s, sizeof out);
  return out;
}

TEST(JoinHost, SessionNamesAreFourPaddedFieldsThatSplitWithTheirSpaces) {
  struct Case {
    const char *game, *host, *level, *spare;
    const char* packed;
  } const cases[] = {
      {"Gallery", "Host", "3", "", "Gallery                 Host         3  "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "HOSTNAMEISLONGER", "123", "xy", "ABCDEFGHIJKLMNOPQRSTUVWXHOSTNAMEISLON12x"},
      {"", "", "", "", "                                        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    // The fields take 24, 13, 2 and 1 characters, 40 in all, plus the terminator. Longer texts are
    // cut to their field: the 26 letters lose Y and Z, and "123" becomes "12".
    char16_t packed[41];
    net::PackSessionName(packed, W(c.game).c_str(), W(c.host).c_str(), W(c.level).c_str(), W(c.spare).c_str());
    EXPECT_EQ(N(packed), c.packed);
    char16_t game[25], host[14], level[3], spare[2];
    net::UnpackSessionName(packed, game, host, level, spare);
    // Joining the parts must give back the packed text exactly, so the split may not trim spaces.
    EXPECT_EQ(N(game) + N(host) + N(level) + N(spare), c.packed);
  }
  // A short name from the network reads as spaces where it ends.
  char16_t game[25], host[14], level[3], spare[2];
  // The host field would begin at character 24, far past the end of "Tiny", so the split has to
  // stop reading at the terminator and fill up with spaces.
  net::UnpackSessionName(u"Tiny", game, host, level, spare);
  EXPECT_EQ(N(game), "Tiny" + std::string(20, ' '));
  EXPECT_EQ(N(host), std::string(13, ' '));
  net::UnpackSessionName(nullptr, game, host, level, spare);
  EXPECT_EQ(N(level), "  ");
}

TEST(JoinHost, FoundHostsFillRowsOfNameLevelLatencyPlayersAndAddress) {
  static HostListView view;
  view = HostListView{};
  NetHostEntry entries[3] = {};
  net::PackSessionName(entries[0].desc.sessionName, u"Gallery", u"Anna", u"4", u"");
  entries[0].desc.flags = os::kSessionRequirePassword;
  entries[0].desc.currentPlayers = 2;
  entries[0].desc.maxPlayers = 4;
  entries[0].latency = 12;
  entries[0].inUse = 1;
  os::CopyText(entries[0].hostAddress.hostname, 256, "127.0.0.1");
  entries[0].hostAddress.hasHostname = entries[0].hostAddress.hasPort = 1;
  entries[0].hostAddress.port = 28661;
  entries[0].next = &entries[1];
  entries[1].next = &entries[2];  // not in use: no row
  entries[2] = entries[0];
  // The copy also took over the link to entry 1, which points back here; without this line the
  // list would be a loop.
  entries[2].next = nullptr;
  entries[2].desc.flags = 0;
  entries[2].hostAddress.hasPort = 0;  // no port key: no address
  EXPECT_EQ(net::FillHostList(&view, entries), 2);
  ASSERT_EQ(view.rowCount, 2);
  EXPECT_STREQ(view.rows[0].cells[0], "Gallery                 ");
  EXPECT_EQ(view.rows[0].image, 1);
  EXPECT_EQ(view.rows[0].param, &entries[0]);
  EXPECT_STREQ(view.rows[0].cells[1], "4 ");
  EXPECT_STREQ(view.rows[0].cells[2], "12");
  EXPECT_STREQ(view.rows[0].cells[3], "2/4");
  // The host name keeps its padding to 13 characters and one more space follows before the
  // address.
  EXPECT_STREQ(view.rows[0].cells[4], "Anna          127.0.0.1:28661");
  EXPECT_EQ(view.rows[1].image, 0);
  EXPECT_STREQ(view.rows[1].cells[4], "Anna          ");
  // Skipped entries shift the rows, so row 1 belongs to entry 2. Use the row's param to get the
  // entry, never the row number.
  EXPECT_EQ(net::ListViewGetItemParam(&view, 1), &entries[2]);
  EXPECT_EQ(net::ListViewGetItemParam(&view, 2), nullptr);
  // Without a view the entries are still counted.
  EXPECT_EQ(net::FillHostList(nullptr, entries), 2);
  // A host name of 255 characters still leaves the cell at 127.
  os::CopyText(entries[0].hostAddress.hostname, 256, std::string(255, 'h').c_str());
  view = HostListView{};
  net::FillHostList(&view, entries);
  // 14 characters of name, 255 of host and 6 of ":28661" make 275, which the cell cuts to 127 and
  // a terminator.
  EXPECT_EQ(std::string(view.rows[0].cells[4]).size(), 127u);
}

}  // namespace
