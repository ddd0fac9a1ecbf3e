// The settings store's typed values read back as written, the empty text too,
// from the file the store commits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "os/settings_store.h"

namespace {

// Takes the settings store through its whole life: set the path, create, open, write, commit,
// close, then reopen and read. The second test puts a FIFO at the path and expects the open to
// fail until a store is created there. The path and the open store are process-wide, so both tests
// close the store and reset the path before deleting their folder.
TEST(SettingsStore, ValuesReadBackAfterACommitAndReopenIncludingAnEmptyText) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("trx_store_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings").string();
  os::SetSettingsStorePath(file.c_str());
  ASSERT_TRUE(os::CreateSettingsStore("dir", "server"));
  ASSERT_TRUE(os::OpenSettingsStore());
  const std::uint32_t number = 0x01020304;
  ASSERT_TRUE(os::WriteStoreValue("Empty", os::StoreType::Text, "", 0));
  ASSERT_TRUE(os::WriteStoreValue("Number", os::StoreType::Dword, &number, sizeof number));
  ASSERT_TRUE(os::CommitSettingsStore());
  os::CloseSettingsStore();
  // Reopening makes the reads below depend on the committed file rather than on values still in
  // memory.
  ASSERT_TRUE(os::OpenSettingsStore());

  char text[8];
  // With no zero byte in the buffer, an empty result proves that the read stored the terminator
  // itself.
  std::memset(text, 'x', sizeof text);
  EXPECT_TRUE(os::ReadStoreValue("Empty", os::StoreType::Text, text, sizeof text));
  EXPECT_EQ(std::string(text), "");
  std::uint32_t back = 0;
  EXPECT_TRUE(os::ReadStoreValue("Number", os::StoreType::Dword, &back, sizeof back));
  EXPECT_EQ(back, number);
  char server[16] = {};
  // This test never writes "Server"; the value comes from the second argument of
  // CreateSettingsStore.
  EXPECT_TRUE(os::ReadStoreValue("Server", os::StoreType::Text, server, sizeof server));
  EXPECT_EQ(std::string(server), "server");

  os::CloseSettingsStore();
  os::SetSettingsStorePath(nullptr);
  std::filesystem::remove_all(dir);
}

TEST(SettingsStore, AFifoAtThePathIsRefusedRatherThanWaitedOn) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("trx_store_fifo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings").string();
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  os::SetSettingsStorePath(file.c_str());
  EXPECT_FALSE(os::OpenSettingsStore());
  // A refused open must not leave the store marked as open.
  EXPECT_FALSE(os::SettingsStoreOpen());
  // Creating the store replaces the FIFO with a real file.
  ASSERT_TRUE(os::CreateSettingsStore("dir", "server"));
  EXPECT_TRUE(os::OpenSettingsStore());
  os::CloseSettingsStore();
  os::SetSettingsStorePath(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
