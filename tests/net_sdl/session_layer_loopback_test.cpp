// The session layer over the real service on 127.0.0.1: joins, refusals and end reasons.
#include <gtest/gtest.h>

#include <cstring>

#include "net/join_host.h"
#include "net/session_layer.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/session_join.h"

namespace {

class SessionLayerLoopback : public trxtest::LoopbackTest {
 protected:
  void SetUp() override {
    trxtest::LoopbackTest::SetUp();
    net::RenewSessionLayer();
  }
  void TearDown() override {
    for (NetSession* s : {&host_, &client_, &other_}) Close(*s);
    trxtest::LoopbackTest::TearDown();
  }
  static void Close(NetSession& s) {
    std::int32_t step = 0;
    while (!net::NetCloseStep(&s, &step, kNetCloseTimeoutMs)) net::NetPump();
  }
  // A host of the given limit and password on a free port.
  void Host(std::int32_t limit, const char* password) {
    for (int i = 0; i < 200; ++i) {
      port_ = std::uint16_t(33000 + (getpid() * 11 + i) % 20000);
      char16_t name[16];
      net::WidenText(name, "Host", 16);
      ASSERT_EQ(net::DP_Create(&host_, 1, 0, limit, name, 1, port_), 0);
      char16_t session[64], pw[32];
      net::WidenText(session, "Gallery", 64);
      net::WidenText(pw, password, 32);
      if (net::DP_Conect(&host_, session, pw) == 0) break;
    }
    ASSERT_EQ(host_.connectionCount, 0);
    net::SetSessionLocked(&host_, 0);
  }
  // A client that finds the host on 127.0.0.1 and joins it.
  void Join(NetSession& c, const char* name, const char* password) { trxtest::JoinLocalHost(c, port_, name, password); }
  NetSession host_{}, client_{}, other_{};
  std::uint16_t port_ = 0;
};

TEST_F(SessionLayerLoopback, AJoinerIsCreatedWithItsAssignedName) {
  Host(4, "");
  Join(client_, "Host", "");
  ASSERT_EQ(client_.connectionCount, 1);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return host_.connectionCount == 1; }, 10000, net::NetPump));
  char name[32];
  net::NarrowText(name, client_.ownName, sizeof name);
  EXPECT_STREQ(name, "Host#01");
  ASSERT_TRUE(client_.playerList);
  net::NarrowText(name, client_.playerList->name, sizeof name);
  EXPECT_STREQ(name, "Host");
  ASSERT_TRUE(host_.playerList);
  net::NarrowText(name, host_.playerList->name, sizeof name);
  EXPECT_STREQ(name, "Host#01");
  EXPECT_TRUE(host_.playerListChanged);

  // A message each way reaches the other's callback as event 0 from the right player.
  static int received;
  static NetPlayer* from;
  received = 0;
  auto record = [](std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession*) {
    if (event == kNetEventMessage && size == 3 && std::memcmp(data, "abc", 3) == 0) ++received, from = player;
    return 0;
  };
  net::SetNetCallback(&host_, record);
  net::SetNetCallback(&client_, record);
  EXPECT_EQ(net::DP_Send(&client_, 3, "abc", nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return received == 1; }, 10000, net::NetPump));
  EXPECT_EQ(from, host_.playerList);
  EXPECT_EQ(net::DP_Send(&host_, 3, "abc", nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return received == 2; }, 10000, net::NetPump));
  EXPECT_EQ(from, client_.playerList);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return host_.guaranteedSendsOpen == 0 && client_.guaranteedSendsOpen == 0; },
                                 4000, net::NetPump));
}

TEST_F(SessionLayerLoopback, RefusedJoinsEndWithCountMinusTwoAndReasonFour) {
  struct Case {
    const char* what;
    std::int32_t limit;
    const char* password;
    const char* offered;
    bool locked;
    bool fillFirst;
  } const cases[] = {
      {"wrong password", 4, "secret", "guess", false, false},
      {"full session", 2, "", "", false, true},
      {"locked host", 4, "", "", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Host(k.limit, k.password);
    if (k.fillFirst) {
      Join(other_, "First", "");
      ASSERT_EQ(other_.connectionCount, 1);
    }
    if (k.locked) {
      // Found first, then the host locks before the connect arrives.
      char16_t n[8];
      net::WidenText(n, "Late", 8);
      ASSERT_EQ(net::DP_Create(&client_, 0, 0, 1, n, 1, 0), 0);
      char text[32];
      std::snprintf(text, sizeof text, "127.0.0.1:%u", port_);
      ASSERT_EQ(net::DP_EnumHosts(&client_, text, 0, 1, &client_.hostList, &client_.clientOperationHandle, 10000), 0);
      ASSERT_TRUE(trxtest::PumpUntil([&] { return client_.hostList != nullptr; }, 10000, net::NetPump));
      ASSERT_EQ(net::CopyHost(client_.hostList, &client_), 0);
      net::SetSessionLocked(&host_, 1);
      ASSERT_EQ(net::DP_Conect(&client_, client_.sessionName, n), 0);
      trxtest::PumpUntil([&] { return client_.connectionCount != -1; }, 10000, net::NetPump);
    } else {
      Join(client_, "Second", k.offered);
    }
    EXPECT_EQ(client_.connectionCount, -2);
    EXPECT_EQ(client_.endReason, kEndConnectFailed);
    for (NetSession* s : {&host_, &client_, &other_}) Close(*s);
  }
}

TEST_F(SessionLayerLoopback, EndReasonsOfADroppedClientAndAClosedHost) {
  Host(4, "");
  Join(client_, "A", "");
  Join(other_, "B", "");
  ASSERT_TRUE(trxtest::PumpUntil([&] { return host_.connectionCount == 2; }, 10000, net::NetPump));
  NetPlayer* a = nullptr;
  for (NetPlayer* p = host_.playerList; p; p = p->next)
    if (p->name[0] == u'A') a = p;
  ASSERT_TRUE(a);
  ASSERT_EQ(net::DestroyClient(&host_, a, kEndLatencyTooHigh), 0);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return client_.connectionCount == -1; }, 10000, net::NetPump));
  EXPECT_EQ(client_.endReason, kEndLatencyTooHigh);
  EXPECT_EQ(client_.closing, 1);
  EXPECT_EQ(host_.connectionCount, 1);
  EXPECT_EQ(a->gone, 1);

  Close(host_);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return other_.connectionCount == -1; }, 10000, net::NetPump));
  EXPECT_EQ(other_.endReason, kEndSessionTerminated);
}

}  // namespace
