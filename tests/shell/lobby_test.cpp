// The lobby's message format, chat list and the directions each side accepts.
#include "shell/netui/lobby.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/localised_text.h"

namespace {

// These tests cover the lobby from the bytes of a message up to the chat dialog. The first ones
// parse and build messages and the padded hello text, then the line list is filled past its
// capacity. The last test feeds hand-built messages to the chat handler, once with a host session
// and once with a client session, both of which own the same dialog. That dialog and the session
// layer are global state, so the teardown renews both.
class Lobby : public ::testing::Test {
 protected:
  void TearDown() override {
    netui::RenewNetDialogs();
    net::RenewSessionLayer();
  }
};

TEST_F(Lobby, MessagesAreReadUpToTheirZeroOrTheirEnd) {
  // The type is in byte 0, the parameter in bytes 4 to 7 with its lowest byte first, and the text
  // starts at byte 8.
  const std::uint8_t full[] = {2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 'h', 'i', 0, 'x'};
  struct Case {
    std::size_t size;
    bool ok;
    std::uint32_t parameter;
    const char* text;
  } const cases[] = {
      {0, false, 0, ""},
      {1, true, 0, ""},
      {7, true, 0, ""},
      {8, true, 0x12345678, ""},
      {9, true, 0x12345678, "h"},
      {10, true, 0x12345678, "hi"},
      {12, true, 0x12345678, "hi"},
  };
  // At 7 bytes the parameter is incomplete and reads as 0. At 9 the text ends with the data,
  // without a zero, and at 12 the zero ends it before the 'x'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    LobbyMessage m;
    ASSERT_EQ(net::ParseLobbyMessage(full, c.size, &m), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.parameter, c.parameter);
    EXPECT_STREQ(m.text, c.text);
  }
  // A text longer than the buffer is cut at 259 characters.
  std::vector<std::uint8_t> big(8 + 400, 'a');
  LobbyMessage m;
  ASSERT_TRUE(net::ParseLobbyMessage(big.data(), big.size(), &m));
  EXPECT_EQ(std::strlen(m.text), kLobbyTextMax);
  // The size counts the eight header bytes, the text and its closing zero: 8 + 259 + 1 = 268.
  EXPECT_EQ(net::LobbyMessageSize(m), 8 + kLobbyTextMax + 1);
  net::MakeLobbyMessage(&m, 8, 0, "");
  EXPECT_EQ(net::LobbyMessageSize(m), 9u);
}

TEST_F(Lobby, HelloTextIsPaddedToFiftyOneCharactersBeforeTheLanguage) {
  char hello[200];
  net::BuildHelloText(hello, sizeof hello, "PLAYER-FIELD-THAT-IS-TOO-LONG", "V.2.00 Demo", "ENGLISH");
  std::string h(hello);
  // The name column is 20 wide and its last place stays a space, so a long name keeps 19
  // characters.
  EXPECT_EQ(h.substr(0, 20), std::string("PLAYER-FIELD-THAT-I") + " ");
  EXPECT_EQ(h.substr(20, 11), "V.2.00 Demo");
  EXPECT_EQ(h.substr(31, 20), std::string(20, ' '));
  EXPECT_EQ(h.substr(51), "ENGLISH");
  net::BuildHelloText(hello, sizeof hello, "", std::string(40, 'v').c_str(), std::string(40, 'L').c_str());
  // An empty name still fills its 20 columns, the version is cut to 31 and the language to 32,
  // which makes 83.
  EXPECT_EQ(std::strlen(hello), 51u + 32u);
}

TEST_F(Lobby, TheHundredthLineEvictsTheFirst) {
  ChatDialog& d = NetDialogs.LocalChatDialog;
  ASSERT_TRUE(netui::OpenChatDialog(&d, "Local Chat"));
  for (int i = 1; i <= 100; ++i) netui::AddChatLine(&d, std::to_string(i).c_str());
  EXPECT_EQ(d.lineCount, kChatLineCapacity);
  EXPECT_STREQ(d.lines[0], "2");
  EXPECT_STREQ(d.lines[98], "100");
  EXPECT_EQ(d.selectedLine, 98);
}

TEST_F(Lobby, EachSideTakesOnlyWhatTheOtherSends) {
  SetDefaultLocalisedTexts();
  NetSession host{};
  host.isHost = 1;
  host.receiveCallback = netui::LocalChatHandler;
  net::WidenText(host.ownName, "Host", kNetTextUnits);
  NetPlayer& bob = host.players[0];
  bob = NetPlayer{};
  bob.allocated = bob.active = 1;
  net::WidenText(bob.name, "Bob", kNetPlayerNameUnits);
  host.playerList = &bob;
  ChatDialog& d = NetDialogs.LocalChatDialog;
  ASSERT_TRUE(netui::OpenChatDialog(&d, "Local Chat"));
  netui::AddChatUser(&d, "Bob", 0);
  host.ownerData = &d;
  // Lays the message out byte by byte as it would arrive. The parameter bytes stay zero from the
  // initialiser, and the length passed on includes the text's closing zero.
  auto send = [&](NetSession& s, std::uint8_t type, const char* text, NetPlayer* from) {
    LobbyMessage m;
    net::MakeLobbyMessage(&m, type, 0, text);
    std::uint8_t wire[kLobbyMessageBytes] = {};
    wire[0] = type;
    std::memcpy(wire + 8, m.text, std::strlen(m.text) + 1);
    return netui::LocalChatHandler(kNetEventMessage, std::uint32_t(net::LobbyMessageSize(m)), wire, from, &s);
  };
  // A client may not clear the host's users, add to them or start the game.
  const std::uint8_t hostOnly[] = {kLobbyClearUsers, kLobbyUser, kLobbyUsersEnd, kLobbyStart, 9};
  for (std::uint8_t t : hostOnly) EXPECT_EQ(send(host, t, "Eve", &bob), 0) << int(t);
  EXPECT_EQ(d.userCount, 1);
  EXPECT_EQ(host.startFlag, 0);
  // The name before "> " is the sender's own, whatever the line claims.
  EXPECT_EQ(send(host, kLobbyChatLine, "Mallory> hi there", &bob), 1);
  ASSERT_EQ(d.lineCount, 1);
  EXPECT_STREQ(d.lines[0], "Bob> hi there");
  // One announcement per player, however many hellos it sends.
  send(host, kLobbyHello, "hello", &bob);
  send(host, kLobbyHello, "hello", &bob);
  ASSERT_EQ(d.lineCount, 2);
  EXPECT_EQ(std::string(d.lines[1]), std::string("Bob ") + LocalisedText[kTextCameIn]);

  // A client ignores what only clients send, and takes the host's list and start.
  NetSession client{};
  NetPlayer& hostEntry = client.players[0];
  hostEntry = NetPlayer{};
  hostEntry.allocated = hostEntry.active = 1;
  client.playerList = &hostEntry;
  client.ownerData = &d;
  // The dialog still holds the host's lines. Resetting the count makes the client's next line land
  // at index 0.
  d.lineCount = 0;
  EXPECT_EQ(send(client, kLobbyHello, "x", &hostEntry), 0);
  EXPECT_EQ(send(client, kLobbyAskUsers, "", &hostEntry), 0);
  EXPECT_EQ(send(client, kLobbyClearUsers, "", &hostEntry), 1);
  // The count was still 1 from the host half, so this shows that the clear message took effect.
  EXPECT_EQ(d.userCount, 0);
  EXPECT_EQ(send(client, kLobbyUser, "Host", &hostEntry), 1);
  EXPECT_EQ(d.userCount, 1);
  EXPECT_EQ(send(client, kLobbyChatLine, "Host> %s%n", &hostEntry), 1);
  // Percent signs in a received line must come through as plain text and not be treated as
  // conversions.
  EXPECT_STREQ(d.lines[0], "Host> %s%n");
  EXPECT_EQ(send(client, kLobbyStart, "", &hostEntry), 1);
  EXPECT_EQ(client.startFlag, 1);
}

}  // namespace
