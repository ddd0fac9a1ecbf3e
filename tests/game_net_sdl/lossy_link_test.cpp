// Two copies of the game, each in a network namespace of the test's own, on a
// link between them that the test makes: a round on the ideal link, then one on a
// link of about 80 ms round trip, +-20 ms, with 2 % of the packets lost each way.
// The client joins by the host's address. Each round starts, plays (shots on each
// copy change what the other shows) and ends on both; the log gives the start to
// play and the bytes a second each way of each copy over the round's play.
#include <unistd.h>

#include <cstdio>
#include <string>

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_net_sdl/copies.h"

namespace {

using namespace game_copies;

// A shell command of the test's; its output goes to the log.
bool Run(const std::string& command, const fs::path& log) {
  return std::system(("(" + command + ") >>'" + log.string() + "' 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char b[4096];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) out.append(b, n);
    pclose(f);
  }
  return out;
}

struct Bytes {
  long long in = 0, out = 0;
  // Packets taken in, and those of them the loss dropped.
  long long packetsIn = 0, dropped = 0;
};

// The copies' network: a namespace for each copy, its eth0 joined by a veth to a
// bridge in a third namespace. Made lossy, each copy's veth goes to a bridge of
// its own with a tap that a hub serves, and a filter carries the frames between
// the hub and a second tap on the main bridge with the delay; nftables drops the
// loss on each copy's way in.
class Link {
 public:
  static constexpr int kCopies = 2;

  ~Link() { Remove(); }

  // Empty when the network stands, else why it cannot.
  std::string Make(const fs::path& dir) {
    dir_ = dir;
    log_ = dir / "net.txt";
    if (getuid() != 0) return "not root";
    for (const char* tool : {"ip", "nft", "vde_switch", "wirefilter", "setsid"})
      if (!OnPath(tool)) return std::string("no ") + tool;
    if (!fs::exists("/dev/net/tun")) return "no /dev/net/tun";
    const std::string tag = "trx" + std::to_string(getpid());
    sw_ = tag + "s";
    if (!Run("ip netns add " + sw_, log_)) {
      sw_.clear();
      return "no network namespace can be made";
    }
    const std::string s = "ip -n " + sw_ + " ";
    bool ok = Run(s + "link add br0 type bridge && " + s + "link set br0 up", log_);
    for (int i = 0; i < kCopies && ok; ++i) {
      ns_[i] = tag + "c" + std::to_string(i);
      ok = Run("ip netns add " + ns_[i], log_);
      if (!ok) {
        ns_[i].clear();
        break;
      }
      const std::string n = "ip -n " + ns_[i] + " ";
      const std::string v = "v" + std::to_string(i);
      ok = Run("ip link add " + v + " netns " + sw_ + " type veth peer name eth0 netns " + ns_[i] + " && " + s +
                   "link set " + v + " master br0 up && " + n + "addr add " + Address(i) + "/24 dev eth0 && " + n +
                   "link set eth0 up && " + n + "link set lo up",
               log_);
    }
    return ok ? "" : "the namespaces' links cannot be made (see " + log_.string() + ")";
  }

  // Empty when the link carries the delay, jitter and loss, else why it cannot.
  std::string MakeLossy(int delayMs, int jitterMs, int lossPercent) {
    const std::string s = "ip -n " + sw_ + " ";
    for (int i = 0; i < kCopies; ++i) {
      const std::string k = std::to_string(i), a = "a" + k, b = "b" + k, br = "lb" + k;
      const fs::path sock = dir_ / ("hub" + k), hubPid = dir_ / ("hub" + k + ".pid"),
                     filterPid = dir_ / ("filter" + k + ".pid");
      const std::string in = "ip netns exec " + sw_ + " ";
      if (!Run(s + "tuntap add dev " + a + " mode tap && " + s + "tuntap add dev " + b + " mode tap && " + s +
                   "link add " + br + " type bridge && " + s + "link set v" + k + " nomaster && " + s + "link set v" +
                   k + " master " + br + " && " + s + "link set " + a + " master " + br + " && " + s + "link set " + b +
                   " master br0 && " + s + "link set " + a + " up && " + s + "link set " + b + " up && " + s +
                   "link set " + br + " up",
               log_))
        return "no taps and bridges (see " + log_.string() + ")";
      if (!Run(in + "vde_switch --daemon --hub --tap " + a + " --sock '" + sock.string() + "' --pidfile '" +
                   hubPid.string() + "' </dev/null >'" + (dir_ / ("hub" + k + ".txt")).string() + "' 2>&1",
               log_))
        return "no hub (see " + log_.string() + ")";
      hubPids_.push_back(PidIn(hubPid));
      // The filter reads its commands from the pipe; the shell's group is the filter's.
      if (!Run(in + "setsid -f sh -c 'echo $$ >\"" + filterPid.string() + "\"; sleep infinity | wirefilter -v \"" +
                   sock.string() + ":tap://" + b + "\" -d " + std::to_string(delayMs) + "+" + std::to_string(jitterMs) +
                   "' </dev/null >'" + (dir_ / ("filter" + k + ".txt")).string() + "' 2>&1",
               log_))
        return "no filter (see " + log_.string() + ")";
      filterPids_.push_back(PidIn(filterPid));
      const fs::path rules = dir_ / ("loss" + k + ".nft");
      std::ofstream(rules) << "table inet trxloss {\n  chain input {\n    type filter hook input priority 0; policy "
                              "accept;\n    iifname \"eth0\" numgen random mod 100 < "
                           << lossPercent << " counter drop\n  }\n}\n";
      if (!Run("ip netns exec " + ns_[i] + " nft -f '" + rules.string() + "'", log_))
        return "no nftables rule (see " + log_.string() + ")";
    }
    // The hubs and filters settle; the join over them shows that they carry.
    Sleep(2000);
    return "";
  }

  static std::string Address(int copy) { return "10.249.0." + std::to_string(copy + 1); }
  const std::string& Namespace(int copy) const { return ns_[copy]; }

  // What the copy's eth0 has taken in and sent out.
  Bytes Counted(int copy) const {
    const std::string j = Capture("ip -n " + ns_[copy] + " -s -j link show dev eth0 2>/dev/null");
    auto field = [&](const std::string& key) {
      const std::size_t at = j.find("\"" + key + "\":{\"bytes\":");
      return at == std::string::npos ? -1LL : std::atoll(j.c_str() + at + key.size() + 12);
    };
    Bytes b{field("rx"), field("tx")};
    if (const std::size_t at = j.find("\"packets\":", j.find("\"rx\":{")); at != std::string::npos)
      b.packetsIn = std::atoll(j.c_str() + at + 10);
    const std::string rules = Capture("ip netns exec " + ns_[copy] + " nft list table inet trxloss 2>/dev/null");
    if (const std::size_t at = rules.find("counter packets "); at != std::string::npos)
      b.dropped = std::atoll(rules.c_str() + at + 16);
    return b;
  }

 private:
  // The id a started process wrote, once it is there.
  static pid_t PidIn(const fs::path& file) {
    pid_t pid = 0;
    WaitFor(
        5, [&] { return (pid = std::atoi(ReadText(file).c_str())) > 1; }, 50);
    return pid;
  }

  void Remove() {
    // The test's folder may be gone by now.
    log_ = "/dev/null";
    // Only the processes the link started, by their ids; then the namespaces.
    for (const pid_t pid : filterPids_)
      if (pid > 1) kill(-pid, SIGKILL);
    for (const pid_t pid : hubPids_)
      if (pid > 1) kill(pid, SIGKILL);
    filterPids_.clear();
    hubPids_.clear();
    for (std::string& n : ns_)
      if (!n.empty()) Run("ip netns delete " + n, log_), n.clear();
    if (!sw_.empty()) Run("ip netns delete " + sw_, log_), sw_.clear();
  }

  fs::path dir_, log_;
  std::string sw_;
  std::string ns_[kCopies];
  std::vector<pid_t> hubPids_, filterPids_;
};

class LossyLink : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
    if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("lossy_link_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (const std::string why = link_.Make(dir_); !why.empty())
      GTEST_SKIP() << "the copies' network cannot be made here: " << why;
    ASSERT_TRUE(host_.Prepare(dir_ / "host")) << "no X server for the host";
    ASSERT_TRUE(client_.Prepare(dir_ / "client")) << "no X server for the client";
  }
  void TearDown() override {
    for (Copy* c : {&host_, &client_}) {
      if (c->Running() && !c->Quit()) ADD_FAILURE() << "a copy did not end on a termination request";
    }
    if (!HasFailure() && !IsSkipped()) fs::remove_all(dir_);
  }

  // From the set-up: both in the lobby, the round started, played with shots on
  // each side, and both back at the set-up at its end; the figures printed.
  void PlayARound(const char* link, int round) {
    ASSERT_TRUE(HostToLobby(host_));
    ASSERT_TRUE(ClientToLobby(client_, Link::Address(0)));
    const std::vector<Copy*> all{&host_, &client_};
    const auto started = Clock::now();
    ASSERT_TRUE(StartRound(all, round));
    const auto playing = Clock::now();
    Bytes before[Link::kCopies];
    for (int i = 0; i < Link::kCopies; ++i) before[i] = link_.Counted(i);

    // The HUD band of the other player's row.
    const Box rows{400, 40, 640, 110};
    for (std::size_t shooter = 0; shooter < all.size(); ++shooter) {
      Copy& other = *all[1 - shooter];
      const Picture was = other.Shot();
      for (int i = 0; i < 20; ++i) {
        all[shooter]->Click(60 + (i * 37 + int(shooter) * 91) % 520, 120 + (i * 53) % 260);
        if (i % 5 == 4) all[shooter]->Reload();
      }
      EXPECT_TRUE(WaitFor(10, [&] { return DifferingShare(was, other.Shot(), rows) > 0.001; }))
          << link << ": the shots of copy " << shooter << " changed nothing on the other";
    }
    // The figures cover 80 s of the two minutes' play.
    std::this_thread::sleep_until(playing + std::chrono::seconds(80));
    const double seconds = std::chrono::duration<double>(Clock::now() - playing).count();
    Bytes after[Link::kCopies];
    for (int i = 0; i < Link::kCopies; ++i) after[i] = link_.Counted(i);
    std::printf("two copies, %s link: from Start to play on both in %lld s\n", link,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(playing - started).count()));
    const char* who[] = {"host", "client"};
    for (int i = 0; i < Link::kCopies; ++i)
      std::printf(
          "two copies, %s link, %s: %.0f bytes a second in, %.0f out over %.0f s of play; %lld of %lld "
          "packets in lost\n",
          link, who[i], double(after[i].in - before[i].in) / seconds, double(after[i].out - before[i].out) / seconds,
          seconds, after[i].dropped - before[i].dropped, after[i].packetsIn - before[i].packetsIn);
    std::fflush(stdout);
    for (Copy* c : all) EXPECT_TRUE(ClockRuns(*c)) << link << ": a round stopped before its end";

    EXPECT_TRUE(
        WaitFor(150, [&] { return DialogShown(host_, kSlotSearchHost) && DialogShown(client_, kSlotSearchHost); }))
        << link << ": not both back at the set-up after the round";
    for (Copy* c : all) {
      c->Save(std::string(link) + "_after_round.png");
      ASSERT_TRUE(c->Running()) << link << "\n" << c->Output();
    }
  }

  fs::path dir_;
  Link link_;
  Copy host_;
  Copy client_;
};

TEST_F(LossyLink, TwoPlayARoundOnTheIdealLinkThenOneOnALossyLink) {
  const auto began = Clock::now();
  host_.Start(link_.Namespace(0));
  client_.Start(link_.Namespace(1));
  ASSERT_TRUE(WaitFor(180, [&] { return host_.FindWindow() && client_.FindWindow(); })) << host_.Output();
  ASSERT_TRUE(WaitFor(180, [&] { return host_.Opened("level12.pak") > 0 && client_.Opened("level12.pak") > 0; }));
  Sleep(8000);  // the menu slides in
  client_.Hold("Down");
  client_.Hold("Up");
  ASSERT_TRUE(ToSearch(host_, "ann"));
  ASSERT_TRUE(ToSearch(client_, "bo"));

  PlayARound("ideal", 1);
  if (HasFatalFailure()) return;
  const std::string why = link_.MakeLossy(20, 5, 2);
  ASSERT_TRUE(why.empty()) << why;
  PlayARound("lossy", 2);
  std::printf("the run took %lld s\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count()));
}

}  // namespace

#endif
