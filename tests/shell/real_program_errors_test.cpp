// The real program started where it cannot run: the message says where it looked
// and where the game is, and the program ends with its error status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/io_fixture.h"

#if defined(TRX_GAME_EXE)

extern char** environ;

namespace {

namespace fs = std::filesystem;

class RealProgramErrors : public testio::IoTest {
 protected:
  // Runs the game headless in the test's folder; its exit status and standard error.
  int Run(std::string* err) {
    const fs::path errPath = dir_ / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Input and normal output go to the null device, and standard error to a file that is emptied
    // for each run.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Changes the folder in the child alone, so the test process keeps its own.
    posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
    // This list replaces the inherited environment. The dummy drivers need no display or sound
    // device, the folders keep the user's settings out, and a leak report can't alter the exit
    // status.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy",
                                    "SDL_AUDIODRIVER=dummy",
                                    "ASAN_OPTIONS=detect_leaks=0",
                                    "HOME=" + dir_.string(),
                                    "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                    "XDG_RUNTIME_DIR=" + dir_.string()};
    // Holds pointers into the strings of env, which must stay unchanged until the spawn. The null
    // entry ends the list.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(TRX_GAME_EXE), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, TRX_GAME_EXE, &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // On Linux -1 does not count as a normal exit, so the caller's WIFEXITED check fails when
    // nothing was started.
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    *err = ReadText(errPath);
    // This is the raw wait status, not the exit code: on Linux an exit with 1 arrives as 256 and
    // needs WEXITSTATUS.
    return status;
  }
  // Gives an empty string when the file can't be opened.
  static std::string ReadText(const fs::path& p) {
    std::string s;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }
};

TEST_F(RealProgramErrors, StartedFromAnotherFolderItSaysWhereItLookedAndWhereTheGameIs) {
  std::string err;
  const int status = Run(&err);
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(err.find("Open Pak Error"), std::string::npos) << err;
  EXPECT_NE(err.find("File: language.pak"), std::string::npos) << err;
  // The canonical path has its symbolic links resolved, as the working folder reported by the
  // system does.
  EXPECT_NE(err.find("Looked for in: " + fs::canonical(dir_).string()), std::string::npos) << err;
  EXPECT_NE(err.find("The game runs from its own folder, " + fs::path(TRX_GAME_EXE).parent_path().string()),
            std::string::npos)
      << err;
}

}  // namespace

#endif
