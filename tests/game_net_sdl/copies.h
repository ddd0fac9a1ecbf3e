// The copies of the game that the network runs start side by side, each with its
// own settings and runtime folders and its own X server, and the steps that
// drive them from outside through the menu and the network dialogs.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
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

#include "game_sdl/screen_picture.h"
#include "game_sdl/x_screen.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_templates.h"

namespace game_copies {

using namespace whole_game;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each process started here leads a process group of its own, so that whatever
// it starts in turn goes with it.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
                   const fs::path& out, int keepFd = -1) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid > 0) setpgid(pid, pid);
  if (pid != 0) return pid;
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(125);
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

// Ends what is left of a process's group once the process itself is gone.
inline void EndGroup(pid_t pid) {
  if (pid > 1) kill(-pid, SIGKILL);
}

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EndGroup(pid);
}

// A copy ends as a player's would, on a termination request, so that what the game
// writes at its end (its settings, a coverage build's counts) is written; one still
// running after five seconds is killed. True when it ended by itself.
inline bool End(pid_t pid) {
  if (pid <= 0) return true;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) {
      EndGroup(pid);
      return true;
    }
    Sleep(100);
  }
  Stop(pid);
  return false;
}

// A child process of ours, killed by its id when it goes.
struct Child {
  pid_t pid = -1;
  ~Child() { Stop(pid); }
};

// One copy: its folder, its X server, its window and what it opened.
class Copy {
 public:
  ~Copy() {
    // Before its X server goes.
    End(game_.pid);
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

  // In a network namespace of the test's where one is named.
  void Start(const std::string& netns = "") {
    std::vector<std::string> argv{TRX_GAME_EXE};
    if (!netns.empty()) argv.insert(argv.begin(), {"ip", "netns", "exec", netns});
    game_.pid =
        Spawn(argv,
              {"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
               "DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
              dir_, dir_ / "out.txt");
  }
  bool Running() {
    if (game_.pid <= 0) return false;
    int status = 0;
    if (waitpid(game_.pid, &status, WNOHANG) == game_.pid) {
      EndGroup(game_.pid);
      game_.pid = -1;
      return false;
    }
    return true;
  }
  void Kill() {
    Stop(game_.pid);
    game_.pid = -1;
  }
  // Ends the game on a termination request (see End); false when it had to be killed.
  // Before its folder goes: the game writes its settings there as it ends.
  bool Quit() {
    const bool ended = End(game_.pid);
    game_.pid = -1;
    return ended;
  }
  pid_t Pid() const { return game_.pid; }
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
  // The pointer to a point of the view, and a shot or a reload there, at once.
  void Point(int x, int y) { screen_.MovePointer(wx_ + x, wy_ + y); }
  void Fire(int button = 1) { screen_.Click(button); }
  // The first picture that differs from prev (the game drew a frame), or the last one taken.
  Picture NextFrame(const Picture& prev) {
    Picture p;
    for (int i = 0; i < 60; ++i) {
      p = Shot();
      if (p.Empty() || p.rgb != prev.rgb) break;
      Sleep(4);
    }
    return p;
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

// Aimed shots on a copy in play: a look at what flies and a shot where the
// target nearest the pointer will be when the shot lands.
class Gunner {
 public:
  explicit Gunner(Copy& copy) : copy_(copy) {}
  // False when nothing was seen moving.
  bool AimAndShoot();
  // Two shots at a point of the view: a target that stands still.
  void ShootAt(int x, int y);
  // Aimed shots for the seconds given, or until the own score grows; true when
  // it grew since the gunner's first shot.
  bool ShootFor(int seconds, bool untilScored = false);
  int Shots() const { return shots_; }

 private:
  // The own score's white before the first shot: a score of more digits has more.
  void TakeStart();
  bool Scored();
  Copy& copy_;
  int aimX_ = 320, aimY_ = 240, clip_ = 0, shots_ = 0;
  long startWhite_ = -1;
};

// Where a dialog of the set-up stands in the 640 x 480 view: centred, in pixels.
struct Place {
  const DialogTemplate* t;
  int left, top, w, h;
};
Place PlaceOf(std::int32_t slot);
// The middle of one of a dialog's controls.
std::pair<int, int> ControlAt(std::int32_t slot, std::int32_t id);
void ClickControl(Copy& copy, std::int32_t slot, std::int32_t id);
// The title bar's violet.
bool TitleColour(const std::uint8_t* c);
bool DarkColour(const std::uint8_t* c);
// A dialog is open when the row above its client area is its title bar.
bool DialogShown(Copy& copy, std::int32_t slot);
bool WaitFor(int seconds, const std::function<bool()>& done, int pollMs = 500);
// The round clock's box changes within a few seconds: the round runs.
bool ClockRuns(Copy& copy);
// Pixels in the colour of another player's row (1 to 3 under the own score).
long RowInk(Copy& copy, int row = 1);
// A failure with the copy's screen saved and its output.
bool Fail(Copy& c, const std::string& what);

// The one run on this machine, of any build tree, that plays on the game's port
// of 127.0.0.1: held from construction, up to the seconds given, to destruction.
class GamePortLock {
 public:
  explicit GamePortLock(int seconds);
  ~GamePortLock();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
// The game's port on 127.0.0.1 is free: no other program holds it.
bool GamePortFree();

// A copy's settings store before its first start, with rounds of the minutes given.
bool StoreRoundMinutes(const fs::path& copyDir, int minutes);

// From the main menu: NEW GAME, NETWORK GAME, the name, and the search dialog.
bool ToSearch(Copy& c, const std::string& name);
// Host: Create, the game's name, the lobby. With the player's name, it hosts
// again when another program held the game's port.
bool HostToLobby(Copy& host, const std::string& name = "");
// Client: the host's address, Search, the row, Join, the lobby.
bool ClientToLobby(Copy& client, const std::string& address);
// Start on the host (the first of all): every copy loads the level and every round runs.
bool StartRound(const std::vector<Copy*>& all, int round);

}  // namespace game_copies
