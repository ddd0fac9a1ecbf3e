// Four copies of the game side by side, each with its own settings and runtime
// folders and its own X server, played from outside over 127.0.0.1: one hosts
// and three join through the network dialogs, the host and the first joiner
// chat, the host starts, every round runs with a row for each other player, the
// shots on each copy show on the others, the round ends and all are back at the
// set-up over the menu, from which a second game starts; in it the last joiner is
// killed and the others play on with its row gone. Every copy ends the first
// round with the same scores.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_sdl/screen_picture.h"
#include "game_sdl/x_screen.h"
#include "os/session.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_templates.h"

namespace {

using namespace whole_game;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            const fs::path& out, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  for (int i = 3; i < 256; ++i)
    if (i != keepFd) close(i);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A child process of ours, killed by its id when it goes.
struct Child {
  pid_t pid = -1;
  ~Child() { Stop(pid); }
};

// The game's port on 127.0.0.1 is free: another run of this test does not hold it.
bool GamePortFree() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(os::kDefaultGamePort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// One copy: its folder, its X server, its window and what it opened.
class Copy {
 public:
  ~Copy() {
    if (inotify_ >= 0) close(inotify_);
  }

  bool Prepare(const fs::path& dir) {
    dir_ = dir;
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    for (const auto& e : fs::directory_iterator(TRX_DEMO_DIR))
      if (e.is_regular_file() && e.path().filename() != "trandolux") fs::copy_file(e.path(), dir / e.path().filename());
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb_.pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                      {}, dir, dir / "xvfb.txt", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 30000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    inotify_ = inotify_init1(IN_NONBLOCK);
    if (inotify_ >= 0) inotify_add_watch(inotify_, dir.c_str(), IN_OPEN);
    return screen_.Open(display_);
  }

  void Start() {
    game_.pid =
        Spawn({TRX_GAME_EXE},
              {"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
               "DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
              dir_, dir_ / "out.txt");
  }
  bool Running() {
    if (game_.pid <= 0) return false;
    int status = 0;
    if (waitpid(game_.pid, &status, WNOHANG) == game_.pid) {
      game_.pid = -1;
      return false;
    }
    return true;
  }
  void Kill() {
    Stop(game_.pid);
    game_.pid = -1;
  }
  std::string Output() const { return ReadText(dir_ / "out.txt"); }

  // How often the game opened a file of its folder (lower case).
  int Opened(const std::string& name) {
    alignas(inotify_event) char buf[8192];
    for (;;) {
      const ssize_t n = read(inotify_, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0) {
          std::string s(e->name, strnlen(e->name, e->len));
          for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
          opened_.push_back(s);
        }
        at += ssize_t(sizeof(inotify_event)) + e->len;
      }
    }
    return int(std::count(opened_.begin(), opened_.end(), name));
  }

  bool FindWindow() {
    std::string id, geometry;
    if (FILE* f =
            popen(("DISPLAY=" + display_ + " xdotool search --name Trandolux 2>/dev/null | head -1").c_str(), "r")) {
      char b[64] = "";
      if (std::fgets(b, sizeof b, f)) id = b;
      pclose(f);
    }
    if (id.empty()) return false;
    id.erase(id.find_last_not_of("\n") + 1);
    if (FILE* f =
            popen(("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + id + " 2>/dev/null").c_str(), "r")) {
      char b[128];
      while (std::fgets(b, sizeof b, f)) geometry += b;
      pclose(f);
    }
    int v[4] = {-1, -1, -1, -1};
    const char* keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
      for (int k = 0; k < 4; ++k)
        if (line.rfind(keys[k], 0) == 0) v[k] = std::atoi(line.c_str() + std::strlen(keys[k]));
    if (v[2] != 640 || v[3] != 480) return false;
    wx_ = v[0], wy_ = v[1];
    return true;
  }

  Picture Shot() { return screen_.Grab(wx_, wy_, 640, 480); }
  void Save(const std::string& name) {
    std::system(("DISPLAY=" + display_ + " import -window root -crop 640x480+" + std::to_string(wx_) + "+" +
                 std::to_string(wy_) + " +repage -depth 8 '" + (dir_ / name).string() + "' 2>/dev/null")
                    .c_str());
  }
  void Click(int x, int y) {
    screen_.MovePointer(wx_ + x, wy_ + y);
    Sleep(150);
    screen_.Click(1);
    Sleep(250);
  }
  void Reload() {
    screen_.Click(3);
    Sleep(300);
  }
  void Hold(const std::string& key) {
    screen_.Key(key, true);
    Sleep(200);
    screen_.Key(key, false);
    Sleep(300);
  }
  void Type(const std::string& text) {
    for (char ch : text) {
      std::string key(1, ch);
      if (ch == '.') key = "period";
      if (ch == ' ') key = "space";
      screen_.Key(key, true);
      Sleep(80);
      screen_.Key(key, false);
      Sleep(80);
    }
  }

 private:
  fs::path dir_;
  std::string display_;
  // Members go in reverse order: the X connection closes while its server still
  // runs, or Xlib's closing round trip finds it gone and ends the whole program.
  Child xvfb_;
  XScreen screen_;
  Child game_;
  int inotify_ = -1;
  int wx_ = 0, wy_ = 0;
  std::vector<std::string> opened_;
};

// Where a dialog of the set-up stands in the 640 x 480 view: centred, in pixels.
struct Place {
  const DialogTemplate* t;
  int left, top, w, h;
};
Place PlaceOf(std::int32_t slot) {
  const DialogTemplate* t = netui::DialogTemplateOf(slot);
  const int w = netui::DialogUnitsX(*t, t->cx), h = netui::DialogUnitsY(*t, t->cy);
  return {t, (640 - w) / 2, (480 - h) / 2, w, h};
}
// The middle of one of a dialog's controls.
std::pair<int, int> ControlAt(std::int32_t slot, std::int32_t id) {
  const Place p = PlaceOf(slot);
  const ControlTemplate& c = p.t->controls[netui::ControlIndex(*p.t, id)];
  return {p.left + netui::DialogUnitsX(*p.t, c.x + c.cx / 2), p.top + netui::DialogUnitsY(*p.t, c.y + c.cy / 2)};
}
void ClickControl(Copy& copy, std::int32_t slot, std::int32_t id) {
  const auto [x, y] = ControlAt(slot, id);
  copy.Click(x, y);
}

// The title bar's violet; the sky is bluer, with less red than green.
bool TitleColour(const std::uint8_t* c) {
  return c[0] > 60 && c[0] < 100 && c[1] > 60 && c[1] < 100 && std::abs(c[0] - c[1]) < 16 && c[2] > 140 && c[2] < 185;
}
bool DarkColour(const std::uint8_t* c) { return c[0] < 50 && c[1] < 50 && c[2] < 60; }
// A dialog is open when the row above its client area is its title bar.
bool DialogShown(Copy& copy, std::int32_t slot) {
  const Picture pic = copy.Shot();
  if (pic.Empty()) return false;
  const Place p = PlaceOf(slot);
  const int y = p.top - 8;
  if (y < 0) return false;
  // The title bar above, the dark client area below its edge.
  int title = 0, body = 0;
  for (int x = p.left + 30; x < p.left + p.w - 30; ++x) {
    title += TitleColour(pic.At(x, y));
    body += DarkColour(pic.At(x, p.top + 3));
  }
  return title > (p.w - 60) / 2 && body > (p.w - 60) / 2;
}

bool WaitFor(int seconds, const std::function<bool()>& done, int pollMs = 500) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    Sleep(pollMs);
  }
  return done();
}

// The round clock's box changes within a few seconds: the round runs.
bool ClockRuns(Copy& copy) {
  const Box clock{70, 4, 150, 40};
  const Picture a = copy.Shot();
  Sleep(2500);
  const Picture b = copy.Shot();
  return !a.Empty() && !b.Empty() && DifferingShare(a, b, clock) > 0.01;
}

// Pixels in the colour of another player's row: rows 1 to 3 under the own score
// are red, green and blue.
long RowInk(Copy& copy, int row = 1) {
  const Picture p = copy.Shot();
  if (p.Empty()) return 0;
  long n = 0;
  const int top = 60 + 56 * (row - 1);
  for (int y = top; y < top + 50; ++y)
    for (int x = 400; x < 640; ++x) {
      const std::uint8_t* c = p.At(x, y);
      const int own = c[row - 1], a = c[row % 3], b = c[(row + 1) % 3];
      n += own > 200 && a < 60 && b < 60;
    }
  return n;
}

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

// The four slots' scores a copy's last network result was built from, as its
// log line gives them; a slot that never reported counts as the 0 its row
// shows. Empty when the copy built no result.
std::vector<int> NetResultScores(const Copy& copy) {
  const std::string out = copy.Output();
  const std::size_t at = out.rfind("network result: slots 0-3 ");
  int v[4];
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "network result: slots 0-3 %d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
    return {};
  std::vector<int> scores;
  for (int s : v) scores.push_back(std::max(s, 0));
  return scores;
}

// Every copy ended its round with the same score in each player's slot.
void ExpectTheSameScoresOnEveryCopy(const std::vector<Copy*>& all, const char* const* names) {
  const std::vector<int> first = NetResultScores(*all[0]);
  ASSERT_EQ(first.size(), 4u) << names[0] << " built no network result";
  std::printf("four copies: the round ended with the scores %d %d %d %d\n", first[0], first[1], first[2], first[3]);
  for (std::size_t i = 1; i < all.size(); ++i)
    EXPECT_EQ(NetResultScores(*all[i]), first) << names[i] << " ended with other scores than " << names[0];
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
    // One run at a time holds the game's port.
    ASSERT_TRUE(WaitFor(300, GamePortFree, 2000)) << "the game port stays taken";
    ASSERT_TRUE(host_.Prepare(dir_ / "host")) << "no X server for the host";
    for (int i = 0; i < kClients; ++i)
      ASSERT_TRUE(clients_[i].Prepare(dir_ / ("client" + std::to_string(i)))) << "no X server for client " << i;
  }
  void TearDown() override {
    if (!HasFailure() && !IsSkipped()) fs::remove_all(dir_);
  }

  // Every copy, the host first.
  std::vector<Copy*> All() {
    std::vector<Copy*> all{&host_};
    for (Copy& c : clients_) all.push_back(&c);
    return all;
  }

  // From the main menu: NEW GAME, NETWORK GAME, the name, and the search dialog.
  bool ToSearch(Copy& c, const std::string& name) {
    for (int tries = 0; tries < 4; ++tries) {
      c.Hold("Return");
      Sleep(2500);
      c.Hold("Down");
      c.Hold("Down");
      c.Hold("Return");
      if (WaitFor(15, [&] { return DialogShown(c, kSlotNameEntry); })) {
        Sleep(1500);
        c.Type(name);
        c.Hold("Return");
        return WaitFor(20, [&] { return DialogShown(c, kSlotSearchHost); });
      }
      c.Save("try_" + std::to_string(tries) + ".png");
      // Somewhere else in the menu: back to its top.
      for (int i = 0; i < 3; ++i) c.Hold("Escape");
      Sleep(3000);
    }
    return false;
  }

  // Host: Create, the game's name, the lobby.
  bool HostToLobby() {
    ClickControl(host_, kSlotSearchHost, kIdCreate);
    if (!WaitFor(20, [&] { return DialogShown(host_, kSlotSession); })) return Fail(host_, "no session dialog");
    // The field takes the keys a frame or two after the dialog shows, and a loaded
    // machine can miss the first ones: type again while the dialog stays.
    bool inLobby = false;
    for (int tries = 0; tries < 3 && !inLobby; ++tries) {
      Sleep(1500);
      for (int i = 0; i < 16; ++i) host_.Hold("BackSpace");
      host_.Type("gallery");
      host_.Hold("Return");
      inLobby = WaitFor(20, [&] { return DialogShown(host_, kSlotLocalChat); });
      if (!inLobby && !DialogShown(host_, kSlotSession)) break;
    }
    return inLobby || Fail(host_, "no host lobby");
  }

  // Client: the address, Search, the row, Join, the lobby.
  bool ClientToLobby(Copy& client) {
    ClickControl(client, kSlotSearchHost, kIdSearchAddress);
    Sleep(500);
    // The field may hold the address of the last game.
    for (int i = 0; i < 16; ++i) client.Hold("BackSpace");
    client.Type("127.0.0.1");
    Sleep(300);
    ClickControl(client, kSlotSearchHost, kIdSearchToggle);
    // The found game's row, the first of the list.
    const Place list = PlaceOf(kSlotSearchHost);
    const auto [lx, ly] = ControlAt(kSlotSearchHost, kIdHostList);
    const int rowY = list.top + netui::DialogUnitsY(*list.t, 27) + 30;
    (void)ly;
    const bool found = WaitFor(20, [&] {
      const Picture p = client.Shot();
      return !p.Empty() && TitleColour(p.At(lx, rowY)) == false && p.At(lx, rowY)[2] > 90;
    });
    if (!found) return Fail(client, "the search found no game");
    client.Click(lx, rowY);
    ClickControl(client, kSlotSearchHost, kIdJoin);
    if (!WaitFor(20, [&] { return DialogShown(client, kSlotLocalChat); })) return Fail(client, "no client lobby");
    return true;
  }

  // The host's game with every client in its lobby, joined in their order.
  bool ToLobbies() {
    if (!HostToLobby()) return false;
    for (Copy& c : clients_)
      if (!ClientToLobby(c)) return false;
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

  // Start on the host: every copy loads the level and every round runs.
  bool StartRound(int round) {
    std::vector<int> loads;
    for (Copy* c : All()) loads.push_back(c->Opened("level05.pak"));
    ClickControl(host_, kSlotLocalChat, kIdStartGame);
    auto allLoaded = [&] {
      const std::vector<Copy*> all = All();
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->Opened("level05.pak") <= loads[i]) return false;
      return true;
    };
    if (!WaitFor(60, allLoaded)) return Fail(host_, "the level did not load on every copy");
    for (Copy* c : All())
      if (!WaitFor(
              60, [&] { return ClockRuns(*c); }, 0)) {
        c->Save("round" + std::to_string(round) + ".png");
        return Fail(*c, "a round did not start");
      }
    return true;
  }

  bool Fail(Copy& c, const std::string& what) {
    c.Save("failed.png");
    ADD_FAILURE() << what << "\n" << c.Output();
    return false;
  }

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
  const char* names[] = {"ann", "margoletta", "bo", "cy"};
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
  ASSERT_TRUE(StartRound(1));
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

  // Shots on each copy change the other copies' rows of it.
  for (std::size_t shooter = 0; shooter < all.size(); ++shooter) {
    std::vector<Picture> before;
    for (Copy* c : all) before.push_back(c->Shot());
    for (int i = 0; i < 20; ++i) {
      all[shooter]->Click(60 + (i * 37 + int(shooter) * 91) % 520, 120 + (i * 53) % 260);
      if (i % 5 == 4) all[shooter]->Reload();
    }
    for (std::size_t other = 0; other < all.size(); ++other) {
      if (other == shooter) continue;
      EXPECT_TRUE(WaitFor(10, [&] { return DifferingShare(before[other], all[other]->Shot(), kRowsBand) > 0.001; }))
          << names[shooter] << "'s shots changed nothing on " << names[other];
    }
  }

  // The round runs out (two minutes); every copy comes back to the search over the menu.
  EXPECT_TRUE(WaitFor(240, [&] {
    for (Copy* c : All())
      if (!DialogShown(*c, kSlotSearchHost)) return false;
    return true;
  })) << "not every copy back at the set-up after the round";
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i]->Save("after_round.png");
    ASSERT_TRUE(all[i]->Running()) << names[i] << "\n" << all[i]->Output();
  }
  ExpectTheSameScoresOnEveryCopy(all, names);

  // A second game from there; the last joiner is killed in its round.
  ASSERT_TRUE(ToLobbies());
  ASSERT_TRUE(StartRound(2));
  auto rowsShown = [](Copy& c) {
    int n = 0;
    for (int row = 1; row <= kClients; ++row) n += RowInk(c, row) >= 5;
    return n;
  };
  Copy& gone = clients_[kClients - 1];
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == &gone) continue;
    EXPECT_EQ(rowsShown(*all[i]), kClients) << names[i] << " before the loss";
  }
  gone.Kill();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == &gone) continue;
    Copy& c = *all[i];
    // The row says the player went out, greyed, then goes: two rows are left in colour.
    EXPECT_TRUE(WaitFor(40, [&] { return rowsShown(c) == kClients - 1; }))
        << names[i] << " shows " << rowsShown(c) << " rows after the loss";
    EXPECT_TRUE(ClockRuns(c)) << names[i] << "'s round stopped with the departed player";
    c.Save("one_gone.png");
    EXPECT_TRUE(c.Running()) << names[i] << "\n" << c.Output();
  }
}

}  // namespace

#endif
