// The session layer's own rules: joiners' names, host texts, query filter, sends
// to gone players and the close in steps (no network needed).
#include "net/session_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "os/clock.h"
#include "os/text.h"

namespace {

// Tests the session layer's rules on hand-built session records, without starting the network
// backend. A test fills a NetSession and its player list, calls one function and reads the result
// from the record, its buffers or a callback. Some state lives outside those records, such as the
// game's global session and the call counter, so the layer is renewed both before and after each
// test.
class SessionLayer : public ::testing::Test {
 protected:
  void SetUp() override { net::RenewSessionLayer(); }
  void TearDown() override { net::RenewSessionLayer(); }
  // Takes the first unallocated slot of the session's own array and links it at the head of the
  // player list; with no free slot it returns null. The id follows the slot, so slot 2 gets 102.
  // An inactive player is marked gone as well, unless the caller clears that flag.
  NetPlayer* AddPlayer(NetSession& s, const char* name, bool active = true) {
    for (NetPlayer& p : s.players) {
      if (p.allocated) continue;
      p = NetPlayer{};
      p.allocated = 1;
      p.active = active;
      p.gone = !active;
      p.id = 100 + std::uint32_t(&p - s.players);
      net::WidenText(p.name, name, kNetPlayerNameUnits);
      p.next = s.playerList;
      s.playerList = &p;
      return &p;
    }
    return nullptr;
  }
  std::string Pick(NetSession& s, const char* candidate) {
    char16_t in[64], out[kNetPlayerNameUnits];
    net::WidenText(in, candidate, 64);
    net::PickJoinerName(&s, in, out);
    char narrow[32];
    net::NarrowText(narrow, out, sizeof narrow);
    return narrow;
  }
};

TEST_F(SessionLayer, JoinersGetTheSmallestFreeSuffix) {
  NetSession s{};
  net::WidenText(s.ownName, "Host", kNetTextUnits);
  // Three joiners named alike, one of them leaving and coming back.
  EXPECT_EQ(Pick(s, "N"), "N");
  AddPlayer(s, "N");
  EXPECT_EQ(Pick(s, "N"), "N#01");
  NetPlayer* second = AddPlayer(s, "N#01");
  EXPECT_EQ(Pick(s, "N"), "N#02");
  AddPlayer(s, "N#02");
  // The player stays in the list but no longer holds its name. Since N and N#02 are still taken,
  // the smallest free suffix is 01 again.
  second->active = 0;
  EXPECT_EQ(Pick(s, "N"), "N#01");

  // A name has at most 13 characters, suffix included. When "ABCDEFGHIJKLM" is taken, the stem
  // shrinks to 10 characters to make room for the three of "#01". Without a clash the 13
  // characters stay whole, even when a shortened form of them is in use.
  struct Case {
    const char* hostName;
    const char* existing;
    const char* candidate;
    const char* expected;
  } const cases[] = {
      {"Host", "", "Host", "Host#01"},                              // named like the host
      {"Host", "AB12", "AB12", "AB12#01"},                          // digits of a name are no suffix
      {"Host", "", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM"},        // read as 13
      {"Host", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM", "ABCDEFGHIJ#01"},  // a suffix fits in 13
      {"Host", "ABCDEFGHIJ#01", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},  // another stem's suffix
      {"Host", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    NetSession t{};
    net::WidenText(t.ownName, c.hostName, kNetTextUnits);
    if (c.existing[0]) AddPlayer(t, c.existing);
    EXPECT_EQ(Pick(t, c.candidate), c.expected);
  }
  // Every index taken: 99, still within 13 characters.
  NetSession full{};
  // These players are linked in from a local array, so the list can grow without taking the
  // session's own slots. Entry 0 stays unused to keep index and suffix equal.
  NetPlayer extra[100] = {};
  AddPlayer(full, "N");
  for (int i = 1; i < 99; ++i) {
    char name[8];
    // Two digits match the suffix form the layer makes, so 1 gives "N#01". The loop takes 01 to
    // 98.
    std::snprintf(name, sizeof name, "N#%.2d", i);
    extra[i].active = 1;
    net::WidenText(extra[i].name, name, kNetPlayerNameUnits);
    extra[i].next = full.playerList;
    full.playerList = &extra[i];
  }
  EXPECT_EQ(Pick(full, "N"), "N#99");
}

TEST_F(SessionLayer, TheOwnNameIsCutToTenCharactersInTheConnectData) {
  NetSession s{};
  char16_t name[32];
  net::WidenText(name, "ABCDEFGHIJKL", 32);
  net::DP_Create(&s, 0, 7, 1, name, 1, 0);
  char own[32];
  net::NarrowText(own, s.ownName, sizeof own);
  EXPECT_STREQ(own, "ABCDEFGHIJ");
  // The connect data is a byte array, so the id is copied out rather than read through a cast
  // pointer.
  std::int32_t gameId;
  std::memcpy(&gameId, s.connectData, 4);
  EXPECT_EQ(gameId, 7);
  EXPECT_EQ(s.connectData[4], 'A');
  // The name follows the 4-byte game id with two bytes per character. The tenth character sits at
  // 4 + 2 * 9 = 22 and the terminator at 24, where K would be without the cut.
  EXPECT_EQ(s.connectData[4 + 2 * 9], 'J');
  EXPECT_EQ(s.connectData[4 + 2 * 10], 0);
  EXPECT_EQ(s.connectionCount, -1);
  EXPECT_EQ(s.locked, 0);
}

TEST_F(SessionLayer, HostTextsAreCutAtTheFirstUnsafeCharacter) {
  // The host ends at the first character it can't hold, yet the port after the colon still counts:
  // "host/path:80" gives "host" and 80. Ports run from 1 to 65535; zero, negative and too large
  // numbers all read as no port, and none of them wraps round.
  struct Case {
    const char* text;
    const char* host;
    std::uint32_t port;  // 0: no port component
  } const cases[] = {
      {"127.0.0.1:28661", "127.0.0.1", 28661},
      {"127.0.0.1", "127.0.0.1", 0},
      {"host/path:80", "host", 80},
      {"a@b:1", "a", 1},
      {"x:0", "x", 0},
      {"x:65535", "x", 65535},
      {"x:65536", "x", 0},
      {"x:99999999999999999999", "x", 0},
      {"x:-5", "x", 0},
      {":12", "", 12},
      {"", "", 0},
      {"\x7f\x01zz", "\x7f", 0},
      {"h\xc3\xa9:5", "h", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NetAddress a = net::ParseHostText(c.text, 0, 1);
    EXPECT_STREQ(a.hostname, c.host);
    EXPECT_EQ(a.hasHostname, c.host[0] != 0);
    EXPECT_EQ(a.hasPort, c.port != 0);
    EXPECT_EQ(a.port, c.port);
  }
  // Our URL round-trips; a URL without both keys gives no host and port.
  NetAddress a = net::ParseHostText("10.0.0.2:4000", 0, 1);
  char url[128], hostPort[128];
  // The second argument of ParseHostText tells a URL from plain host text, so the address is
  // checked through both forms.
  net::NetAddressUrl(a, url, sizeof url);
  net::UrlToHostPort(url, hostPort, sizeof hostPort);
  EXPECT_STREQ(hostPort, "10.0.0.2:4000");
  NetAddress b = net::ParseHostText(url, 1, 1);
  EXPECT_STREQ(b.hostname, "10.0.0.2");
  EXPECT_EQ(b.port, 4000u);
  // This URL has a host but no port, and the result is an empty text rather than half an address.
  net::UrlToHostPort("x-trx:/hostname=h", hostPort, sizeof hostPort);
  EXPECT_STREQ(hostPort, "");
  EXPECT_FALSE(net::ParseHostText("x-trx:/port=5", 1, 1).hasPort);
}

TEST_F(SessionLayer, QueriesAreAnsweredOnlyForTheirOwnGame) {
  int probes = 0;
  // The callback below is a lambda without captures, so it reaches this test's counter through a
  // static pointer.
  static int* probeCount;
  probeCount = &probes;
  // A query must be exactly 4 bytes and name the session's own game, and a locked session answers
  // none. Query -1 is special: only game 0 answers it, and that answer also raises one probe
  // event.
  struct Case {
    std::int32_t ownGame;
    std::uint8_t locked;
    std::uint32_t size;
    std::int32_t query;
    int answer;  // 0 answered
    int probes;
  } const cases[] = {
      {0, 0, 4, 0, 0, 0},  {0, 0, 3, 0, 1, 0},  {0, 0, 5, 0, 1, 0}, {0, 0, 4, 1, 1, 0},  {0, 1, 4, 0, 1, 0},
      {0, 0, 4, -1, 0, 1}, {1, 0, 4, -1, 1, 0}, {1, 0, 4, 1, 0, 0}, {0, 1, 4, -1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownGame << " " << int(c.locked) << " " << c.size << " " << c.query);
    NetSession s{};
    std::memcpy(s.connectData, &c.ownGame, 4);
    s.locked = c.locked;
    s.receiveCallback = [](std::uint32_t event, std::uint32_t, const void*, NetPlayer*, NetSession*) {
      if (event == kNetEventServerProbe) ++*probeCount;
      return 0;
    };
    // Eight bytes keep the case of size 5 inside the buffer.
    std::uint8_t data[8] = {};
    std::memcpy(data, &c.query, 4);
    os::SessionMessage m{};
    m.kind = os::SessionMessageKind::EnumHostsQuery;
    m.data = data;
    m.size = c.size;
    probes = 0;
    EXPECT_EQ(net::NetMessageHandler(&s, m) != 0, c.answer != 0);
    EXPECT_EQ(probes, c.probes);
  }
}

TEST_F(SessionLayer, SendsSkipGonePlayersAndCloseOfANeverCreatedSessionEndsOnTheThirdCall) {
  NetSession s{};
  s.isHost = 1;
  s.receiveCallback = net::NullNetCallback;
  s.object = reinterpret_cast<os::Session*>(&s);  // never reached: the backend is not started
  NetPlayer* gone = AddPlayer(s, "Gone", false);
  // This player is neither active nor gone, which leaves the send to all without anyone to reach.
  AddPlayer(s, "Idle", false)->gone = 0;
  const char msg[] = "x";
  EXPECT_EQ(net::DP_Send(&s, 1, msg, gone, nullptr, kNetSendFlags, kNetSendTimeoutMs), -1);
  // A send to a named gone player fails, but a send to all with no receivers is a success. Neither
  // may count as open, because the shutdown waits for open sends.
  EXPECT_EQ(net::DP_Send(&s, 1, msg, nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
  EXPECT_EQ(s.guaranteedSendsOpen, 0);
  // The made-up pointer is taken out as soon as the sends are done.
  s.object = nullptr;

  NetSession never{};
  // The caller owns the step and passes it back on each call. The result stays 0 while work
  // remains; at the end it is 1 and the step is -1.
  std::int32_t step = 0;
  EXPECT_EQ(net::NetCloseStep(&never, &step, kNetCloseTimeoutMs), 0);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(net::NetCloseStep(&never, &step, kNetCloseTimeoutMs), 0);
  EXPECT_EQ(net::NetCloseStep(&never, &step, kNetCloseTimeoutMs), 1);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(never.closing, 1);
  EXPECT_EQ(never.connectionCount, -1);
}

// A send that never completes holds the shutdown for the close time-out, with
// the clock moving between the checks rather than a spin.
TEST_F(SessionLayer, ShutdownWaitsOutAnOpenSendBySleeping) {
  net::NetStartup();
  GameNetSession.initialised = 1;
  // No backend will ever complete this send, so only the time-out can end the wait.
  GameNetSession.guaranteedSendsOpen = 1;
  const std::uint32_t start = os::MilliTime();
  net::NetShutdown();
  // Unsigned subtraction gives the right span even if the millisecond clock wraps in between.
  EXPECT_GE(os::MilliTime() - start, kNetCloseTimeoutMs);
  // The 10 ms of slack limit how far past the time-out the last check may fall.
  EXPECT_LE(os::MilliTime() - start, kNetCloseTimeoutMs + 10);
  EXPECT_EQ(GameNetSession.initialised, 0);
}

TEST_F(SessionLayer, PacingAndBoundedCopies) {
  int results[6];
  for (int& r : results) r = net::EveryNthCall(5);
  // The fifth call gives 0 and the others 1; the sixth call starts the next round.
  const int expected[6] = {1, 1, 1, 1, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(results[i], expected[i]) << i;
  // The sixth call has already begun a round, so the count is dropped before a new period is
  // tried.
  net::RestartEveryNthCall();
  EXPECT_EQ(net::EveryNthCall(2), 1);
  EXPECT_EQ(net::EveryNthCall(2), 0);

  char buf[6] = "zzzzz";
  // The size includes the terminator: 6 leaves room for five characters.
  os::CopyText(buf, sizeof buf, "abcdefgh");
  EXPECT_STREQ(buf, "abcde");
  os::CopyText(buf, sizeof buf, nullptr);
  EXPECT_STREQ(buf, "");
  os::CopyText(buf, sizeof buf, "ab");
  // The size is that of the whole buffer, not of the room left. After "ab" three more characters
  // fit, so "fg" is lost.
  net::SafeStrCat(buf, "cdefg", sizeof buf);
  EXPECT_STREQ(buf, "abcde");
  // Appending null leaves the text alone, while copying null empties it.
  net::SafeStrCat(buf, nullptr, sizeof buf);
  EXPECT_STREQ(buf, "abcde");
}

}  // namespace
