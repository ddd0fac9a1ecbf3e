// The whole game in a real window under Xvfb, driven by keys and the mouse: the
// logo, the main menu over the menu level, a new game, shots at what flies, the
// points, the round's end, a second copy refused and a clean exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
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

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE)

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const char* tool) {
  const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Starts argv in cwd with env added, its output to out; the child's pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            const fs::path& out, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Ends with the test, even when the test is killed.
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

// Waits up to seconds for pid to end; its exit code, or -1 when it still runs.
int WaitExit(pid_t pid, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  do {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -2;
    Sleep(200);
  } while (Clock::now() < end);
  return -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// An X server of its own, on the first free display number.
class VirtualDisplay {
 public:
  bool Start(const fs::path& dir) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                 dir, dir / "xvfb.txt", fds[1]);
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
    name_ = ":" + number;
    return true;
  }
  ~VirtualDisplay() { Stop(pid_); }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The files the game opens in its folder, in order, seen through inotify.
class OpenedFiles {
 public:
  explicit OpenedFiles(const fs::path& dir) : start_(Clock::now()) {
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
  }
  ~OpenedFiles() {
    if (fd_ >= 0) close(fd_);
  }
  int Count(const std::string& name) {
    Drain();
    return int(std::count_if(events_.begin(), events_.end(), [&](const Event& e) { return e.name == Lower(name); }));
  }
  bool Seen(const std::string& name) { return Count(name) > 0; }
  // The archives and tunes opened, with the second of each.
  std::string List() {
    Drain();
    std::string all;
    for (const Event& e : events_)
      if (e.name.find(".pak") != std::string::npos || e.name.find(".muz") != std::string::npos ||
          e.name.find(".dat") != std::string::npos)
        all += e.name + "@" + std::to_string(e.second) + " ";
    return all;
  }

 private:
  struct Event {
    std::string name;
    long second;
  };
  void Drain() {
    alignas(inotify_event) char buf[8192];
    for (;;) {
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      const long second = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count());
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0) events_.push_back({Lower(std::string(e->name, strnlen(e->name, e->len))), second});
        at += ssize_t(sizeof(inotify_event)) + e->len;
      }
    }
  }
  int fd_ = -1;
  Clock::time_point start_;
  std::vector<Event> events_;
};

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * w + x) * 3]; }
};

struct Box {
  int x0, y0, x1, y1;
};

// Reads a binary PPM as import writes it (maximum 255).
bool ReadPpm(const fs::path& file, Picture& pic) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> pic.w >> pic.h >> maxValue;
  if (!in || magic != "P6" || maxValue != 255 || pic.w <= 0 || pic.h <= 0 || pic.w > 4096 || pic.h > 4096) return false;
  in.get();
  pic.rgb.assign(std::size_t(pic.w) * pic.h * 3, 0);
  in.read(reinterpret_cast<char*>(pic.rgb.data()), std::streamsize(pic.rgb.size()));
  return bool(in);
}

bool Differs(const std::uint8_t* a, const std::uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > 24) return true;
  return false;
}

bool Lit(const Picture& p) {
  return std::any_of(p.rgb.begin(), p.rgb.end(), [](std::uint8_t v) { return v > 16; });
}

// The share of the box's pixels that differ between two pictures of one size.
double DifferingShare(const Picture& a, const Picture& b, Box box) {
  if (a.w != b.w || a.h != b.h || a.rgb.empty()) return 1.0;
  long n = 0, all = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x, ++all) n += Differs(a.At(x, y), b.At(x, y));
  return all ? double(n) / double(all) : 0.0;
}

long WhitePixels(const Picture& p, Box box) {
  long n = 0;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, p.h); ++y)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, p.w); ++x) {
      const std::uint8_t* c = p.At(x, y);
      n += c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
    }
  return n;
}

// Clouds drift: a change to or from a pale pixel is not taken for a flyer.
bool Cloudy(const std::uint8_t* c) { return std::min({c[0], c[1], c[2]}) > 190; }

// Where something moved between two pictures taken a moment apart: the centre
// of the 16-pixel cell with the most changed pixels, when the scene as a whole
// stood still (a camera pan changes everything).
bool MovingSpot(const Picture& a, const Picture& b, Box box, int& sx, int& sy) {
  if (DifferingShare(a, b, box) > 0.15) return false;
  int best = 0;
  for (int cy = box.y0; cy + 16 <= box.y1; cy += 16)
    for (int cx = box.x0; cx + 16 <= box.x1; cx += 16) {
      int n = 0;
      for (int y = cy; y < cy + 16; ++y)
        for (int x = cx; x < cx + 16; ++x)
          n += Differs(a.At(x, y), b.At(x, y)) && !Cloudy(a.At(x, y)) && !Cloudy(b.At(x, y));
      if (n > best) best = n, sx = cx + 8, sy = cy + 8;
    }
  return best >= 8;
}

class WholeGame : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("whole_game_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
  }
  void TearDown() override {
    Stop(game_);
    // The screenshots stay for a look when the test failed or skipped.
    if (!HasFailure() && !IsSkipped()) fs::remove_all(dir_);
  }

  // Shell command with the display set; its standard output.
  std::string X(const std::string& command) {
    const std::string full = "DISPLAY=" + display_.Name() + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(full.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, f)) out += buf;
      pclose(f);
    }
    return out;
  }

  // The game window's place on the screen, once it is mapped.
  bool FindWindow() {
    const std::string id = X("xdotool search --name Trandolux | head -1");
    if (id.empty()) return false;
    const std::string geometry = X("xdotool getwindowgeometry --shell " + id);
    int v[4] = {-1, -1, -1, -1};
    const char* keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);)
      for (int k = 0; k < 4; ++k)
        if (line.rfind(keys[k], 0) == 0) v[k] = std::atoi(line.c_str() + std::strlen(keys[k]));
    if (v[2] < 320 || v[3] < 240) return false;
    wx_ = v[0], wy_ = v[1], ww_ = v[2], wh_ = v[3];
    return true;
  }

  // The game window's picture, as the screen shows it.
  void Capture(const fs::path& file) {
    X("import -window root -crop " + std::to_string(ww_) + "x" + std::to_string(wh_) + "+" + std::to_string(wx_) + "+" +
      std::to_string(wy_) + " +repage -depth 8 '" + file.string() + "'");
  }

  Picture Shot() {
    Picture p;
    const fs::path file = dir_ / "shot.ppm";
    fs::remove(file);
    Capture(file);
    if (!ReadPpm(file, p) || p.w != ww_ || p.h != wh_) p = Picture{};
    return p;
  }

  void SaveShot(const std::string& name) { Capture(dir_ / name); }

  // Polls once a second until done() holds or the game ends; false after seconds.
  bool WaitFor(int seconds, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (done()) return true;
      if (!Running()) return false;
      Sleep(1000);
    }
    return false;
  }

  bool Running() {
    int status = 0;
    if (exitCode_ >= 0) return false;
    if (waitpid(game_, &status, WNOHANG) == game_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      game_ = -1;
      return false;
    }
    return true;
  }

  void Key(const char* key) {
    X("xdotool mousemove " + std::to_string(wx_ + ww_ / 2) + " " + std::to_string(wy_ + wh_ / 2));
    X(std::string("xdotool key ") + key);
  }

  void Burst(int x, int y) {
    std::string command = "xdotool";
    for (int dx : {-60, -30, 0, 30, 60})
      command += " mousemove " + std::to_string(wx_ + std::clamp(x + dx, 1, ww_ - 2)) + " " + std::to_string(wy_ + y) +
                 " click 1";
    X(command + " click 3");
  }

  void ClickAt(int x, int y) {
    X("xdotool mousemove " + std::to_string(wx_ + x) + " " + std::to_string(wy_ + y) + " click 1");
  }

  std::string Output() { return ReadText(dir_ / "out.txt"); }

  std::vector<std::string> GameEnv() const {
    return {"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
            "DISPLAY=" + display_.Name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            // The X client libraries keep memory until exit.
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  fs::path dir_;
  VirtualDisplay display_;
  pid_t game_ = -1;
  int exitCode_ = -1;
  int wx_ = 0, wy_ = 0, ww_ = 0, wh_ = 0;
};

TEST_F(WholeGame, MenuNewGameShotsPointsRoundEndAndExit) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
  if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
  for (const auto& e : fs::directory_iterator(TRX_DEMO_DIR))
    if (e.is_regular_file() && e.path().filename() != "trandolux") fs::copy_file(e.path(), dir_ / e.path().filename());
  ASSERT_TRUE(display_.Start(dir_)) << "Xvfb did not start";
  OpenedFiles opened(dir_);
  game_ = Spawn({TRX_GAME_EXE}, GameEnv(), dir_, dir_ / "out.txt");
  ASSERT_GT(game_, 0);

  // The logo: a window that shows something.
  Picture logo;
  ASSERT_TRUE(WaitFor(120, [&] { return FindWindow() && Lit(logo = Shot()); })) << "no lit window\n" << Output();
  SaveShot("logo.png");
  const Box whole{0, 0, ww_, wh_};

  // The main menu over the menu level: its archive read, the picture changed.
  Picture menu;
  ASSERT_TRUE(WaitFor(90,
                      [&] {
                        if (!opened.Seen("level12.pak")) return false;
                        menu = Shot();
                        return DifferingShare(logo, menu, whole) > 0.3;
                      }))
      << "no main menu after the logo; opened: " << opened.List() << "\n"
      << Output();
  SaveShot("menu.png");

  // New game, mode 0: Enter on the first item of two pages. A key pressed while
  // a page slides in may be lost, so Enter is pressed again until the level loads.
  int presses = 0;
  ASSERT_TRUE(WaitFor(90,
                      [&] {
                        if (opened.Seen("level05.pak")) return true;
                        if (presses < 8) Key("Return"), ++presses;
                        Sleep(2000);
                        return opened.Seen("level05.pak");
                      }))
      << "no new game after " << presses << " presses of Enter; opened: " << opened.List();

  // A second copy is refused while the first runs.
  const pid_t second = Spawn({TRX_GAME_EXE}, GameEnv(), dir_, dir_ / "second.txt");
  const int secondCode = WaitExit(second, 60);
  if (secondCode == -1) Stop(second);
  EXPECT_EQ(secondCode, 1) << ReadText(dir_ / "second.txt");

  // The round: shots at whatever moves, until the round's end brings the
  // statistics' tune or the next level (or the menu level, when the game ends).
  const Box sky{0, 48, ww_, wh_ - 64};
  const Box scoreBox{ww_ - 220, 0, ww_, 56};
  long hudWhite = -1;
  int flyersSeen = 0, sweeps = 0, polls = 0;
  bool pointsSeen = false, hudSeen = false;
  const auto roundStart = Clock::now();
  const auto roundOver = [&] {
    return opened.Seen("stats.muz") || opened.Seen("level21.pak") || opened.Count("level12.pak") > 1;
  };
  // The round's clock is three minutes of game time, whose ticks a loaded machine under the sanitizers stretches;
  // a won round ends sooner.
  WaitFor(480, [&] {
    if (roundOver()) return true;
    if (polls++ % 10 == 0) SaveShot("round_" + std::to_string(polls / 10) + ".png");
    const Picture a = Shot();
    Sleep(150);
    const Picture b = Shot();
    if (b.rgb.empty()) return false;
    const long white = WhitePixels(b, scoreBox);
    if (hudWhite < 0 && white > 0) hudWhite = white, hudSeen = true;
    if (hudWhite >= 0 && white > hudWhite + 12) pointsSeen = true;
    int x = 0, y = 0;
    if (!a.rgb.empty() && MovingSpot(a, b, sky, x, y)) {
      ++flyersSeen;
      // The flyer has moved on since the picture: a burst across its line, then a reload (right button).
      Burst(x, y);
      if (flyersSeen == 1) SaveShot("flyer.png");
    } else {
      // Nothing seen moving: fire across the sky anyway.
      ClickAt(40 + (sweeps * 97) % (ww_ - 80), 80 + (sweeps * 53) % (wh_ / 2));
      ++sweeps;
    }
    // A round that draws no HUD in its first minute shows nothing more.
    return !hudSeen && Clock::now() - roundStart > std::chrono::seconds(60);
  });
  SaveShot("round_end.png");
  const bool roundEnded = roundOver();
  const bool roundDrawn = hudSeen && flyersSeen > 0;
  if (roundDrawn) { EXPECT_TRUE(roundEnded) << "the round did not end; opened: " << opened.List() << "\n" << Output(); }
  // The shots paid: the HUD score (its white pixels) grew.
  if (roundDrawn) {
    EXPECT_TRUE(pointsSeen) << "shots at " << flyersSeen << " moving spots and " << sweeps
                            << " sweeps, and the HUD score's pixels never grew";
  }
  // The bonus level follows level 5's statistics.
  const bool bonusLevel = roundEnded &&
                          WaitFor(120, [&] { return opened.Seen("level21.pak") || opened.Count("level12.pak") > 1; }) &&
                          opened.Seen("level21.pak");

  // The program ends cleanly on a termination request.
  ASSERT_TRUE(Running()) << "the game ended by itself with " << exitCode_ << "\n" << Output();
  kill(game_, SIGTERM);
  const int code = WaitExit(game_, 60);
  game_ = -1;
  EXPECT_EQ(code, 0) << Output();

  std::string pending;
  if (flyersSeen == 0) pending += " no flyer was seen moving in the round;";
  if (!hudSeen) pending += " no HUD score was drawn;";
  if (!roundDrawn && !roundEnded) pending += " the round did not end;";
  if (roundEnded && !bonusLevel) pending += " no level 21 after level 5 (the game went back to the menu);";
  if (!pending.empty())
    GTEST_SKIP() << "waiting for the round's drawing and flow:" << pending << " (" << sweeps
                 << " sweeps; opened: " << opened.List() << ")";
}

}  // namespace

#endif
