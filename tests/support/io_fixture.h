// Shared test fixture: a fresh working directory, recording I/O hooks, small archives.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "os/null/null_message_box.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "tools/content/pak_writer.h"

namespace testio {

struct HookCall {
  int code;
  std::string text;
  bool operator==(const HookCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const HookCall& c) {
  return os << "(" << c.code << ", " << c.text << ")";
}

struct ProgressCall {
  std::string name;
  std::uint32_t done, total;
  bool operator==(const ProgressCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ProgressCall& c) {
  return os << "(" << c.name << ", " << c.done << ", " << c.total << ")";
}

// Records every hook call; answers from a script (0 when it is empty).
struct Recorder {
  static inline std::vector<HookCall> errors;
  static inline std::deque<int> error_answers;
  static inline std::vector<ProgressCall> progress;
  static inline std::deque<int> progress_answers;
  static inline void (*on_error)() = nullptr;

  static std::uint8_t Error(std::int8_t code, const char* text) {
    errors.push_back({code, text});
    if (on_error) on_error();
    if (error_answers.empty()) return 0;
    const int a = error_answers.front();
    error_answers.pop_front();
    return static_cast<std::uint8_t>(a);
  }
  static std::int8_t Progress(const char* name, std::uint32_t done, std::uint32_t total) {
    progress.push_back({name, done, total});
    if (progress_answers.empty()) return 0;
    const int a = progress_answers.front();
    progress_answers.pop_front();
    return static_cast<std::int8_t>(a);
  }
  static void Reset() {
    errors.clear();
    error_answers.clear();
    progress.clear();
    progress_answers.clear();
    on_error = nullptr;
  }
};

// The folder of the test now running, removed at exit as well: a death test's child
// makes its own in SetUp and leaves through exit(), so its TearDown never runs. A forked
// child shares its parent's folder and leaves it alone.
struct TestFolder {
  static inline std::filesystem::path path;
  static inline pid_t owner = 0;

  static void Hold(const std::filesystem::path& dir) {
    static const bool registered = std::atexit(Release) == 0;
    (void)registered;
    path = dir;
    owner = ::getpid();
  }
  static void Release() {
    if (path.empty() || owner != ::getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    path.clear();
  }
};

// Each test runs in a fresh directory with clean tables and recording hooks.
class IoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/': keep the folder one level deep.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() / ("trx_io_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    TestFolder::Hold(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    RenewPaks();
    RenewFileLayer();
    os::null::RenewMessageBoxes();
    Recorder::Reset();
    SetIoErrorHook(Recorder::Error);
    SetIoProgressHook(Recorder::Progress);
  }
  void TearDown() override {
    RenewPaks();
    RenewFileLayer();
    std::filesystem::current_path(old_);
    TestFolder::Release();
  }

  static void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // Writes an archive of (name, contents) members; text members by extension.
  static void WritePak(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members) {
    content::PakWriter w;
    // An empty member is stored alike as text or binary; the writer refuses an
    // empty text member, which the reader's tests still need.
    for (const auto& [name, data] : members)
      ASSERT_TRUE(w.Add(name, data, data.empty() ? std::optional<bool>(false) : std::nullopt)) << w.error();
    ASSERT_TRUE(w.Write(file)) << w.error();
  }

  std::filesystem::path dir_, old_;
};

}  // namespace testio
