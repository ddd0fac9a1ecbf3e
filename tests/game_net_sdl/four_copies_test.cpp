// Four copies of the game side by side, each with its own settings and runtime
// folders and its own X server, played from outside over 127.0.0.1: one hosts
// and three join through the network dialogs, the host and the first joiner
// chat, the host starts, every round runs with a row for each other player, the
// shots on each copy show on the others, the round ends and all are back at the
// set-up over the menu, from which a second game starts; in it the last joiner
// scores and is killed, and the others play on with its row gone, to final
// scores without it. Every copy ends each round with the same scores, and the
// aimed shots of the first round pay.
#include <unistd.h>

#include <memory>
#include <utility>

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_net_sdl/copies.h"
#include "game_net_sdl/traffic.h"

namespace {

using namespace game_copies;

// The leftmost column of a row's ink where it shows its name, above its score;
// the view's width when there is none.
int NameLeftEdge(Copy& copy, int row) {
  const Picture p = copy.Shot();
  int left = 640;
  if (p.Empty()) return left;
  const int top = 64 + 56 * (row - 1);
  for (int y = top; y < top + 15; ++y)
    for (int x = 400; x < 640; ++x) {
      const std::uint8_t* c = p.At(x, y);
      if (c[row - 1] > 200 && c[row % 3] < 60 && c[(row + 1) % 3] < 60) left = std::min(left, x);
    }
  return left;
}

constexpr int kClients = 3;
// Targets of the network level that stand still, where the round's start shows
// them: the apples on the trees, and the bottles on the fence. One copy's shot
// takes one from every copy, so each has its own.
constexpr std::pair<int, int> kStillTargets[][2] = {
    {{98, 308}, {98, 308}}, {{138, 298}, {138, 298}}, {{378, 318}, {378, 318}}, {{456, 405}, {486, 405}}};
// The players' names, the host's first.
constexpr const char* kNames[] = {"ann", "margoletta", "bo", "cy"};

constexpr const char* kResultLine = "network result: slots 0-3 ";

// The four slots' scores a copy's last network result was built from, as its
// log line gives them (-1: none reported). Empty when the copy built no result.
std::vector<int> NetResultSlots(const Copy& copy) {
  const std::string out = copy.Output();
  const std::size_t at = out.rfind(kResultLine);
  int v[4];
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "network result: slots 0-3 %d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
    return {};
  return {v, v + 4};
}

// The same with a slot that never reported counted as the 0 its row shows.
std::vector<int> NetResultScores(const Copy& copy) {
  std::vector<int> scores = NetResultSlots(copy);
  for (int& s : scores) s = std::max(s, 0);
  return scores;
}

int NetResults(const Copy& copy) {
  const std::string out = copy.Output();
  int n = 0;
  for (std::size_t at = out.find(kResultLine); at != std::string::npos; at = out.find(kResultLine, at + 1)) ++n;
  return n;
}

// Every copy ended its round with the same score in each player's slot: those scores.
std::vector<int> TheSameScoresOnEveryCopy(const std::vector<Copy*>& all, const char* const* names) {
  const std::vector<int> first = NetResultScores(*all[0]);
  EXPECT_EQ(first.size(), 4u) << names[0] << " built no network result";
  if (first.size() != 4u) return first;
  std::printf("four copies: the round ended with the scores %d %d %d %d\n", first[0], first[1], first[2], first[3]);
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_EQ(NetResultScores(*all[i]), first) << names[i] << " ended with other scores than " << names[0];
  return first;
}

class WholeGameNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
    if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("four_copies_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    // One run at a time holds the game's port, whatever tree it runs from.
    portLock_ = std::make_unique<GamePortLock>(900);
    ASSERT_TRUE(portLock_->Held()) << "another run held the game port for 900 s";
    ASSERT_TRUE(WaitFor(300, GamePortFree, 2000)) << "the game port stays taken";
    ASSERT_TRUE(host_.Prepare(dir_ / "host")) << "no X server for the host";
    // Rounds of a minute: the second plays to its end as well.
    ASSERT_TRUE(StoreRoundMinutes(dir_ / "host", 1)) << "no settings store for the host";
    for (int i = 0; i < kClients; ++i)
      ASSERT_TRUE(clients_[i].Prepare(dir_ / ("client" + std::to_string(i)))) << "no X server for client " << i;
  }
  void TearDown() override {
    for (Copy* c : All()) {
      if (c->Running() && !c->Quit()) ADD_FAILURE() << "a copy did not end on a termination request";
    }
    if (!HasFailure() && !IsSkipped()) fs::remove_all(dir_);
  }

  // Every copy, the host first.
  std::vector<Copy*> All() {
    std::vector<Copy*> all{&host_};
    for (Copy& c : clients_) all.push_back(&c);
    return all;
  }

  // The host's game with every client in its lobby, joined in their order.
  bool ToLobbies() {
    if (!HostToLobby(host_, kNames[0])) return false;
    for (Copy& c : clients_)
      if (!ClientToLobby(c, "127.0.0.1")) return false;
    return true;
  }

  // A line each way between the host and the first client; the chat lists change on both.
  bool Chat() {
    const Place p = PlaceOf(kSlotLocalChat);
    const Box lines{p.left + netui::DialogUnitsX(*p.t, 7), p.top + netui::DialogUnitsY(*p.t, 14),
                    p.left + netui::DialogUnitsX(*p.t, 270), p.top + netui::DialogUnitsY(*p.t, 120)};
    Sleep(1500);
    const Picture hostBefore = host_.Shot();
    ClickControl(clients_[0], kSlotLocalChat, kIdChatLine);
    Sleep(500);
    clients_[0].Type("hi host");
    clients_[0].Hold("Return");
    if (!WaitFor(10, [&] { return DifferingShare(hostBefore, host_.Shot(), lines) > 0.002; }))
      return Fail(host_, "the client's line did not reach the host");
    const Picture clientBefore = clients_[0].Shot();
    ClickControl(host_, kSlotLocalChat, kIdChatLine);
    Sleep(500);
    host_.Type("welcome");
    host_.Hold("Return");
    if (!WaitFor(10, [&] { return DifferingShare(clientBefore, clients_[0].Shot(), lines) > 0.002; }))
      return Fail(clients_[0], "the host's line did not reach the client");
    return true;
  }

  std::unique_ptr<GamePortLock> portLock_;
  fs::path dir_;
  Copy host_;
  Copy clients_[kClients];
};

// The HUD band of the other players' rows under the own score.
const Box kRowsBand{400, 40, 640, 230};

TEST_F(WholeGameNetwork, FourPlayARoundToItsEndThenLoseOneInASecond) {
  for (Copy* c : All()) c->Start();
  ASSERT_TRUE(WaitFor(180, [&] {
    for (Copy* c : All())
      if (!c->FindWindow()) return false;
    return true;
  })) << host_.Output();
  ASSERT_TRUE(WaitFor(180, [&] {
    for (Copy* c : All())
      if (c->Opened("level12.pak") == 0) return false;
    return true;
  }));
  Sleep(8000);  // the menu slides in
  // One after the other; the menus still waiting are stirred meanwhile, so that
  // none starts its attract mode.
  const char* const* names = kNames;
  const std::vector<Copy*> all = All();
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t later = i + 1; later < all.size(); ++later) {
      all[later]->Hold("Down");
      all[later]->Hold("Up");
    }
    const bool there = ToSearch(*all[i], names[i]);
    if (!there) all[i]->Save("no_search.png");
    ASSERT_TRUE(there) << names[i] << " found no search dialog";
  }
  ASSERT_TRUE(ToLobbies());
  ASSERT_TRUE(Chat());
  const auto started = Clock::now();
  ASSERT_TRUE(StartRound(All(), 1));
  std::printf("four copies: from Start to play on every copy in %lld s\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));

  // Every copy shows a row for each of the three others.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (int row = 1; row <= kClients; ++row) EXPECT_GT(RowInk(*all[i], row), 0) << names[i] << ": no row " << row;
  // The host's rows carry the joiners' names: the long one reaches further left than the short ones.
  int longest = 640, shortest = 0;
  for (int row = 1; row <= kClients; ++row) {
    const int left = NameLeftEdge(host_, row);
    longest = std::min(longest, left);
    shortest = std::max(shortest, left);
  }
  EXPECT_LT(longest + 15, shortest) << "the host's rows do not carry the players' names";

  // The traffic of each copy over the round's play, from here to the end of the shots.
  PortTraffic traffic;
  std::vector<pid_t> pids;
  for (Copy* c : all) pids.push_back(c->Pid());
  const std::string uncounted = traffic.Count(pids);
  const auto counting = Clock::now();

  // Aimed shots on each copy pay and change the other copies' rows of it.
  for (std::size_t shooter = 0; shooter < all.size(); ++shooter) {
    std::vector<Picture> before;
    for (Copy* c : all) before.push_back(c->Shot());
    Gunner gunner(*all[shooter]);
    for (const auto& [x, y] : kStillTargets[shooter]) gunner.ShootAt(x, y);
    const bool scored = gunner.ShootFor(6);
    std::printf("four copies, %s: %d aimed shots, the own score %s\n", names[shooter], gunner.Shots(),
                scored ? "grew" : "stayed");
    for (std::size_t other = 0; other < all.size(); ++other) {
      if (other == shooter) continue;
      EXPECT_TRUE(WaitFor(10, [&] { return DifferingShare(before[other], all[other]->Shot(), kRowsBand) > 0.001; }))
          << names[shooter] << "'s shots changed nothing on " << names[other];
    }
  }

  if (uncounted.empty()) {
    const double seconds = std::chrono::duration<double>(Clock::now() - counting).count();
    const std::vector<PortTraffic::Bytes> counted = traffic.Counted();
    for (std::size_t i = 0; i < all.size(); ++i)
      std::printf("four copies, %s: %.0f bytes a second in, %.0f out over %.0f s of play\n", names[i],
                  double(counted[i].in) / seconds, double(counted[i].out) / seconds, seconds);
  } else {
    std::printf("four copies: no traffic figures (%s)\n", uncounted.c_str());
  }
  std::fflush(stdout);

  // The round runs out; every copy comes back to the search over the menu.
  EXPECT_TRUE(WaitFor(240, [&] {
    for (Copy* c : All())
      if (!DialogShown(*c, kSlotSearchHost)) return false;
    return true;
  })) << "not every copy back at the set-up after the round";
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i]->Save("after_round.png");
    ASSERT_TRUE(all[i]->Running()) << names[i] << "\n" << all[i]->Output();
  }
  // The shots paid: the scores compared are real ones.
  const std::vector<int> scores = TheSameScoresOnEveryCopy(all, names);
  EXPECT_GE(std::count_if(scores.begin(), scores.end(), [](int v) { return v > 0; }), 2)
      << "fewer than two players scored";

  // A second game from there; the last joiner scores and is killed in its round.
  ASSERT_TRUE(ToLobbies());
  ASSERT_TRUE(StartRound(All(), 2));
  auto rowsShown = [](Copy& c) {
    int n = 0;
    for (int row = 1; row <= kClients; ++row) n += RowInk(c, row) >= 5;
    return n;
  };
  Copy& gone = clients_[kClients - 1];
  std::vector<Copy*> left;
  std::vector<const char*> leftNames;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] != &gone) left.push_back(all[i]), leftNames.push_back(names[i]);
  for (std::size_t i = 0; i < left.size(); ++i)
    EXPECT_EQ(rowsShown(*left[i]), kClients) << leftNames[i] << " before the loss";
  Gunner gunner(gone);
  for (const auto& still : kStillTargets)
    for (const auto& [x, y] : still) gunner.ShootAt(x, y);
  EXPECT_TRUE(gunner.ShootFor(15, true)) << names[kClients] << "'s " << gunner.Shots() << " aimed shots paid nothing";
  Sleep(1500);  // its points reach the others
  gone.Kill();
  // The row says the player went out, greyed, then goes: two rows are left in colour.
  std::vector<int> goneRow(left.size(), 0);
  for (std::size_t i = 0; i < left.size(); ++i) {
    Copy& c = *left[i];
    EXPECT_TRUE(WaitFor(40, [&] { return rowsShown(c) == kClients - 1; }))
        << leftNames[i] << " shows " << rowsShown(c) << " rows after the loss";
    for (int row = 1; row <= kClients; ++row)
      if (RowInk(c, row) < 5) goneRow[i] = row;
    EXPECT_TRUE(ClockRuns(c)) << leftNames[i] << "'s round stopped with the departed player";
    c.Save("one_gone.png");
    EXPECT_TRUE(c.Running()) << leftNames[i] << "\n" << c.Output();
  }
  // The round plays to its end: among the final scores the departed player's row
  // shows no score, the others' do, and no result counts its points.
  std::vector<int> resultsBefore;
  for (Copy* c : left) resultsBefore.push_back(NetResults(*c));
  // The rows are judged once they settle: on a loaded machine the first frame
  // after the result can still be the one before the scores were drawn.
  constexpr int kSettlePolls = 30;  // of 100 ms
  std::vector<bool> seen(left.size(), false);
  std::vector<int> polls(left.size(), 0);
  auto rowsAsExpected = [&](std::size_t i) {
    for (int row = 1; row <= kClients; ++row)
      if ((RowInk(*left[i], row) >= 5) == (row == goneRow[i])) return false;
    return true;
  };
  EXPECT_TRUE(WaitFor(
      120,
      [&] {
        for (std::size_t i = 0; i < left.size(); ++i) {
          if (seen[i] || NetResults(*left[i]) <= resultsBefore[i]) continue;
          if (!rowsAsExpected(i) && ++polls[i] < kSettlePolls) continue;
          seen[i] = true;
          Copy& c = *left[i];
          c.Save("final_scores.png");
          for (int row = 1; row <= kClients; ++row) {
            if (row == goneRow[i])
              EXPECT_LT(RowInk(c, row), 5) << leftNames[i] << ": the departed player's row shows a final score";
            else
              EXPECT_GE(RowInk(c, row), 5) << leftNames[i] << ": no final score in row " << row;
          }
        }
        return std::find(seen.begin(), seen.end(), false) == seen.end();
      },
      100))
      << "not every copy showed its final scores";
  TheSameScoresOnEveryCopy(left, leftNames.data());
  // The host shows peer slot n in row n + 1.
  const int goneSlot = goneRow[0] - 1;
  ASSERT_GE(goneSlot, 0) << "no row of the host's went with the departed player";
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::vector<int> slots = NetResultSlots(*left[i]);
    ASSERT_EQ(slots.size(), 4u) << leftNames[i] << " built no network result";
    EXPECT_LT(slots[goneSlot], 0) << leftNames[i] << "'s result counts the departed player's score";
  }
}

}  // namespace

#endif
