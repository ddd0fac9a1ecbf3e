// Runs the crash probe program as a child process for the crash and guard tests.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace probe {

inline std::string ProbePath() {
#ifdef TRX_CRASH_PROBE
  return TRX_CRASH_PROBE;
#else
  return "";
#endif
}

// A fresh directory for one test.
inline std::filesystem::path FreshDir(const std::string& name) {
  const char* base = std::getenv("TRX_TEST_TMP");
  std::filesystem::path dir = base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  dir /= name + "_" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct Child {
  pid_t pid = -1;
  int stdin_fd = -1;   // our end of its standard input, when kept
  int stdout_fd = -1;  // our end of its standard output
  int stderr_fd = -1;
};

// Starts the probe with one argument in `dir`. With keep_stdin the child's
// standard input stays open until CloseStdin; otherwise it reads /dev/null.
inline Child Start(const std::string& mode, const std::filesystem::path& dir, bool keep_stdin) {
  Child c;
  int in[2] = {-1, -1}, out[2], err[2];
  if (keep_stdin && ::pipe(in) != 0) return c;
  if (::pipe(out) != 0 || ::pipe(err) != 0) return c;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (keep_stdin) {
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  const std::string path = ProbePath();
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>(mode.c_str()), nullptr};
  if (::posix_spawn(&c.pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (keep_stdin) {
    ::close(in[0]);
    c.stdin_fd = in[1];
  }
  ::close(out[1]);
  ::close(err[1]);
  c.stdout_fd = out[0];
  c.stderr_fd = err[0];
  return c;
}

inline std::string ReadLine(int fd) {
  std::string s;
  char ch;
  while (::read(fd, &ch, 1) == 1 && ch != '\n') s += ch;
  return s;
}

inline std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

inline void CloseStdin(Child& c) {
  if (c.stdin_fd >= 0) ::close(c.stdin_fd);
  c.stdin_fd = -1;
}

// Waits for the child; its wait status. The child's output is read first so it never blocks.
inline int Wait(Child& c, std::string* out = nullptr, std::string* err = nullptr) {
  std::string o = ReadAll(c.stdout_fd), e = ReadAll(c.stderr_fd);
  ::close(c.stdout_fd);
  ::close(c.stderr_fd);
  CloseStdin(c);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  if (out) *out = o;
  if (err) *err = e;
  return status;
}

}  // namespace probe
