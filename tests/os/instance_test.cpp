// The single-instance guard's lock file: where it lives and what it refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/instance.h"

namespace {

namespace fs = std::filesystem;

// Runs the guard's acquire and release calls against a scratch tree named after the process id.
// Each test first points XDG_RUNTIME_DIR at one of the prepared folders, or unsets it, then looks
// at the result and at the files on disk. The held lock and the environment are process-wide, so
// TearDown releases the one and clears the other before it deletes the tree.
class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before TMPDIR changes, because temp_directory_path reads that variable.
    root_ = fs::temp_directory_path() / ("trx_guard_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "open");
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "other");
    fs::create_directories(root_ / "runtime");
    // Set explicitly, so the umask has no say: this folder is writable by everyone and must be
    // turned down as a runtime directory, while the owner-only one below is accepted.
    fs::permissions(root_ / "open", fs::perms::all);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    os::ReleaseInstanceLock();
    ::unsetenv("TMPDIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(InstanceLockTest, LivesInThePrivateRuntimeDirectory) {
  ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  EXPECT_EQ(os::AcquireInstanceLock("Trandolux Nivora Edition"), os::InstanceLock::Acquired);
  EXPECT_TRUE(fs::exists(root_ / "runtime" / "Trandolux Nivora Edition.lock"));
  EXPECT_EQ(os::AcquireInstanceLock("Trandolux Nivora Edition"), os::InstanceLock::Acquired) << "already ours";
}

// Without a trusted runtime directory the lock lives in one per-user folder of
// /tmp, whatever TMPDIR says, so copies started with different ones still meet.
TEST_F(InstanceLockTest, WithoutATrustedRuntimeDirectoryOnePlaceWhateverTmpdir) {
  const fs::path own = fs::path("/tmp") / ("trandolux-" + std::to_string(::getuid()));
  // The process id keeps parallel runs apart in the shared folder; stem() then drops ".lock" to
  // give the name to ask for.
  const fs::path lock = own / ("guard_" + std::to_string(::getpid()) + ".lock");
  const std::string name = lock.stem().string();
  for (const char* runtime : {static_cast<const char*>("open"), static_cast<const char*>(nullptr)}) {
    if (runtime)
      ::setenv("XDG_RUNTIME_DIR", (root_ / runtime).c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    for (const char* tmp : {"tmp", "other"}) {
      ::setenv("TMPDIR", (root_ / tmp).c_str(), 1);
      ASSERT_EQ(os::AcquireInstanceLock(name.c_str()), os::InstanceLock::Acquired) << tmp;
      EXPECT_TRUE(fs::exists(lock)) << tmp;
      // Another copy opening the same file finds it held.
      const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      // flock belongs to the open file description, so a second open conflicts even inside the
      // same process.
      EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << tmp;
      ::close(fd);
      // Without this the next pass would only hear that the lock is already ours.
      os::ReleaseInstanceLock();
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "open" / (name + ".lock")));
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  EXPECT_EQ(fs::status(own).permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
  // The lock lies outside root_, so TearDown would leave it behind.
  fs::remove(lock);
}

TEST_F(InstanceLockTest, APlantedLinkIsRefused) {
  ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  // The slash in "a/b" becomes an underscore in the file name, so the link sits exactly where the
  // lock would go.
  fs::create_symlink(root_ / "elsewhere", root_ / "runtime" / "a_b.lock");
  EXPECT_EQ(os::AcquireInstanceLock("a/b"), os::InstanceLock::Unavailable);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere")) << "nothing created through the link";
  EXPECT_EQ(os::AcquireInstanceLock(""), os::InstanceLock::Unavailable);
}

}  // namespace
