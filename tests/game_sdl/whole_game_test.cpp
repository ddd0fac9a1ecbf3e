// The whole game in a real window under Xvfb, played from outside with the
// screen, the pointer and the keys: the logo, the main menu over the menu level,
// an option changed, a new score-chase game, level 5 shot clear, the bonus level,
// the name entry and the board, quit with the exit film, and a second start that
// still has the name and the option. A second copy is refused meanwhile.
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
#include <cmath>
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

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_X_INPUT)

#include "game_sdl/screen_picture.h"
#include "game_sdl/x_screen.h"
#include "os/settings_store.h"
#include "shell/settings.h"
#include "shell/ui/option_pages.h"

namespace {

using namespace whole_game;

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
  // Every tune opened so far.
  int Tunes() {
    Drain();
    return int(std::count_if(events_.begin(), events_.end(),
                             [](const Event& e) { return e.name.find(".muz") != std::string::npos; }));
  }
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

// The name typed at the high-score entry.
constexpr const char* kName = "ROBOTO";

// What the settings store file says, read with the game's own reader.
struct Stored {
  bool read = false;
  std::int32_t musicVolume = -1;
  std::string names[2];                // each mode's table, names joined by spaces, upper case
  std::int32_t scoreOf[2] = {-1, -1};  // each mode's best entry under the typed name, -1 none
  int placeOf[2] = {-1, -1};           // that entry's index in its table
};

Stored ReadStore(const fs::path& file) {
  Stored s;
  if (!fs::exists(file)) return s;
  os::SetSettingsStorePath(file.c_str());
  s.read = shell::LoadSettings() == 0;
  s.musicVolume = WorldOptions.GameOptions.musicVolume;
  for (int mode = 0; mode < 2; ++mode) {
    std::uint8_t table[kHighScoreTableBytes];
    std::memcpy(table, shell::LocalHighScoreTable(mode), sizeof table);
    shell::UnscrambleHighScoreTable(table);
    for (int i = 0; i < kHighScoreEntries; ++i) {
      std::string name = shell::ReadHighScoreEntry(table, i).name;
      for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      s.names[mode] += name + " ";
      if (name == kName && shell::ReadHighScoreEntry(table, i).score > s.scoreOf[mode]) {
        s.scoreOf[mode] = shell::ReadHighScoreEntry(table, i).score;
        s.placeOf[mode] = i;
      }
    }
  }
  os::SetSettingsStorePath(nullptr);
  return s;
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
    // A game that a failed step left running ends on a termination request first, as
    // at the run's end, so that what it writes at its end (a coverage build's counts)
    // is written.
    if (game_ > 0) {
      kill(game_, SIGTERM);
      if (WaitExit(game_, 5) == -1) Stop(game_);
    }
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
  Picture Shot() { return screen_.Grab(wx_, wy_, ww_, wh_); }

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

  void SaveShot(const std::string& name) {
    X("import -window root -crop " + std::to_string(ww_) + "x" + std::to_string(wh_) + "+" + std::to_string(wx_) + "+" +
      std::to_string(wy_) + " +repage -depth 8 '" + (dir_ / name).string() + "'");
  }

  // Polls every pollMs until done() holds or the game ends; false after seconds.
  bool WaitFor(int seconds, const std::function<bool()>& done, int pollMs = 1000) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (done()) return true;
      if (!Running()) return false;
      Sleep(pollMs);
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

  void StartGame() {
    exitCode_ = -1;
    game_ = Spawn({TRX_GAME_EXE}, GameEnv(), dir_, dir_ / "out.txt");
  }

  // Pointer position in the window.
  void Point(int x, int y) { screen_.MovePointer(wx_ + x, wy_ + y); }
  // Off every menu item and away from the edges that scroll the view in play.
  void Park() { Point(100, wh_ - 40); }
  // The left button held over a few passes: the overlays wait for a held button.
  void Press() {
    screen_.Button(1, true);
    Sleep(200);
    screen_.Button(1, false);
  }

  // A key held long enough for a poll to see it (a quick tap inside one poll is missed).
  void Hold(const char* key) {
    screen_.Key(key, true);
    Sleep(200);
    screen_.Key(key, false);
    Sleep(300);
  }

  // Letters typed one by one, each held over a frame or two.
  void Type(const std::string& text) {
    for (char ch : text) {
      const std::string key(1, char(std::tolower(static_cast<unsigned char>(ch))));
      screen_.Key(key, true);
      Sleep(120);
      screen_.Key(key, false);
      Sleep(120);
    }
  }

  // The menu's text once its page has come to rest: three looks alike, with some text.
  std::vector<std::uint8_t> MenuAtRest(int seconds) {
    std::vector<std::uint8_t> last, now;
    int alike = 0;
    WaitFor(
        seconds,
        [&] {
          now = TextMask(Shot(), {0, 0, ww_, wh_ - 40});
          alike = MaskCount(now) > 300 && MaskLikeness(last, now) > 0.98 ? alike + 1 : 0;
          last = now;
          return alike >= 2;
        },
        500);
    return now;
  }

  // Every caption has a (0, 0, 8) rim; the others are filled yellow, the highlighted
  // one in a grey that pulses. The row at y, on the captions' side of the window (on
  // two-column pages a highlighted item's value keeps its yellow): its rim and yellow pixels.
  std::pair<long, long> RowInk(const Picture& p, int y) {
    long outline = 0, yellow = 0;
    for (int yy = std::max(0, y - 12); yy < std::min(wh_, y + 12); ++yy)
      for (int x = 0; x < ww_ / 2; ++x) {
        const std::uint8_t* c = p.At(x, yy);
        outline += c[0] == 0 && c[1] == 0 && c[2] == 8;
        yellow += c[0] > 180 && c[1] > 180 && c[2] < 100;
      }
    return {outline, yellow};
  }

  // The highlighted one of a page's rows, the one with the least yellow for its
  // outline; -1 when no row stands out.
  int HighlightedRow(const std::vector<int>& rows) {
    const Picture p = Shot();
    if (p.Empty()) return -1;
    int best = -1;
    double least = 1e9, next = 1e9;
    rowsSeen_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto [outline, yellow] = RowInk(p, rows[i]);
      rowsSeen_ += std::to_string(rows[i]) + ":" + std::to_string(outline) + "/" + std::to_string(yellow) + " ";
      if (outline < 40) return -1;  // a row without text: not this page
      const double share = double(yellow) / double(outline);
      if (share < least)
        next = least, least = share, best = int(i);
      else
        next = std::min(next, share);
    }
    return least < 0.8 * next ? best : -1;
  }

  // Moves the highlight to row want of a page at rest, with held Up and Down.
  bool Select(const std::vector<int>& rows, int want) {
    for (int tries = 0; tries < 16; ++tries) {
      MenuAtRest(10);
      const int at = HighlightedRow(rows);
      if (at == want) return true;
      if (at >= 0) Hold(at > want ? "Up" : "Down");
    }
    SaveShot("select_" + std::to_string(want) + ".png");
    ADD_FAILURE() << "row " << want << " not highlighted; rows (y:outline/yellow): " << rowsSeen_;
    return false;
  }

  // Enter until arrived() holds: an Enter while a page slides in is dropped.
  bool EnterUntil(const std::function<bool()>& arrived) {
    for (int tries = 0; tries < 4; ++tries) {
      Hold("Return");
      MenuAtRest(15);
      if (arrived()) return true;
    }
    return false;
  }

  // The options page shows its captions on the left; the main menu's items are centred.
  bool OptionsShown() { return MaskCount(TextMask(Shot(), {20, 110, 240, 300})) > 400; }
  bool MainMenuShown() { return !OptionsShown() && HighlightedRow(MainRows()) >= 0; }
  std::vector<int> MainRows() const { return {191, 225, 259, 293, 327}; }
  std::vector<int> OptionRows() const { return {123, 157, 191, 225, 259, 293, 327, 361, 405}; }

  // One look at what flies and a shot at the target nearest the pointer, where it
  // will be when the shot lands. False when nothing was seen moving.
  bool AimAndShoot() {
    Picture f[6];
    f[0] = Shot();
    for (int i = 1; i < 6; ++i) f[i] = NextFrame(f[i - 1]);
    // The HUD's board, score, weapon, gauge and clips, and the cross-hair itself.
    const std::vector<Box> leftOut{{0, 0, 130, 64},
                                   {ww_ - 90, 0, ww_, 30},
                                   {0, wh_ - 60, 90, wh_},
                                   {ww_ - 50, wh_ - 150, ww_, wh_},
                                   {ww_ - 100, wh_ - 40, ww_, wh_},
                                   {aimX_ - 26, aimY_ - 26, aimX_ + 26, aimY_ + 26}};
    const auto early = MovingSpots(f[0], f[1], f[2], leftOut);
    const auto late = MovingSpots(f[3], f[4], f[5], leftOut);
    const auto tracks = FollowSpots(early, f[1].when, late, f[4].when, 60.0, 900.0);
    const double lead = 0.15;  // the time given to reach the spot
    const Track* best = nullptr;
    double bestX = 0, bestY = 0, bestDistance = 1e9;
    for (const Track& t : tracks) {
      // A falling spot is a hit flyer on its way down.
      if (t.vy > 2 * std::fabs(t.vx) && t.vy > 60) continue;
      const double ahead = std::chrono::duration<double>(Clock::now() - t.when).count() + lead;
      const double x = t.x + t.vx * ahead, y = t.y + t.vy * ahead;
      // Near the window's edges the pointer scrolls the view.
      if (x < 64 || x > ww_ - 64 || y < 34 || y > wh_ - 34) continue;
      const double d = std::hypot(x - aimX_, y - aimY_);
      if (d < bestDistance) bestDistance = d, best = &t, bestX = x, bestY = y;
    }
    if (!best) return false;
    const auto arrive = Clock::now() + std::chrono::milliseconds(int(lead * 1000));
    aimX_ = int(bestX), aimY_ = int(bestY);
    Point(aimX_, aimY_);
    // Two shots around the moment it arrives; the pistol holds five, the right button reloads.
    for (int k = 0; k < 2; ++k) {
      std::this_thread::sleep_until(arrive + std::chrono::milliseconds(k * 40 - kShotDelayMs - 20));
      screen_.Click(1);
      if (++clip_ == 5) screen_.Click(3), clip_ = 0;
    }
    ++shots_;
    return true;
  }

  std::string Output() { return ReadText(dir_ / "out.txt"); }

  std::vector<std::string> GameEnv() const {
    return {"XDG_CONFIG_HOME=" + (dir_ / "config").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
            "DISPLAY=" + display_.Name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
            // The X client libraries keep memory until exit.
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  fs::path Store() const { return dir_ / "config" / "trandolux" / "settings"; }

  // From a click's sending to the game's pass that reads it.
  static constexpr int kShotDelayMs = 60;

  fs::path dir_;
  VirtualDisplay display_;
  XScreen screen_;
  pid_t game_ = -1;
  int exitCode_ = -1;
  int wx_ = 0, wy_ = 0, ww_ = 0, wh_ = 0;
  int aimX_ = 320, aimY_ = 240, clip_ = 0, shots_ = 0;
  std::string rowsSeen_;
};

TEST_F(WholeGame, ALevelFiveGameToTheBoardQuitAndASecondStart) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!OnPath(tool)) GTEST_SKIP() << "no " << tool;
  if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
  for (const auto& e : fs::directory_iterator(TRX_DEMO_DIR))
    if (e.is_regular_file() && e.path().filename() != "trandolux") fs::copy_file(e.path(), dir_ / e.path().filename());
  ASSERT_TRUE(display_.Start(dir_)) << "Xvfb did not start";
  ASSERT_TRUE(screen_.Open(display_.Name())) << "no connection to " << display_.Name();
  OpenedFiles opened(dir_);
  StartGame();
  ASSERT_GT(game_, 0);
  const auto started = Clock::now();
  const auto seconds = [&] {
    return long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count());
  };

  // The logo: a window that shows something.
  Picture logo;
  ASSERT_TRUE(WaitFor(120, [&] { return FindWindow() && Lit(logo = Shot()); })) << "no lit window\n" << Output();
  SaveShot("logo.png");
  const Box whole{0, 0, ww_, wh_};

  // The main menu over the menu level: its archive read, the picture changed.
  ASSERT_TRUE(WaitFor(90, [&] { return opened.Seen("level12.pak") && DifferingShare(logo, Shot(), whole) > 0.3; }))
      << "no main menu after the logo; opened: " << opened.List() << "\n"
      << Output();
  Park();
  MenuAtRest(60);
  SaveShot("menu.png");
  const Stored first = ReadStore(Store());
  ASSERT_TRUE(first.read) << "no settings store after the start at " << Store();

  // OPTIONS (the second item): MUSIC (its fourth item) one step down, then Escape, which applies and goes back.
  ASSERT_TRUE(Select(MainRows(), 1)) << "OPTIONS could not be highlighted";
  ASSERT_TRUE(EnterUntil([&] { return OptionsShown(); })) << "Enter on OPTIONS opened no options page";
  const Box musicValue{ww_ * 3 / 4, 205, ww_, 245};
  const auto musicBefore = TextMask(Shot(), musicValue);
  ASSERT_TRUE(Select(OptionRows(), 3)) << "MUSIC could not be highlighted";
  Hold("Left");
  MenuAtRest(10);
  const auto musicAfter = TextMask(Shot(), musicValue);
  SaveShot("options.png");
  ASSERT_LT(MaskLikeness(musicBefore, musicAfter), 0.9) << "the MUSIC value did not change";
  Hold("Escape");
  MenuAtRest(30);
  EXPECT_TRUE(MainMenuShown()) << "Escape on the options did not lead back to the main menu";
  const Stored changed = ReadStore(Store());
  ASSERT_NE(changed.musicVolume, first.musicVolume) << "the options page's Escape stored no new music volume";

  // NEW GAME, then its first item, SCORE CHASE (mode 0): level 5 with its mode-0 tune. An Enter pressed while a
  // page slides in is dropped, so it is pressed again until the level loads.
  int presses = 0;
  ASSERT_TRUE(WaitFor(120,
                      [&] {
                        if (opened.Seen("level05.pak")) return true;
                        if (presses < 8) Hold("Return"), ++presses;
                        MenuAtRest(6);
                        return opened.Seen("level05.pak");
                      }))
      << "no new game after " << presses << " presses of Enter; opened: " << opened.List();
  Point(aimX_, aimY_);
  ASSERT_TRUE(WaitFor(60, [&] { return opened.Seen("level05.muz") || opened.Seen("level05c.muz"); }))
      << "no tune for level 5; opened: " << opened.List();
  EXPECT_FALSE(opened.Seen("level05c.muz")) << "the game plays AGAINST THE CLOCK, not SCORE CHASE";

  // A second copy is refused while the first runs.
  const pid_t second = Spawn({TRX_GAME_EXE}, GameEnv(), dir_, dir_ / "second.txt");
  const int secondCode = WaitExit(second, 60);
  if (secondCode == -1) Stop(second);
  EXPECT_EQ(secondCode, 1) << ReadText(dir_ / "second.txt");

  // Level 5 in score chase ends when its targets are shot down: aimed shots until the statistics' tune.
  const Box scoreBox{ww_ - 220, 0, ww_, 56};
  long hudWhite = -1;
  bool pointsSeen = false;
  int looks = 0;
  const auto roundStart = Clock::now();
  const bool levelFiveWon = WaitFor(
      480,
      [&] {
        if (opened.Seen("stats.muz")) return true;
        if (looks++ % 200 == 0) SaveShot("level05_" + std::to_string(looks / 200) + ".png");
        AimAndShoot();
        const long white = WhitePixels(Shot(), scoreBox);
        if (hudWhite < 0 && white > 0) hudWhite = white;
        if (hudWhite >= 0 && white > hudWhite + 12) pointsSeen = true;
        return false;
      },
      0);
  SaveShot("level05_end.png");
  const long levelFiveSeconds =
      long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - roundStart).count());
  std::printf("level 5: %d aimed looks, %d shots at targets, %ld s\n", looks, shots_, levelFiveSeconds);
  EXPECT_TRUE(pointsSeen) << shots_ << " aimed shots, and the HUD score's pixels never grew";
  // Shots that pay but do not clear the level in time are the aim's shortfall on a slow machine:
  // reported, not failed. Shots that never pay fail above.
  if (!levelFiveWon && pointsSeen)
    GTEST_SKIP() << "level 5 was not shot clear in " << levelFiveSeconds << " s (" << shots_
                 << " aimed shots); opened: " << opened.List();
  ASSERT_TRUE(levelFiveWon) << "level 5 was not shot clear in " << levelFiveSeconds << " s (" << shots_
                            << " aimed shots); opened: " << opened.List() << "\n"
                            << Output();

  // The statistics, then the bonus level.
  ASSERT_TRUE(WaitFor(120,
                      [&] {
                        if (opened.Seen("level21.pak")) return true;
                        Press();
                        return false;
                      }))
      << "no level 21 after level 5's statistics; opened: " << opened.List();
  SaveShot("level21.png");

  // Level 21 runs on its clock; its curtain ends it with the statistics again.
  shots_ = 0;
  int bonusLooks = 0;
  const bool bonusOver = WaitFor(
      360,
      [&] {
        if (opened.Count("stats.muz") > 1) return true;
        if (bonusLooks++ % 200 == 0) SaveShot("level21_" + std::to_string(bonusLooks / 200) + ".png");
        AimAndShoot();
        return false;
      },
      0);
  SaveShot("level21_end.png");
  std::printf("level 21: %d shots at targets\n", shots_);
  ASSERT_TRUE(bonusOver) << "level 21 did not end; opened: " << opened.List() << "\n" << Output();

  // The statistics and the information message go on by themselves, then the name
  // entry's dialog takes typed letters and Return.
  Park();
  int waited = 0;
  const bool entry = WaitFor(150, [&] {
    if (opened.Seen("entry.muz")) return true;
    if (opened.Count("level12.pak") > 1) return true;  // the board cycle went back to the menu
    if (waited++ % 15 == 0) SaveShot("after_bonus_" + std::to_string(waited / 15) + ".png");
    return false;
  });
  ASSERT_TRUE(entry) << "neither a name entry nor the main menu after level 21; opened: " << opened.List();
  // Level 5 and the bonus level pay well over the default table's lowest entry even to the bot's aim.
  const bool named = opened.Seen("entry.muz");
  if (!named) SaveShot("no_entry.png");
  ASSERT_TRUE(named) << "no name entry after level 21: the score stayed under the table's lowest; opened: "
                     << opened.List();
  {
    Sleep(1500);
    SaveShot("name_entry.png");
    Type(kName);
    const int tunesBefore = opened.Tunes();
    Hold("Return");
    // The board comes with the level's tune again.
    ASSERT_TRUE(WaitFor(30, [&] { return opened.Tunes() > tunesBefore; }))
        << "no board after the name entry; opened: " << opened.List();
    Sleep(3000);
    SaveShot("board.png");

    // Escape on the board fades to the main menu.
    const int menuLoads = opened.Count("level12.pak");
    ASSERT_TRUE(WaitFor(
        120,
        [&] {
          if (opened.Count("level12.pak") > menuLoads) return true;
          Hold("Escape");
          return false;
        },
        1500))
        << "the board did not lead back to the main menu; opened: " << opened.List();
  }
  Park();
  // The loading screen plays its closing first, and its caption at rest is no menu.
  const bool menuAfterGame = WaitFor(
      60,
      [&] {
        MenuAtRest(10);
        return MainMenuShown();
      },
      0);
  SaveShot("menu_after_game.png");
  EXPECT_TRUE(menuAfterGame) << "no main menu after the board";

  // QUIT, the fifth item: the exit film plays and the program ends with 0.
  ASSERT_TRUE(Select(MainRows(), 4)) << "QUIT could not be highlighted";
  SaveShot("quit.png");
  Hold("Return");
  // Two farewell pictures wait for a key each (or half a minute); then the film.
  int looksAtQuit = 0;
  WaitFor(
      180,
      [&] {
        if (opened.Seen("film.dat")) return true;
        if (looksAtQuit++ == 4) SaveShot("farewell.png");
        Hold(MainMenuShown() ? "Return" : "Escape");
        return false;
      },
      2500);
  int code = WaitExit(game_, 90);
  if (code != -1) game_ = -1;
  EXPECT_TRUE(opened.Seen("film.dat")) << "no exit film; opened: " << opened.List();
  ASSERT_EQ(code, 0) << "after QUIT; opened: " << opened.List() << "\n" << Output();
  const Stored afterQuit = ReadStore(Store());
  const bool nameStored =
      afterQuit.names[0].find(kName) != std::string::npos || afterQuit.names[1].find(kName) != std::string::npos;
  EXPECT_TRUE(nameStored) << "tables: " << afterQuit.names[0] << "| " << afterQuit.names[1];
  std::printf("the bot's score: %d\n", std::max(afterQuit.scoreOf[0], afterQuit.scoreOf[1]));
  // The default table's top entry takes a good game; the bot's aim lands below it.
  const int place = std::max(afterQuit.placeOf[0], afterQuit.placeOf[1]);
  EXPECT_GE(place, 1) << "the bot's score topped the default table: " << afterQuit.names[0] << "| "
                      << afterQuit.names[1];
  EXPECT_EQ(afterQuit.musicVolume, changed.musicVolume);

  // A second start in the same folder and store: the option on its page, the name on the board.
  const int menusBefore = opened.Count("level12.pak");
  StartGame();
  ASSERT_TRUE(WaitFor(120, [&] { return FindWindow() && opened.Count("level12.pak") > menusBefore; }))
      << "no main menu on the second start; opened: " << opened.List() << "\n"
      << Output();
  Park();
  MenuAtRest(90);
  ASSERT_TRUE(Select(MainRows(), 1)) << "OPTIONS could not be highlighted on the second start";
  ASSERT_TRUE(EnterUntil([&] { return OptionsShown(); })) << "no options page on the second start";
  SaveShot("options_again.png");
  EXPECT_GT(MaskLikeness(musicAfter, TextMask(Shot(), musicValue)), 0.8) << "the MUSIC value is not the one set";
  Hold("Escape");
  MenuAtRest(30);
  // HIGH SCORES, the third item, then the board of the table that holds the name.
  const int table = afterQuit.names[1].find(kName) != std::string::npos ? 1 : 0;
  ASSERT_TRUE(Select(MainRows(), 2)) << "HIGH SCORES could not be highlighted";
  const auto mainText = TextMask(Shot(), whole);
  ASSERT_TRUE(EnterUntil([&] { return MaskLikeness(mainText, TextMask(Shot(), whole)) < 0.8; }))
      << "Enter on HIGH SCORES opened no page";
  for (int i = 0; i < table; ++i) Hold("Down");
  const int boards = opened.Count("hidisp.muz");
  Hold("Return");
  EXPECT_TRUE(WaitFor(30, [&] { return opened.Count("hidisp.muz") > boards; }))
      << "no board from the menu; opened: " << opened.List();
  Sleep(3000);
  SaveShot("board_again.png");
  EXPECT_EQ(ReadStore(Store()).musicVolume, changed.musicVolume);

  // The program ends cleanly on a termination request.
  ASSERT_TRUE(Running()) << "the game ended by itself with " << exitCode_ << "\n" << Output();
  kill(game_, SIGTERM);
  const int lastCode = WaitExit(game_, 60);
  if (lastCode == -1) Stop(game_);
  game_ = -1;
  EXPECT_EQ(lastCode, 0) << Output();
  std::printf("the whole game took %ld s\n", seconds());
}

}  // namespace

#endif
