// Joining a session-layer host on 127.0.0.1: find it by its port, then connect.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "net/join_host.h"
#include "net/session_layer.h"
#include "tests/net_sdl/loopback.h"

namespace trxtest {

// Creates `c` as a client named `name` and joins the host on `port`; it
// returns once the connection stands or failed.
inline void JoinLocalHost(NetSession& c, std::uint16_t port, const char* name, const char* password) {
  char16_t n[32], pw[32];
  net::WidenText(n, name, 32);
  net::WidenText(pw, password, 32);
  ASSERT_EQ(net::DP_Create(&c, 0, 0, 1, n, 1, 0), 0);
  char text[32];
  std::snprintf(text, sizeof text, "127.0.0.1:%u", port);
  ASSERT_EQ(net::DP_EnumHosts(&c, text, 0, 1, &c.hostList, &c.clientOperationHandle, 10000), 0);
  ASSERT_TRUE(PumpUntil([&] { return c.hostList && c.hostList->inUse; }, 10000, net::NetPump));
  ASSERT_EQ(net::CopyHost(c.hostList, &c), 0);
  net::FreeHostList(&c.hostList);
  ASSERT_EQ(net::DP_Conect(&c, c.sessionName, pw), 0);
  PumpUntil([&] { return c.connectionCount != -1; }, 10000, net::NetPump);
}

}  // namespace trxtest
