// An X server of its own for a test of a real window, and the colour a
// screenshot shows at a point of it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

inline bool PathExists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

inline bool HaveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The colour a screenshot of the root window shows at (x, y), as #RRGGBB.
inline std::string ScreenPixel(int x, int y) {
  const std::string cmd =
      "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  const auto hash = out.find('#', out.find('\n') + 1);
  return hash == std::string::npos ? "" : out.substr(hash, 7);
}

// The whole screen of width x height as 8-bit RGB triples, row by row; empty when
// the screenshot failed.
inline std::vector<std::uint8_t> ScreenRgb(int width, int height) {
  FILE* p = ::popen("import -window root -depth 8 rgb:- 2>/dev/null", "r");
  if (!p) return {};
  std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  const std::size_t got = std::fread(rgb.data(), 1, rgb.size(), p);
  ::pclose(p);
  if (got != rgb.size()) rgb.clear();
  return rgb;
}

// Xvfb on display :number (or the next free one of a few after it: another test
// may hold that number), with SDL pointed at it and its software renderer (no
// graphics driver is loaded into the test); Stop puts the dummy driver back.
struct XvfbScreen {
  pid_t server = 0;

  bool Start(int number, const std::string& screen = "1024x768x24") {
    for (int n = number; n < number + 8; ++n)
      if (StartOn(n, screen)) {
        const std::string name = ":" + std::to_string(n);
        ::setenv("DISPLAY", name.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        return true;
      }
    return false;
  }
  void Stop() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::unsetenv("SDL_RENDER_DRIVER");
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    server = 0;
  }

 private:
  // True once the display's lock names this server: a socket alone may be
  // another test's server, which ours then fails to replace.
  bool StartOn(int number, const std::string& screen) {
    const std::string name = ":" + std::to_string(number);
    const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    if (::posix_spawn(&server, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      server = 0;
      return false;
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(server, nullptr, WNOHANG) == server) break;
      if (PathExists(socket.c_str())) {
        int owner = 0;
        if (FILE* f = std::fopen(lock.c_str(), "r")) {
          if (std::fscanf(f, "%d", &owner) != 1) owner = 0;
          std::fclose(f);
        }
        if (owner == server) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (::waitpid(server, nullptr, WNOHANG) == 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    server = 0;
    return false;
  }
};

// Xvfb on a display number it chooses itself and writes to a pipe: two tests
// started at once never race for one number, as they can when each picks a
// number it found free. For a test that runs a whole program on it.
struct OwnXDisplay {
  pid_t server = -1;
  std::string name;  // ":N" once started

  bool Start(const std::string& screen = "1024x768x24") {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    server = ::fork();
    if (server == 0) {
      ::close(fds[0]);
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (server < 0 || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      Stop();
      return false;
    }
    name = ":" + number;
    return true;
  }
  void Stop() {
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    server = -1;
    name.clear();
  }
  ~OwnXDisplay() { Stop(); }
};

}  // namespace test_support
