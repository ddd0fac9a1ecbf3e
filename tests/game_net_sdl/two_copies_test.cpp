// Two copies of the game side by side, each with its own settings and runtime
// folders and its own X server, played from outside over 127.0.0.1: one hosts
// and one joins through the network dialogs, both chat, the host starts, both
// rounds run and a shot on the client shows on the host, the round ends and
// both are back at the set-up over the menu, from which a second game starts;
// in it the client is killed and the host plays on with the player shown gone.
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

// Pixels in the colour of another player's row: red for the first row under the own score.
long RowInk(Copy& copy) {
  const Picture p = copy.Shot();
  if (p.Empty()) return 0;
  long n = 0;
  for (int y = 60; y < 110; ++y)
    for (int x = 400; x < 640; ++x) {
      const std::uint8_t* c = p.At(x, y);
      n += c[0] > 200 && c[1] < 60 && c[2] < 60;
    }
  return n;
}

// The leftmost column of red ink where row 1 shows its name, above its score; the
// view's width when there is none.
int NameLeftEdge(Copy& copy) {
  const Picture p = copy.Shot();
  int left = 640;
  if (p.Empty()) return left;
  for (int y = 64; y < 79; ++y)
    for (int x = 400; x < 640; ++x) {
      const std::uint8_t* c = p.At(x, y);
      if (c[0] > 200 && c[1] < 60 && c[2] < 60) left = std::min(left, x);
    }
  return left;
}

class WholeGameNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
    if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("two_copies_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    // One run at a time holds the game's port.
    ASSERT_TRUE(WaitFor(300, GamePortFree, 2000)) << "the game port stays taken";
    ASSERT_TRUE(host_.Prepare(dir_ / "host")) << "no X server for the host";
    ASSERT_TRUE(client_.Prepare(dir_ / "client")) << "no X server for the client";
  }
  void TearDown() override {
    if (!HasFailure() && !IsSkipped()) fs::remove_all(dir_);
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

  // Host: Create, the game's name, the lobby. Client: the address, Search, the row, Join, the lobby.
  bool ToLobbies() {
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
    if (!inLobby) return Fail(host_, "no host lobby");
    ClickControl(client_, kSlotSearchHost, kIdSearchAddress);
    Sleep(500);
    // The field may hold the address of the last game.
    for (int i = 0; i < 16; ++i) client_.Hold("BackSpace");
    client_.Type("127.0.0.1");
    Sleep(300);
    ClickControl(client_, kSlotSearchHost, kIdSearchToggle);
    // The found game's row, the first of the list.
    const Place list = PlaceOf(kSlotSearchHost);
    const auto [lx, ly] = ControlAt(kSlotSearchHost, kIdHostList);
    const int rowY = list.top + netui::DialogUnitsY(*list.t, 27) + 30;
    (void)ly;
    const bool found = WaitFor(20, [&] {
      const Picture p = client_.Shot();
      return !p.Empty() && TitleColour(p.At(lx, rowY)) == false && p.At(lx, rowY)[2] > 90;
    });
    if (!found) return Fail(client_, "the search found no game");
    client_.Click(lx, rowY);
    ClickControl(client_, kSlotSearchHost, kIdJoin);
    if (!WaitFor(20, [&] { return DialogShown(client_, kSlotLocalChat); })) return Fail(client_, "no client lobby");
    return true;
  }

  // A line each way in the lobby; the chat lists change on both.
  bool Chat() {
    const Place p = PlaceOf(kSlotLocalChat);
    const Box lines{p.left + netui::DialogUnitsX(*p.t, 7), p.top + netui::DialogUnitsY(*p.t, 14),
                    p.left + netui::DialogUnitsX(*p.t, 270), p.top + netui::DialogUnitsY(*p.t, 120)};
    Sleep(1500);
    const Picture hostBefore = host_.Shot();
    ClickControl(client_, kSlotLocalChat, kIdChatLine);
    Sleep(500);
    client_.Type("hi host");
    client_.Hold("Return");
    if (!WaitFor(10, [&] { return DifferingShare(hostBefore, host_.Shot(), lines) > 0.002; }))
      return Fail(host_, "the client's line did not reach the host");
    const Picture clientBefore = client_.Shot();
    ClickControl(host_, kSlotLocalChat, kIdChatLine);
    Sleep(500);
    host_.Type("welcome");
    host_.Hold("Return");
    if (!WaitFor(10, [&] { return DifferingShare(clientBefore, client_.Shot(), lines) > 0.002; }))
      return Fail(client_, "the host's line did not reach the client");
    return true;
  }

  // Start on the host: both load the level and both rounds run.
  bool StartRound(int round) {
    const int hostLoads = host_.Opened("level05.pak"), clientLoads = client_.Opened("level05.pak");
    ClickControl(host_, kSlotLocalChat, kIdStartGame);
    if (!WaitFor(
            60, [&] { return host_.Opened("level05.pak") > hostLoads && client_.Opened("level05.pak") > clientLoads; }))
      return Fail(host_, "the level did not load on both");
    if (!WaitFor(
            60, [&] { return ClockRuns(host_) && ClockRuns(client_); }, 0)) {
      client_.Save("round" + std::to_string(round) + "_client.png");
      return Fail(host_, "the rounds did not start on both");
    }
    return true;
  }

  bool Fail(Copy& c, const std::string& what) {
    c.Save("failed.png");
    ADD_FAILURE() << what << "\n" << c.Output();
    return false;
  }

  fs::path dir_;
  Copy host_, client_;
};

TEST_F(WholeGameNetwork, PlayARoundToItsEndThenLoseTheClientInASecond) {
  host_.Start();
  client_.Start();
  ASSERT_TRUE(WaitFor(120, [&] { return host_.FindWindow() && client_.FindWindow(); })) << host_.Output();
  ASSERT_TRUE(WaitFor(120, [&] { return host_.Opened("level12.pak") > 0 && client_.Opened("level12.pak") > 0; }));
  Sleep(8000);  // the menu slides in
  // One after the other, soon enough that neither starts its attract mode.
  const bool hostThere = ToSearch(host_, "ann");
  const bool clientThere = ToSearch(client_, "margoletta");
  if (!hostThere) host_.Save("no_search.png");
  if (!clientThere) client_.Save("no_search.png");
  ASSERT_TRUE(hostThere) << "the host found no search dialog";
  ASSERT_TRUE(clientThere) << "the client found no search dialog";
  ASSERT_TRUE(ToLobbies());
  ASSERT_TRUE(Chat());
  ASSERT_TRUE(StartRound(1));

  // Each shows the other's row by name: the host the client's long one, the client "Host".
  const int hostsNameOfClient = NameLeftEdge(host_), clientsNameOfHost = NameLeftEdge(client_);
  EXPECT_LT(hostsNameOfClient, 640) << "no row for the client on the host";
  EXPECT_LT(clientsNameOfHost, 640) << "no row for the host on the client";
  EXPECT_LT(hostsNameOfClient + 15, clientsNameOfHost) << "the rows do not carry the players' names";

  // Shots on the client: its score reaches the host's row of it.
  const Picture scoreBefore = host_.Shot();
  for (int i = 0; i < 40; ++i) {
    client_.Click(60 + (i * 37) % 520, 120 + (i * 53) % 260);
    if (i % 5 == 4) client_.Reload();
  }
  const Box hostRow{400, 40, 640, 110};
  EXPECT_TRUE(WaitFor(10, [&] { return DifferingShare(scoreBefore, host_.Shot(), hostRow) > 0.001; }))
      << "the client's shots changed nothing on the host";

  // The round runs out (two minutes); both copies come back to the search over the menu.
  EXPECT_TRUE(WaitFor(200, [&] {
    return DialogShown(host_, kSlotSearchHost) && DialogShown(client_, kSlotSearchHost);
  })) << "not both back at the set-up after the round";
  host_.Save("after_round.png");
  client_.Save("after_round_client.png");
  ASSERT_TRUE(host_.Running() && client_.Running());

  // A second game from there; the client is killed in its round.
  ASSERT_TRUE(ToLobbies());
  ASSERT_TRUE(StartRound(2));
  const long inkWhileThere = RowInk(host_);
  client_.Kill();
  EXPECT_GT(inkWhileThere, 0) << "no row for the client on the host";
  // The row says the player went out, then goes: nothing of it is left in red.
  EXPECT_TRUE(WaitFor(40, [&] { return RowInk(host_) < 5; }))
      << "the host still shows the departed player's row (" << RowInk(host_) << " of " << inkWhileThere
      << " red pixels)";
  EXPECT_TRUE(ClockRuns(host_)) << "the host's round stopped with the client";
  host_.Save("client_gone.png");
  EXPECT_TRUE(host_.Running()) << host_.Output();
}

}  // namespace

#endif
