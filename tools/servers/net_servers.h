// The chat server and the high-score server the game talks to, as small hosts
// on the os/ session service: for development and the network tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/session.h"

namespace trxserver {

// Both answer enumerations of game id 1 and admit connect data of game id 1.
class ServerHost {
 public:
  virtual ~ServerHost();
  // Hosts on the port (0: the default game port); false when it cannot.
  bool Start(std::uint16_t port, const char16_t* name);
  void Stop();
  std::uint16_t Port() const;
  // The types of every message received, in order (tests read the opening).
  const std::vector<std::uint8_t>& Received() const { return received_; }
  // A message as the session service hands it over (the fuzz target feeds its own).
  int Deliver(os::SessionMessage& m) { return Handler(this, m); }

 protected:
  // The lobby message form: type, three zeros, parameter, text and its 0.
  bool SendMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text);
  bool SendBytes(std::uint32_t playerId, const void* data, std::size_t size);
  virtual void OnJoin(std::uint32_t playerId);
  virtual void OnLeave(std::uint32_t playerId);
  // A message of at least one byte; text bounded and terminated.
  virtual void OnMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text,
                         const std::uint8_t* data, std::size_t size) = 0;
  os::Session* host_ = nullptr;

 private:
  static int Handler(void* context, os::SessionMessage& m);
  std::vector<std::uint8_t> received_;
};

struct ChatUser {
  std::uint32_t id = 0;  // the session's player id, never 0
  std::string name;
  bool registered = false;
  bool noWhisper = false;
  std::string gameUrl;  // listed once probed
  std::uint32_t probeHandle = 0;
  bool probeAnswered = false;
};

// Users, lines and whispers, games announced and probed before they are listed.
class ChatServer : public ServerHost {
 public:
  ChatServer();
  ~ChatServer() override;
  // Where announced games are probed (0: the default game port).
  void SetProbePort(std::uint16_t port) { probePort_ = port; }
  void SetMessageOfTheDay(const std::string& text) { motd_ = text; }
  const std::vector<ChatUser>& Users() const { return users_; }
  std::size_t ListedGames() const;

 protected:
  void OnJoin(std::uint32_t playerId) override;
  void OnLeave(std::uint32_t playerId) override;
  void OnMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text,
                 const std::uint8_t* data, std::size_t size) override;

 private:
  static int ProbeHandler(void* context, os::SessionMessage& m);
  ChatUser* Find(std::uint32_t id);
  void Register(ChatUser& u);
  void Probe(ChatUser& u);
  os::Session* probe_ = nullptr;
  std::uint16_t probePort_ = 0;
  std::string motd_;
  std::vector<ChatUser> users_;
};

// How the high-score server behaves: honestly, or as a broken or hostile one.
enum class ScoreServerMode { kHonest, kSilent, kNoTables, kTablesOfSize, kDropAsTooSlow };

struct ScoreEntry {
  std::uint32_t score = 0;
  std::uint16_t value = 0;
  char name[16] = {};
};

// Check value, two tables of ten, accepted (152) before the tables (151).
class ScoreServer : public ServerHost {
 public:
  void SetMode(ScoreServerMode mode, std::size_t tablesSize = 748) {
    mode_ = mode;
    tablesSize_ = tablesSize;
  }
  const ScoreEntry* Table(int mode) const { return tables_[mode == 0 ? 0 : 1]; }
  // Puts an entry into a table as it stands, for a server that sends what it likes.
  void SetEntry(int mode, int index, const ScoreEntry& entry) {
    if (index >= 0 && index < 10) tables_[mode == 0 ? 0 : 1][index] = entry;
  }
  int Submissions() const { return submissions_; }
  // The table message as the server sends it.
  std::vector<std::uint8_t> TablesMessage(std::size_t size) const;

 protected:
  void OnMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text,
                 const std::uint8_t* data, std::size_t size) override;

 private:
  void Insert(int table, const char* name, std::uint16_t value, std::uint32_t score);
  ScoreServerMode mode_ = ScoreServerMode::kHonest;
  std::size_t tablesSize_ = 748;
  bool haveCheck_ = false;
  std::int32_t check_ = 0;
  int submissions_ = 0;
  ScoreEntry tables_[2][10] = {};
};

}  // namespace trxserver
