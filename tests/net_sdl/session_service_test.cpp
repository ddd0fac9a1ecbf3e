// The ENet session service between hosts and clients in one process on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "os/session.h"
#include "tests/net_sdl/loopback.h"

namespace {

using os::SessionMessageKind;
using os::SessionResult;

struct Recorder {
  struct Entry {
    os::SessionMessage msg;
    std::vector<std::uint8_t> data;
  };
  std::vector<Entry> seen;
  int answerQuery = 0;
  int answerConnect = 0;
  std::vector<std::uint8_t> reply;
  int contextTag = 0;

  static int Handle(void* self, os::SessionMessage& m) {
    auto* r = static_cast<Recorder*>(self);
    Entry e{m, {}};
    if (m.data && m.size) e.data.assign(m.data, m.data + m.size);
    r->seen.push_back(e);
    if (m.kind == SessionMessageKind::CreatePlayer) m.playerContext = &r->contextTag;
    if (m.kind == SessionMessageKind::EnumHostsQuery) return r->answerQuery;
    if (m.kind == SessionMessageKind::IndicateConnect) {
      if (!r->reply.empty()) std::memcpy(m.reply, r->reply.data(), r->reply.size());
      m.replySize = std::uint32_t(r->reply.size());
      return r->answerConnect;
    }
    return 0;
  }
  int Count(SessionMessageKind k) const {
    int n = 0;
    for (auto& e : seen) n += e.msg.kind == k;
    return n;
  }
  const Entry* Last(SessionMessageKind k) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->msg.kind == k) return &*it;
    return nullptr;
  }
};

os::SessionDesc Desc(const char16_t* name, std::uint32_t maxPlayers, const char16_t* password) {
  os::SessionDesc d{};
  d.application = trxtest::kTestApp;
  d.instance.bytes[0] = 0x5A;
  d.instance.bytes[15] = std::uint8_t(getpid());
  d.maxPlayers = maxPlayers;
  std::u16string n(name), p(password);
  std::copy(n.begin(), n.end(), d.sessionName);
  std::copy(p.begin(), p.end(), d.password);
  if (!p.empty()) d.flags |= os::kSessionRequirePassword;
  d.flags |= os::kSessionClientServer;
  return d;
}

class SessionService : public trxtest::LoopbackTest {
 protected:
  os::Session* Host(Recorder& r, const os::SessionDesc& d) {
    os::Session* s = os::CreateSession(true, &r, Recorder::Handle);
    port_ = trxtest::HostOnFreePort(s, d, u"Hoster");
    return s;
  }
  os::Session* Join(Recorder& r, os::SessionDesc d, const char16_t* password, const char* data = "joiner") {
    os::Session* c = os::CreateSession(false, &r, Recorder::Handle);
    std::u16string p(password);
    std::fill(std::begin(d.password), std::end(d.password), 0);
    std::copy(p.begin(), p.end(), d.password);
    EXPECT_EQ(os::SessionConnect(c, d, "127.0.0.1", port_, u"Guest", data, std::uint32_t(std::strlen(data)), nullptr),
              SessionResult::Ok);
    trxtest::PumpUntil([&] { return r.Count(SessionMessageKind::ConnectComplete) > 0; });
    return c;
  }
  std::uint16_t port_ = 0;
};

TEST_F(SessionService, HostAnnouncesItsOwnPlayerAndAnswersQueriesItAccepts) {
  Recorder host, finder;
  os::SessionDesc d = Desc(u"Gallery", 4, u"");
  os::Session* h = Host(host, d);
  ASSERT_TRUE(h);
  ASSERT_EQ(host.Count(SessionMessageKind::CreatePlayer), 1);
  EXPECT_EQ(host.seen[0].msg.playerId, os::kSessionHostPlayerId);

  os::Session* f = os::CreateSession(false, &finder, Recorder::Handle);
  const std::uint8_t query[4] = {0, 0, 0, 0};
  int context = 0;
  std::uint32_t handle = 0;
  ASSERT_EQ(os::SessionEnumHosts(f, trxtest::kTestApp, "127.0.0.1", port_, query, 4, 1, 500, &context, &handle),
            SessionResult::Ok);
  trxtest::PumpUntil([&] { return finder.Count(SessionMessageKind::EnumHostsResponse) > 0; });
  const auto* found = finder.Last(SessionMessageKind::EnumHostsResponse);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::u16string(found->msg.desc.sessionName), u"Gallery");
  EXPECT_EQ(found->msg.desc.currentPlayers, 1u);
  EXPECT_EQ(found->msg.desc.maxPlayers, 4u);
  EXPECT_TRUE(found->msg.desc.instance == d.instance);
  EXPECT_STREQ(found->msg.hostName, "127.0.0.1");
  EXPECT_EQ(found->msg.port, port_);
  EXPECT_EQ(found->msg.userContext, &context);
  ASSERT_EQ(host.Count(SessionMessageKind::EnumHostsQuery), 1);
  EXPECT_EQ(host.Last(SessionMessageKind::EnumHostsQuery)->data.size(), 4u);

  // One query, then the time-out ends the enumeration.
  trxtest::Advance(499);
  trxtest::PumpFor(30);
  EXPECT_EQ(finder.Count(SessionMessageKind::AsyncOpComplete), 0);
  trxtest::Advance(2);
  trxtest::PumpUntil([&] { return finder.Count(SessionMessageKind::AsyncOpComplete) > 0; });
  EXPECT_EQ(finder.Last(SessionMessageKind::AsyncOpComplete)->msg.handle, handle);

  // A host whose handler refuses the query stays silent.
  host.answerQuery = 1;
  ASSERT_EQ(os::SessionEnumHosts(f, trxtest::kTestApp, "127.0.0.1", port_, query, 4, 1, 500, nullptr, nullptr),
            SessionResult::Ok);
  trxtest::PumpUntil([&] { return host.Count(SessionMessageKind::EnumHostsQuery) == 2; });
  trxtest::PumpFor(50);
  EXPECT_EQ(finder.Count(SessionMessageKind::EnumHostsResponse), 1);
  // Another application never reaches the handler.
  os::SessionGuid other = trxtest::kTestApp;
  other.bytes[3] ^= 1;
  ASSERT_EQ(os::SessionEnumHosts(f, other, "127.0.0.1", port_, query, 4, 1, 500, nullptr, nullptr), SessionResult::Ok);
  trxtest::PumpFor(50);
  EXPECT_EQ(host.Count(SessionMessageKind::EnumHostsQuery), 2);
  os::DestroySession(f);
  os::DestroySession(h);
}

TEST_F(SessionService, JoinSendAndSendCompletes) {
  Recorder host, guest;
  host.reply = {'O', 'K'};
  os::Session* h = Host(host, Desc(u"Gallery", 4, u"pw"));
  os::Session* c = Join(guest, Desc(u"Gallery", 4, u"pw"), u"pw", "hello-data");
  const auto* done = guest.Last(SessionMessageKind::ConnectComplete);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->msg.result, SessionResult::Ok);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(done->msg.reply), done->msg.replySize), "OK");
  const auto* asked = host.Last(SessionMessageKind::IndicateConnect);
  ASSERT_TRUE(asked);
  EXPECT_EQ(std::string(asked->data.begin(), asked->data.end()), "hello-data");
  ASSERT_EQ(host.Count(SessionMessageKind::CreatePlayer), 2);
  std::uint32_t id = host.Last(SessionMessageKind::CreatePlayer)->msg.playerId;
  EXPECT_NE(id, os::kSessionHostPlayerId);
  EXPECT_NE(id, 0u);

  char16_t name[32];
  ASSERT_EQ(os::SessionPeerName(h, id, name, 32), SessionResult::Ok);
  EXPECT_EQ(std::u16string(name), u"Guest");
  ASSERT_EQ(os::SessionPeerName(c, 0, name, 32), SessionResult::Ok);
  EXPECT_EQ(std::u16string(name), u"Hoster");

  // Both directions, in order, with the player context the host set.
  for (int i = 0; i < 3; ++i) {
    std::uint8_t b = std::uint8_t('a' + i);
    ASSERT_EQ(os::SessionSend(c, 0, &b, 1, nullptr), SessionResult::Ok);
  }
  std::vector<std::uint8_t> big(300000, 7);
  ASSERT_EQ(os::SessionSend(h, id, big.data(), std::uint32_t(big.size()), nullptr), SessionResult::Ok);
  std::uint32_t messages = 0, bytes = 0;
  (void)os::SessionSendQueue(h, 0, &messages, &bytes);
  EXPECT_EQ(messages, 1u);
  EXPECT_EQ(bytes, 300000u);
  trxtest::PumpUntil([&] {
    return host.Count(SessionMessageKind::Receive) == 3 && guest.Count(SessionMessageKind::Receive) == 1 &&
           host.Count(SessionMessageKind::SendComplete) == 1 && guest.Count(SessionMessageKind::SendComplete) == 3;
  });
  std::string got;
  for (auto& e : host.seen)
    if (e.msg.kind == SessionMessageKind::Receive) {
      got += std::string(e.data.begin(), e.data.end());
      EXPECT_EQ(e.msg.playerContext, &host.contextTag);
      EXPECT_EQ(e.msg.playerId, id);
    }
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(guest.Last(SessionMessageKind::Receive)->data, big);
  (void)os::SessionSendQueue(h, 0, &messages, &bytes);
  EXPECT_EQ(messages, 0u);
  EXPECT_EQ(bytes, 0u);

  // A rename reaches the host as client info.
  ASSERT_EQ(os::SessionSetClientInfo(c, u"Other"), SessionResult::Ok);
  trxtest::PumpUntil([&] { return host.Count(SessionMessageKind::ClientInfo) == 1; });
  ASSERT_EQ(os::SessionPeerName(h, id, name, 32), SessionResult::Ok);
  EXPECT_EQ(std::u16string(name), u"Other");
  os::DestroySession(c);
  os::DestroySession(h);
}

TEST_F(SessionService, RefusalsReachTheJoinerAsFailedConnections) {
  struct Case {
    const char* what;
    const char16_t* password;
    std::uint32_t maxPlayers;
    int handlerAnswer;
    bool otherInstance;
    SessionResult expected;
  };
  const Case cases[] = {
      {"wrong password", u"nope", 4, 0, false, SessionResult::WrongPassword},
      {"no password", u"", 4, 0, false, SessionResult::WrongPassword},
      {"full session", u"pw", 1, 0, false, SessionResult::SessionFull},
      {"handler refuses", u"pw", 4, 1, false, SessionResult::Refused},
      {"another instance", u"pw", 4, 0, true, SessionResult::Refused},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Recorder host, guest;
    host.answerConnect = k.handlerAnswer;
    os::SessionDesc d = Desc(u"Gallery", k.maxPlayers, u"pw");
    os::Session* h = Host(host, d);
    if (k.otherInstance) d.instance.bytes[1] ^= 0xFF;
    os::Session* c = Join(guest, d, k.password);
    const auto* done = guest.Last(SessionMessageKind::ConnectComplete);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->msg.result, k.expected);
    EXPECT_EQ(host.Count(SessionMessageKind::CreatePlayer), 1);
    EXPECT_EQ(os::SessionSend(c, 0, "x", 1, nullptr), SessionResult::NoConnection);
    os::DestroySession(c);
    os::DestroySession(h);
  }
}

TEST_F(SessionService, DeparturesAndTerminateData) {
  Recorder host, a, b, leaver;
  os::SessionDesc d = Desc(u"Gallery", 4, u"");
  os::Session* h = Host(host, d);
  os::Session* ca = Join(a, d, u"");
  os::Session* cb = Join(b, d, u"");
  ASSERT_EQ(host.Count(SessionMessageKind::CreatePlayer), 3);
  std::uint32_t idA = 0;
  for (auto& e : host.seen)
    if (e.msg.kind == SessionMessageKind::CreatePlayer && e.msg.playerId != os::kSessionHostPlayerId) {
      idA = e.msg.playerId;
      break;
    }

  // Dropped with a reason: the client ends with the host's 4 bytes.
  const std::uint8_t reason[4] = {3, 0, 0, 0};
  ASSERT_EQ(os::SessionDestroyClient(h, idA, reason, 4), SessionResult::Ok);
  trxtest::PumpUntil([&] { return a.Count(SessionMessageKind::TerminateSession) == 1; });
  const auto* end = a.Last(SessionMessageKind::TerminateSession);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->msg.result, SessionResult::HostTerminated);
  EXPECT_EQ(end->data, std::vector<std::uint8_t>(reason, reason + 4));
  ASSERT_EQ(host.Count(SessionMessageKind::DestroyPlayer), 1);
  EXPECT_EQ(host.Last(SessionMessageKind::DestroyPlayer)->msg.playerId, idA);
  EXPECT_EQ(host.Last(SessionMessageKind::DestroyPlayer)->msg.playerContext, &host.contextTag);

  // A client that closes leaves; a host that closes ends its clients' session.
  os::Session* cc = Join(leaver, d, u"");
  ASSERT_EQ(host.Count(SessionMessageKind::CreatePlayer), 4);
  os::SessionClose(cc);
  trxtest::PumpUntil([&] { return host.Count(SessionMessageKind::DestroyPlayer) == 2; });
  EXPECT_EQ(host.Count(SessionMessageKind::DestroyPlayer), 2);
  os::SessionClose(h);
  trxtest::PumpUntil([&] { return b.Count(SessionMessageKind::TerminateSession) == 1; });
  ASSERT_EQ(b.Count(SessionMessageKind::TerminateSession), 1);
  EXPECT_EQ(b.Last(SessionMessageKind::TerminateSession)->msg.result, SessionResult::ConnectionLost);
  EXPECT_TRUE(b.Last(SessionMessageKind::TerminateSession)->data.empty());
  for (os::Session* s : {ca, cb, cc, h}) os::DestroySession(s);
}

TEST_F(SessionService, SilenceAndUnansweredConnectsTimeOutOnTheSessionClock) {
  Recorder host, quiet, loud;
  os::SessionDesc d = Desc(u"Gallery", 4, u"");
  os::Session* h = Host(host, d);
  os::Session* cq = Join(quiet, d, u"");
  os::Session* cl = Join(loud, d, u"");
  // A client that vanishes without a word is dropped once 10 s pass silently;
  // the one that keeps talking stays.
  os::DestroySession(cq);
  for (int i = 0; i < 10; ++i) {
    trxtest::Advance(1000);
    trxtest::PumpFor(20);
  }
  EXPECT_EQ(host.Count(SessionMessageKind::DestroyPlayer), 0);
  trxtest::Advance(1001);
  trxtest::PumpUntil([&] { return host.Count(SessionMessageKind::DestroyPlayer) == 1; });
  EXPECT_EQ(host.Count(SessionMessageKind::DestroyPlayer), 1);
  EXPECT_EQ(loud.Count(SessionMessageKind::TerminateSession), 0);

  // A host that vanishes: its client's session ends as lost.
  os::DestroySession(h);
  for (int i = 0; i < 11; ++i) {
    trxtest::Advance(1000);
    trxtest::PumpFor(5);
  }
  trxtest::PumpUntil([&] { return loud.Count(SessionMessageKind::TerminateSession) == 1; });
  ASSERT_EQ(loud.Count(SessionMessageKind::TerminateSession), 1);
  EXPECT_EQ(loud.Last(SessionMessageKind::TerminateSession)->msg.result, SessionResult::ConnectionLost);

  // Nobody listens: the connect gives up after 10 s.
  Recorder lonely;
  os::Session* cn = os::CreateSession(false, &lonely, Recorder::Handle);
  ASSERT_EQ(os::SessionConnect(cn, d, "127.0.0.1", port_, u"Guest", nullptr, 0, nullptr), SessionResult::Ok);
  trxtest::PumpFor(20);
  trxtest::Advance(10001);
  trxtest::PumpUntil([&] { return lonely.Count(SessionMessageKind::ConnectComplete) == 1; });
  ASSERT_EQ(lonely.Count(SessionMessageKind::ConnectComplete), 1);
  EXPECT_EQ(lonely.Last(SessionMessageKind::ConnectComplete)->msg.result, SessionResult::TimedOut);
  os::DestroySession(cl);
  os::DestroySession(cn);
}

TEST_F(SessionService, CancelEndsAnEndlessEnumerationAndBadCallsFailSafely) {
  Recorder finder;
  os::Session* f = os::CreateSession(false, &finder, Recorder::Handle);
  std::uint32_t handle = 0;
  ASSERT_EQ(os::SessionEnumHosts(f, trxtest::kTestApp, "127.0.0.1", 9, nullptr, 0, 0, 100, nullptr, &handle),
            SessionResult::Ok);
  trxtest::Advance(60000);
  trxtest::PumpFor(20);
  EXPECT_EQ(finder.Count(SessionMessageKind::AsyncOpComplete), 0);
  ASSERT_EQ(os::SessionCancel(f, handle), SessionResult::Ok);
  trxtest::PumpUntil([&] { return finder.Count(SessionMessageKind::AsyncOpComplete) == 1; });
  EXPECT_EQ(finder.Last(SessionMessageKind::AsyncOpComplete)->msg.result, SessionResult::UserCancelled);
  EXPECT_EQ(os::SessionCancel(f, handle), SessionResult::InvalidParam);

  EXPECT_EQ(os::SessionSend(f, 0, "x", 1, nullptr), SessionResult::NoConnection);
  EXPECT_EQ(os::SessionDestroyClient(f, 2, nullptr, 0), SessionResult::InvalidParam);
  EXPECT_EQ(os::SessionHost(f, os::SessionDesc{}, 0, u"x"), SessionResult::InvalidParam);
  EXPECT_EQ(os::SessionConnect(f, os::SessionDesc{}, "", 0, u"x", nullptr, 0, nullptr), SessionResult::Addressing);
  EXPECT_EQ(os::SessionSend(nullptr, 0, "x", 1, nullptr), SessionResult::Unavailable);
  os::DestroySession(f);
}

}  // namespace
