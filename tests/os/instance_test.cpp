// The single-instance guard's lock file: where it lives and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/instance.h"

namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("trx_guard_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "open");
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "runtime");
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

TEST_F(InstanceLockTest, AWorldWritableRuntimeDirectoryIsNotTrusted) {
  ::setenv("XDG_RUNTIME_DIR", (root_ / "open").c_str(), 1);
  EXPECT_EQ(os::AcquireInstanceLock("guard"), os::InstanceLock::Acquired);
  const fs::path own = root_ / "tmp" / ("trandolux-" + std::to_string(::getuid()));
  EXPECT_TRUE(fs::exists(own / "guard.lock"));
  EXPECT_FALSE(fs::exists(root_ / "open" / "guard.lock"));
  EXPECT_EQ(fs::status(own).permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none);
}

TEST_F(InstanceLockTest, APlantedLinkIsRefused) {
  ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  fs::create_symlink(root_ / "elsewhere", root_ / "runtime" / "a_b.lock");
  EXPECT_EQ(os::AcquireInstanceLock("a/b"), os::InstanceLock::Unavailable);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere")) << "nothing created through the link";
  EXPECT_EQ(os::AcquireInstanceLock(""), os::InstanceLock::Unavailable);
}

}  // namespace
