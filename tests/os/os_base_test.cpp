// The os base: generator, case rules, file lookup, message boxes, the fake clock's advance hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/clock.h"
#include "os/crash.h"
#include "os/files.h"
#include "os/message_box.h"
#include "os/null/null_clock.h"
#include "os/null/null_message_box.h"
#include "os/rand.h"
#include "os/text.h"

namespace {

// Covers small services that do not depend on each other, each driven directly and compared with
// fixed results. What they share is process-wide state: the scripted time and its hook, the
// generator's seed, the working directory, and the fake's scripted answers and recorded boxes.
// Each test therefore sets up the state it relies on first, and the clock and file tests put
// theirs back afterwards.
std::vector<std::uint64_t> g_advances;
// The hook receives nothing but the time, so the record has to be a global.
void RecordAdvance(std::uint64_t now) { g_advances.push_back(now); }

// Whatever moves the scripted clock on tells the hook the new time; setting it does not.
TEST(FakeClock, EveryAdvanceCallsTheHookWithTheNewTime) {
  g_advances.clear();
  os::null::SetFakeTimeNs(1000);
  os::null::SetClockAdvanceHook(RecordAdvance);
  os::null::AdvanceFakeTimeNs(500);
  // Sleeping moves the scripted clock on: 1000 + 500 gives 1500, and 2 ms more gives 2,001,500.
  os::SleepMs(2);
  os::null::SetFakeTimeNs(10);
  os::null::SetClockAdvanceHook(nullptr);
  // With the hook removed this advance goes unrecorded, which leaves exactly two entries.
  os::null::AdvanceFakeTimeNs(1);
  EXPECT_EQ(g_advances, (std::vector<std::uint64_t>{1500, 2'001'500}));
  os::null::SetFakeTimeNs(0);
}

TEST(Rand, MatchesTheRuntimeSequence) {
  // The first values of the C runtime's generator from its first state, 1.
  os::SeedRand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(os::Rand(), e);
  // Seeding again restarts the sequence from its first value.
  os::SeedRand(1);
  EXPECT_EQ(os::Rand(), 41);
}

TEST(Text, AsciiRulesIgnoreTheLocale) {
  // The last byte lies outside ASCII and must come through unchanged, whatever the locale calls
  // it.
  char s[] = "level05.pak\xE9";
  os::AsciiUpperInPlace(s);
  EXPECT_STREQ(s, "LEVEL05.PAK\xE9");
  // Four bytes hold three characters and the terminator, so "abcd" is cut to "ABC" and the false
  // result reports the cut.
  char small[4];
  EXPECT_FALSE(os::AsciiUpperCopy(small, sizeof small, "abcd"));
  EXPECT_STREQ(small, "ABC");
  EXPECT_EQ(os::AsciiCompareNoCase("Level05", "LEVEL05"), 0);
  EXPECT_LT(os::AsciiCompareNoCase("A", "b"), 0);
}

class FilesTest : public ::testing::Test {
 protected:
  // The working directory moves into the scratch folder so that the tests can use relative names,
  // as the lookups do.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("trx_os_files_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Sub");
    std::ofstream(dir_ / "Sub" / "LEVEL05.PAK") << "x";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Leaves the folder before deleting it, so the process never sits in a removed directory.
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(FilesTest, LooksUpExactlyThenWithoutCase) {
  char out[256];
  const struct {
    const char* request;
    bool found;
  } cases[] = {
      {"Sub/LEVEL05.PAK", true},
      {"sub/level05.PAK", true},
      {"SUB/Level05.pak", true},
      {"sub/level06.pak", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os::ResolveFileName(c.request, out, sizeof out), c.found) << c.request;
    // The result carries the spelling found on disk, not the one asked for.
    if (c.found) { EXPECT_STREQ(out, "Sub/LEVEL05.PAK"); }
  }
  // "Sub/LEVEL05.PAK" needs 16 bytes with its terminator; a short buffer is a failure, not a cut
  // name.
  EXPECT_FALSE(os::ResolveFileName("sub/level05.pak", out, 4)) << "too small for the result";
  EXPECT_TRUE(os::IsReadableFile("SUB/level05.pak"));
  EXPECT_FALSE(os::IsReadableFile("sub")) << "a directory is not a file";
  EXPECT_EQ(os::OpenStream("sub", "rb"), nullptr);
  EXPECT_EQ(os::OpenReadDescriptor("sub"), -1);
}

TEST_F(FilesTest, WritingReusesAMatchOrCreatesTheGivenName) {
  std::FILE* f = os::OpenStream("SUB/level05.pak", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  // Three bytes in the original file show that "new" replaced the single "x" there, rather than
  // landing in a second file under the requested spelling.
  EXPECT_EQ(std::filesystem::file_size("Sub/LEVEL05.PAK"), 3u);
  f = os::OpenStream("Fresh.log", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists("Fresh.log"));
}

// A plain blocking open of a FIFO waits for the other end, so a regression here would show as a
// hang rather than a failed check.
TEST_F(FilesTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo("Sub/MUSIC.MUZ", 0600), 0);
  EXPECT_EQ(os::OpenStream("sub/music.muz", "rb"), nullptr);
  EXPECT_EQ(os::OpenStream("sub/music.muz", "wb"), nullptr);
  EXPECT_EQ(os::OpenReadDescriptor("sub/music.muz"), -1);
  EXPECT_FALSE(os::IsReadableFile("sub/music.muz"));
  EXPECT_EQ(os::OpenRegularFile("Sub/MUSIC.MUZ", O_RDONLY), -1);
  EXPECT_EQ(os::CrashOpenRead("Sub/MUSIC.MUZ"), -1) << "the crash report's map read";
  const int fd = os::OpenReadDescriptor("sub/level05.pak");
  ASSERT_GE(fd, 0);
  // A non-blocking open is a usual way round the FIFO wait; the flag must not stay on the
  // descriptor handed to the caller.
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "a regular file reads blocking";
  ::close(fd);
}

TEST(MessageBox, TheFakeRecordsAndAnswersFromItsScript) {
  os::null::RenewMessageBoxes();
  // One answer for two boxes: the first takes Ok, and the second finds the script empty and gets
  // Cancel.
  os::null::ScriptBoxAnswers({os::BoxAnswer::Ok});
  os::BoxStyle style{os::BoxButtons::OkCancel, os::BoxIcon::Exclamation, nullptr, true};
  EXPECT_EQ(os::MessageBox("text", "caption", style), os::BoxAnswer::Ok);
  EXPECT_EQ(os::MessageBox("again", "caption", style), os::BoxAnswer::Cancel) << "give-up answer";
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "text");
  EXPECT_EQ(boxes[1].caption, "caption");
}

// A box's caption and text are on standard error as well, once, whichever call
// showed it: a player at a terminal sees what the desktop shows.
TEST(MessageBox, EveryBoxIsOnStandardErrorOnce) {
  os::null::RenewMessageBoxes();
  const os::BoxStyle style{};
  const struct {
    const char* what;
    os::BoxAnswer (*show)(const char*, const char*, const os::BoxStyle&);
  } cases[] = {{"box", os::MessageBox}, {"box and standard error", os::MessageBoxAndStderr}};
  for (const auto& c : cases) {
    // The capture is renewed for each case, so a repeated line from the second function would
    // break the exact comparison.
    testing::internal::CaptureStderr();
    (void)c.show("the text", "the caption", style);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[the caption]\nthe text\n") << c.what;
  }
  // The fake recorded both boxes too, so standard error comes in addition to the box and not in
  // its place.
  EXPECT_EQ(os::null::TakeRecordedBoxes().size(), 2u);
}

TEST(MessageBox, OffTheMainThreadNoBoxIsShown) {
  os::null::RenewMessageBoxes();
  os::null::ScriptBoxAnswers({os::BoxAnswer::Ok});
  // Both the script and this starting value are Ok, so Cancel can only come from the call itself.
  os::BoxAnswer answer = os::BoxAnswer::Ok;
  // Joining before the checks makes the thread's write to answer visible and free of a race.
  std::thread([&] { answer = os::MessageBox("t", "c", {os::BoxButtons::OkCancel}); }).join();
  EXPECT_EQ(answer, os::BoxAnswer::Cancel);
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
}

}  // namespace
