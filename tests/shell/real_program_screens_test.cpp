// The real program under a virtual X display from start to close: the start logo,
// the main menu (with an F12 screenshot) and, after QUIT, the farewell slides and
// the exit film, each recognised on the screen by its colours, and then the
// program ends by itself. The libraries it maps at the menu and for the film.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/io_fixture.h"
#include "support/mapped_files.h"
#include "support/xvfb_screen.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_GAME_EXE) && defined(TRX_FILM_MAKER)

namespace {

namespace fs = std::filesystem;

bool HasTool(const char* tool) {
  const std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// What one look at the screen found, in pixels of three telling colours: the red of
// the title emblem (logo and slides), the yellow of the menu's texts and the green
// of the film's ground.
struct Look {
  int emblem = 0, menuText = 0, filmGround = 0;
  bool Logo() const { return emblem >= 5000; }
  bool Menu() const { return menuText >= 300 && emblem < 1000; }
  bool Film() const { return filmGround >= 15000 && emblem < 1000; }
};

bool Near(int v, int centre, int room) { return v >= centre - room && v <= centre + room; }

// A binary PPM as import writes it; false for anything else.
bool ReadLook(const fs::path& path, Look* look) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0 || w > 8192 || h > 8192)
    return false;
  in.get();
  std::vector<unsigned char> px(std::size_t(w) * h * 3);
  if (!in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()))) return false;
  *look = Look{};
  for (std::size_t i = 0; i < px.size(); i += 3) {
    const int r = px[i], g = px[i + 1], b = px[i + 2];
    if (Near(r, 205, 12) && Near(g, 60, 12) && Near(b, 41, 12)) ++look->emblem;
    if (r >= 240 && g >= 240 && b <= 20) ++look->menuText;
    if (Near(r, 28, 12) && Near(g, 61, 7) && Near(b, 26, 10)) ++look->filmGround;
  }
  return true;
}

// A child process of ours, ended by its id.
struct Child {
  pid_t pid = -1;
  int status = 0;
  bool Running() {
    if (pid <= 0) return false;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    return true;
  }
  void Stop() {
    if (!Running()) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && Running(); ++i) usleep(100 * 1000);
    if (Running()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }
  ~Child() { Stop(); }
};

class RealProgramScreens : public testio::IoTest {
 protected:
  void StartGame() {
    game_.pid = fork();
    if (game_.pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      setenv("DISPLAY", x_.name.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // The X client libraries keep memory until exit.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execl(TRX_GAME_EXE, TRX_GAME_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  int X(const std::string& args) const {
    return std::system(("DISPLAY=" + x_.name + " " + args + " >/dev/null 2>&1").c_str());
  }
  bool TakeLook(Look* look) {
    const fs::path shot = dir_ / "look.ppm";
    fs::remove(shot);
    return X("import -window root -depth 8 'ppm:" + shot.string() + "'") == 0 && ReadLook(shot, look);
  }

  test_support::OwnXDisplay x_;
  Child game_;
};

TEST_F(RealProgramScreens, LogoMenuSlidesAndFilmAreSeenAndTheProgramEndsByItself) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!HasTool(tool)) GTEST_SKIP() << "no " << tool;
  if (!fs::exists(fs::path(TRX_DEMO_DIR) / "global.pak")) GTEST_SKIP() << "no demo set";
  for (const auto& e : fs::directory_iterator(TRX_DEMO_DIR))
    if (e.is_regular_file() && e.path().filename() != "trandolux") fs::copy_file(e.path(), dir_ / e.path().filename());
  // A longer film than the demo's, so a look each second cannot miss it.
  fs::remove(dir_ / "FILM.DAT");
  ASSERT_EQ(std::system(("'" + std::string(TRX_FILM_MAKER) + "' '" + (dir_ / "FILM.DAT").string() + "' 8").c_str()), 0);
  fs::create_directories(dir_ / "config");
  fs::create_directories(dir_ / "run");
  fs::permissions(dir_ / "run", fs::perms::owner_all);
  ASSERT_TRUE(x_.Start()) << "the X server did not start";
  StartGame();

  enum Stage { kWaitLogo, kWaitMenu, kQuitting, kSlides, kFilm } stage = kWaitLogo;
  bool slideSeen = false;
  int lastQuit = 0;
  const char* quitKeys = "xdotool key --delay 150 Down Down Down Down Down Down Down Down Return";
  // A held key: a tap can come and go between two polls of the keyboard.
  const char* skipSlide = "xdotool keydown Escape sleep 0.4 keyup Escape";
  // Each stage has its own generous limit, so a stuck one ends the run early.
  const int limits[] = {120, 60, 60, 120, 90};
  int stageStart = 0, looks = 0;
  Look last;
  std::set<std::string> menuMaps, filmMaps;
  for (int second = 0; game_.Running() && second - stageStart < limits[stage]; ++second) {
    sleep(1);
    Look look;
    if (!TakeLook(&look)) continue;
    ++looks;
    last = look;
    const Stage before = stage;
    switch (stage) {
      case kWaitLogo:
        if (look.Logo()) stage = kWaitMenu;
        break;
      case kWaitMenu:
        if (!look.Menu()) break;
        menuMaps = testmaps::MappedFiles(game_.pid);
        stage = kQuitting;
        X("xdotool keydown F12 sleep 0.4 keyup F12");  // a screenshot of the menu
        X(quitKeys);                                   // QUIT is the last item: extra Downs stop there
        lastQuit = second;
        break;
      case kQuitting:
      case kSlides:
        if (look.Logo()) {
          // A slide at rest: Escape moves on (the film ignores a key it saw pressed before).
          slideSeen = true;
          stage = kSlides;
          X(skipSlide);
        } else if (look.Film()) {
          filmMaps = testmaps::MappedFiles(game_.pid);
          stage = kFilm;
        } else if (stage == kQuitting && look.Menu() && second - lastQuit > 8) {
          X(quitKeys);  // the menu was still moving and took no keys
          lastQuit = second;
        }
        break;
      case kFilm: break;
    }
    if (stage != before) stageStart = second;
  }
  const bool ended = !game_.Running();
  EXPECT_TRUE(ended) << "still running at stage " << stage;
  game_.Stop();
  std::ifstream out(dir_ / "out.txt");
  const std::string log((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  SCOPED_TRACE("looks " + std::to_string(looks) + ", the last: emblem " + std::to_string(last.emblem) + ", menu text " +
               std::to_string(last.menuText) + ", film ground " + std::to_string(last.filmGround) +
               "; the program said: " + log.substr(0, 2000));
  EXPECT_GE(stage, kWaitMenu) << "no logo seen";
  EXPECT_GE(stage, kQuitting) << "no main menu seen";
  EXPECT_TRUE(slideSeen) << "no farewell slide seen";
  EXPECT_EQ(stage, kFilm) << "no film seen";
  if (ended) {
    EXPECT_TRUE(WIFEXITED(game_.status));
    EXPECT_EQ(WEXITSTATUS(game_.status), 0);
  }
  // The film's decoder and FFmpeg's many libraries are mapped only for the film;
  // the menu maps few, the sanitizers' runtimes aside.
  EXPECT_FALSE(testmaps::Maps(menuMaps, "trandolux_film"));
  EXPECT_FALSE(testmaps::Maps(menuMaps, "libavcodec"));
  std::string menuLibraries;
  int count = 0;
  for (const std::string& library : testmaps::SharedLibraries(menuMaps)) {
    const std::string name = library.substr(library.rfind('/') + 1);
    if (name.rfind("libasan", 0) == 0 || name.rfind("libubsan", 0) == 0) continue;
    ++count;
    menuLibraries += " " + name;
  }
  EXPECT_GT(count, 0) << "no look at the menu's maps";
  EXPECT_LE(count, 60) << menuLibraries;
  // The working folder holds a copy of the whole game folder, the module too: the
  // game takes the one beside itself.
  const fs::path module = fs::path(TRX_DEMO_DIR) / "trandolux_film.so";
  ASSERT_TRUE(fs::exists(dir_ / "trandolux_film.so"));
  EXPECT_TRUE(filmMaps.count(fs::canonical(module).string())) << "no decoder from the game's own folder";
  EXPECT_FALSE(filmMaps.count(fs::canonical(dir_ / "trandolux_film.so").string())) << "the working folder's decoder";
  EXPECT_TRUE(testmaps::Maps(filmMaps, "libavcodec"));
  // The menu's screenshot is a picture ImageMagick reads at the view's size.
  if (HasTool("identify")) {
    const std::string probe = "identify -format '%w %h' '" + (dir_ / "00000000.BMP").string() + "' > '" +
                              (dir_ / "size.txt").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(probe.c_str()), 0) << "no screenshot of the menu";
    std::ifstream size(dir_ / "size.txt");
    std::string wh;
    std::getline(size, wh);
    EXPECT_EQ(wh, "640 480");
  }
}

}  // namespace

#endif
