// The file layer: slots, the retry protocol, loads with progress, the default box.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "os/null/null_message_box.h"
#include "platform/app_hooks.h"
#include "support/io_fixture.h"

namespace {

using testio::HookCall;
using testio::ProgressCall;
using testio::Recorder;

// Drives the file layer through its global functions and then looks at three things: the returned
// code, the FileLayer slots and what the hooks saw. Recorder takes the place of the error and
// progress hooks; it logs each error as a code with a text and answers from lists that a test
// fills beforehand. An error answer of 1 asks for a retry, while a test that queues no answer gets
// the give-up path. The on_error callback runs inside the hook, between a failed attempt and its
// retry, so a test can mend the cause there. Two tests leave Recorder aside and examine the real
// message box.
class FileIoTest : public testio::IoTest {};

// The rows pin the exact spacing and line breaks of the box. Code -6 is labelled "Fn" where the
// others say "File", because a handle error carries the name of the called function, not of a
// file.
TEST_F(FileIoTest, TheBoxTextOfEveryCode) {
  const struct {
    int code;
    const char* text;
  } rows[] = {
      {-1, "    >> > Read Error!  < <<    \n\n    File: a.dat"},
      {-2, "    >> > Seek Error!  < <<    \n\n    File: a.dat"},
      {-3, "    >> > Open File Error!  < <<    \n\n    File: a.dat"},
      {-4, "    >> > Open Pak Error!  < <<    \n\n    File: a.dat"},
      {-5, "    >> > Close Error!  < <<    \n\n    File: a.dat"},
      {-6, "    >> > Handle Error!  < <<    \n\n    Fn: a.dat"},
      {-7, "    >> > EOF Error!  < <<    \n\n    File: a.dat"},
      {-8, "    >> > Write Error!  < <<    \n\n    File: a.dat"},
      {-9, "    >> > Format Data Error!  < <<    \n\n    File: a.dat"},
  };
  for (const auto& r : rows) {
    char out[kIoErrorTextSize];
    FormatIoErrorText(static_cast<std::int8_t>(r.code), "a.dat", out);
    EXPECT_STREQ(out, r.text) << r.code;
  }
  char out[kIoErrorTextSize];
  // 400 characters are meant to exceed the buffer together with the heading. A length of exactly
  // kIoErrorTextSize - 1 shows that the text is cut at the last usable byte and still terminated.
  FormatIoErrorText(-3, std::string(400, 'n').c_str(), out);
  EXPECT_EQ(std::strlen(out), kIoErrorTextSize - 1) << "a long name is cut, never overruns";
}

// A damaged name shows its bytes as \\xNN, as the configuration box shows them.
TEST_F(FileIoTest, TheBoxShowsUnprintableBytesOfANameEscaped) {
  char out[kIoErrorTextSize];
  // A hex escape in a C++ literal swallows every hex digit after it, so the characters following
  // 87 and 01 matter: "~" and "." end the escapes. The backquote, "~" and "#" are printable and
  // come out unchanged.
  FormatIoErrorText(-3, "HENOV`\x87~#\x01.pak", out);
  EXPECT_STREQ(out, "    >> > Open File Error!  < <<    \n\n    File: HENOV`\\x87~#\\x01.pak");
}

// The missing-archive box tells the player to start the game in its folder only
// when it was started elsewhere; each box is on standard error as well.
TEST_F(FileIoTest, TheMissingArchiveHintOnlyComesFromAnotherFolder) {
  char program[4096] = "";
  // readlink does not terminate what it writes. One byte is held back by the size argument, and
  // the zero is stored after checking that the call succeeded, as n would be -1 on failure.
  const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
  ASSERT_GT(n, 0);
  program[n] = 0;
  *std::strrchr(program, '/') = 0;
  // The working directory at the start serves as the "elsewhere" case and is also where the test
  // returns to at the end.
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  const struct {
    const char* folder;
    bool hint;
  } cases[] = {{here, true}, {program, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(::chdir(c.folder), 0);
    // Boxes left from an earlier step are dropped, so that the count of one below belongs to this
    // call alone.
    os::null::TakeRecordedBoxes();
    os::null::ScriptBoxAnswers({os::BoxAnswer::Ok});  // retry, rather than end the test program
    // Capturing has to begin before the box is raised, since the same text and caption are
    // expected on standard error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(IoErrorBox(kIoOpenPakError, "no-such-archive.pak"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const auto boxes = os::null::TakeRecordedBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.folder;
    EXPECT_NE(boxes[0].text.find("Looked for in: "), std::string::npos) << boxes[0].text;
    // The search for the hint is compared with the flag of the row, so one line checks both its
    // presence in the first case and its absence in the second.
    EXPECT_EQ(boxes[0].text.find("start it there") != std::string::npos, c.hint) << c.folder << ": " << boxes[0].text;
    EXPECT_NE(err.find(boxes[0].text), std::string::npos) << err;
    EXPECT_NE(err.find(boxes[0].caption), std::string::npos) << err;
  }
  // The working directory belongs to the whole process, so leaving it changed would move every
  // later relative file name.
  ASSERT_EQ(::chdir(here), 0);
}

// Opening takes the lowest free slot, which is why the loop can expect handle i each time. With
// the table full the next open reports -3. The callback closes slot 4, the answer 1 retries, and
// the retry gets handle 4 after a single report.
TEST_F(FileIoTest, AnEleventhOpenAsksAndSucceedsWhenTheHookFreesASlot) {
  WriteBytes("f.bin", "data");
  for (int i = 0; i < kFileSlotCount; ++i) ASSERT_EQ(OpenFile("f.bin", "rb"), i);
  Recorder::error_answers = {1};
  Recorder::on_error = [] { (void)CloseFile(4); };
  EXPECT_EQ(OpenFile("f.bin", "rb"), 4);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "f.bin"}}));

  // Resetting the recorder does not close files, so the table is still full. No retry is queued
  // this time, and the same request ends in kIoOpenError.
  Recorder::Reset();
  EXPECT_EQ(OpenFile("f.bin", "rb"), kIoOpenError) << "giving up fails";
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "f.bin"}}));
}

// No file is opened here, so slots 2 and 3 are free while 10 and -1 lie outside the table. Both
// kinds of bad handle must give -6 before any work on a file is tried.
TEST_F(FileIoTest, BadHandlesReportOnceWhateverTheAnswer) {
  WriteBytes("f.bin", "data");
  char buf[4];
  const struct {
    const char* what;
    // A lambda without captures converts to a plain function pointer, which lets calls with
    // different signatures share one table.
    int (*call)(char*);
    int result;
    // Seek and end-of-file checks use separate texts for a handle out of range and for a free
    // slot; the other functions tested with both use the same text for each.
    const char* text;
  } cases[] = {
      {"close 10", [](char*) { return CloseFile(10); }, -6, "CloseFile"},
      {"close free", [](char*) { return CloseFile(3); }, -6, "CloseFile"},
      {"close -1", [](char*) { return CloseFile(-1); }, -6, "CloseFile"},
      {"read 10", [](char* b) { return ReadFile(10, b, 1, false); }, -6, "ReadFile"},
      {"read free", [](char* b) { return ReadFile(2, b, 1, false); }, -6, "ReadFile"},
      {"write free", [](char* b) { return WriteFile(2, b, 1); }, -6, "WriteFile"},
      {"text free", [](char*) { return WriteText(2, "%d", 1); }, -6, "WriteText"},
      {"seek 10", [](char*) { return SeekFile(10, 0, 0); }, -6, "SeekFile"},
      {"seek free", [](char*) { return SeekFile(2, 0, 0); }, -6, "SeekFile File not open"},
      {"eof 10", [](char*) { return EoFile(10, 1); }, -6, "End Of File"},
      {"eof free", [](char*) { return EoFile(2, 1); }, -6, "EoFile File not open"},
      {"chk 10", [](char*) { return ChkLoadFile(10, 1); }, -6, "ChkLoadFile"},
  };
  for (const auto& c : cases) {
    Recorder::Reset();
    // Three retries are on offer, yet exactly one report is expected. A function that obeyed the
    // answer would report again on the same bad handle.
    Recorder::error_answers = {1, 1, 1};
    EXPECT_EQ(c.call(buf), c.result) << c.what;
    EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-6, c.text}})) << c.what;
  }
}

// Mode "t" reads the file into memory. An existing file of no bytes gives the same result as a
// missing one, but only the missing one raises the error hook.
TEST_F(FileIoTest, MemoryOpenOfAnEmptyFileFailsWithoutABox) {
  WriteBytes("empty.txt", "");
  EXPECT_EQ(OpenFile("empty.txt", "t"), kIoOpenError);
  EXPECT_TRUE(Recorder::errors.empty());
  EXPECT_EQ(OpenFile("missing.txt", "t"), kIoOpenError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "missing.txt"}}));
}

TEST_F(FileIoTest, MemoryOpenWorksWithOneSlotLeftAndSeeksWithinTheSize) {
  WriteBytes("m.txt", "hello");
  // These opens leave a single free slot. The memory open below must manage with that one, so it
  // cannot hold a second slot while it reads the file.
  for (int i = 0; i < kFileSlotCount - 1; ++i) ASSERT_GE(OpenFile("m.txt", "rb"), 0);
  const int h = OpenFile("m.txt", "t");
  ASSERT_EQ(h, kFileSlotCount - 1);
  EXPECT_EQ(FileLayer.FileSlots[h].size, 5u);
  // The size itself is a valid position, meaning the end: 5 is accepted for "hello" and 6 is
  // refused further down.
  EXPECT_EQ(SeekFile(h, 5, 0), 0);
  EXPECT_EQ(EoFile(h, 1), 1);
  EXPECT_EQ(EoFile(h, 0), 1) << "unit 0 counts as 1";
  // Origin 1 counts from the current position, so 5 - 2 leaves the slot at 3.
  EXPECT_EQ(SeekFile(h, -2, 1), 0);
  EXPECT_EQ(FileLayer.FileSlots[h].position, 3u);
  EXPECT_TRUE(Recorder::errors.empty());
  // The queued retry must have no effect: the two bad seeks that follow produce two reports in
  // all. A refused seek in a memory file also moves the position back to 0 instead of keeping the
  // old one.
  Recorder::error_answers = {1};
  EXPECT_EQ(SeekFile(h, 6, 0), kIoSeekError);
  EXPECT_EQ(FileLayer.FileSlots[h].position, 0u);
  EXPECT_EQ(SeekFile(h, -1, 0), kIoSeekError) << "negative positions are out of range";
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-2, "m.txt"}, {-2, "m.txt"}}));
  EXPECT_EQ(CloseFile(h), 0);
}

// The last argument of ReadFile permits a short read. With true the result is the number of bytes
// read; with false a full read gives 0 and a short one is an error that goes through the retry
// protocol.
TEST_F(FileIoTest, ReadsAtTheEndPartialOrRetried) {
  WriteBytes("r.bin", "abcdef");
  int h = OpenFile("r.bin", "rb");
  char buf[16] = {};
  EXPECT_EQ(ReadFile(h, buf, 4, true), 4);
  // A null destination carries on where the last read stopped storing. The first call filled four
  // bytes, so the remaining "ef" lands behind them and completes the string.
  EXPECT_EQ(ReadFile(h, nullptr, 4, true), 2) << "continues at the sticky destination";
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_TRUE(Recorder::errors.empty());
  // From position 2 only four bytes remain, so a request for eight that does not permit a short
  // read has to fail.
  EXPECT_EQ(SeekFile(h, 2, 0), 0);
  EXPECT_EQ(ReadFile(h, buf, 8, false), kIoReadError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-1, "r.bin"}}));

  // A retry seeks back by what the attempt read and reads again.
  Recorder::Reset();
  EXPECT_EQ(SeekFile(h, 2, 0), 0);
  // One retry is granted and the file is unchanged, so the second attempt falls short as well.
  // That gives two reports before the read gives up.
  Recorder::error_answers = {1};
  EXPECT_EQ(ReadFile(h, buf, 8, false), kIoReadError);
  EXPECT_EQ(Recorder::errors.size(), 2u);

  // The file grows while the box is up: the retry reads the whole block from where it began.
  Recorder::Reset();
  EXPECT_EQ(SeekFile(h, 2, 0), 0);
  Recorder::error_answers = {1};
  // Appending four bytes makes the file ten long, exactly enough for eight bytes from position 2.
  // The result "cdefghij" would come out wrong if the retry went on from where the short attempt
  // had stopped.
  Recorder::on_error = [] { std::ofstream("r.bin", std::ios::binary | std::ios::app) << "ghij"; };
  // Clearing the buffer removes what the failed attempts stored and provides the terminator for
  // the string comparison.
  std::memset(buf, 0, sizeof buf);
  EXPECT_EQ(ReadFile(h, buf, 8, false), 0);
  EXPECT_STREQ(buf, "cdefghij");
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-1, "r.bin"}}));
  EXPECT_EQ(CloseFile(h), 0);
}

// The destination remembered by a read must not survive a close. Otherwise the null read after
// reopening would write through the old pointer; instead it reports -6 and returns kIoReadError.
TEST_F(FileIoTest, AReopenedSlotHasNoStaleDestination) {
  WriteBytes("r.bin", "abcdef");
  char buf[8];
  int h = OpenFile("r.bin", "rb");
  ASSERT_EQ(ReadFile(h, buf, 1, false), 0);
  ASSERT_EQ(CloseFile(h), 0);
  h = OpenFile("r.bin", "rb");
  EXPECT_EQ(ReadFile(h, nullptr, 1, false), kIoReadError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-6, "ReadFile"}}));
  (void)CloseFile(h);
}

TEST_F(FileIoTest, LoadReportsProgressPerChunkAndCanBeAborted) {
  // The size is 131172 bytes: two full chunks of 65536 and a rest of 100. Progress is therefore
  // reported at 0, 65536, 131072 and 131172.
  const std::uint32_t n = 2 * 65536 + 100;
  WriteBytes("big.bin", std::string(n, 'x'));
  std::vector<char> buf(n);
  // A maximum of 0 means the whole file, and the result is the number of bytes loaded.
  EXPECT_EQ(LoadFile("big.bin", buf.data(), 0, false), static_cast<int>(n));
  EXPECT_EQ(
      Recorder::progress,
      (std::vector<ProgressCall>{{"big.bin", 0, n}, {"big.bin", 65536, n}, {"big.bin", 131072, n}, {"big.bin", n, n}}));
  EXPECT_EQ(LoadFile("big.bin", buf.data(), 10, false), 10) << "the maximum limits the read";

  Recorder::Reset();
  // The first report is answered with 0 and the second with -1, so the load stops after one chunk.
  // An abort returns kIoFormatError but is no I/O error, hence the empty error list.
  Recorder::progress_answers = {0, -1};
  EXPECT_EQ(LoadFile("big.bin", buf.data(), 0, false), kIoFormatError);
  EXPECT_TRUE(Recorder::errors.empty());
  for (const FileSlot& s : FileLayer.FileSlots) EXPECT_EQ(s.mode, 0u) << "an aborted load frees its slot";

  Recorder::Reset();
  EXPECT_EQ(LoadFile("none.bin", buf.data(), 0, false), kIoOpenError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "none.bin"}}));
}

// A FIFO named like a game file must not hang an open: it is not found.
TEST_F(FileIoTest, AFifoNamedLikeAGameFileIsNotFound) {
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here. The
  // upper-case name also makes the lower-case requests below pass through the name search that
  // ignores case.
  ASSERT_EQ(::mkfifo("LEVEL05.PAK", 0600), 0);
  char buf[16];
  const struct {
    const char* what;
    int (*call)(char*);
    int expected;
  } cases[] = {
      {"OpenFile rb", [](char*) { return OpenFile("level05.pak", "rb"); }, kIoOpenError},
      {"OpenFile t", [](char*) { return OpenFile("level05.pak", "t"); }, kIoOpenError},
      {"FileLength", [](char*) { return FileLength("level05.pak"); }, kIoOpenError},
      {"LoadFile", [](char* b) { return LoadFile("level05.pak", b, 16, false); }, kIoOpenError},
      {"FileExists", [](char*) { return FileExists("level05.pak"); }, 0},
  };
  for (const auto& c : cases) {
    Recorder::Reset();
    EXPECT_EQ(c.call(buf), c.expected) << c.what;
  }
  Recorder::Reset();
  // The exact code is left open here; what matters is that the call returns, fails and reports.
  EXPECT_LT(OpenPak("level05.pak", kPakStreamFlags), 0);
  EXPECT_FALSE(Recorder::errors.empty()) << "reported as any missing archive";
}

TEST_F(FileIoTest, KeptOpenLoadsReadOnChunkByChunk) {
  WriteBytes("k.bin", "0123456789");
  char buf[16] = {};
  // With the last argument true the load returns an open handle, and the slot remembers the
  // destination. That is why ChkLoadFile takes only a handle and a chunk size; ten bytes in steps
  // of four arrive as 4, 4 and 2, then 0.
  const int h = LoadFile("k.bin", buf, 0, true);
  ASSERT_GE(h, 0);
  EXPECT_EQ(ChkLoadFile(h, 4), 4);
  EXPECT_EQ(ChkLoadFile(h, 4), 4);
  EXPECT_EQ(ChkLoadFile(h, 4), 2);
  EXPECT_EQ(ChkLoadFile(h, 4), 0);
  EXPECT_STREQ(buf, "0123456789");
  EXPECT_EQ(FileLayer.FileSlots[h].mode, 0u) << "complete: closed";
}

TEST_F(FileIoTest, SaveWriteAndLengthRoundTrip) {
  EXPECT_EQ(SaveFile("out.bin", "abc", 3), 0);
  EXPECT_EQ(FileLength("out.bin"), 3);
  EXPECT_EQ(FileExists("OUT.BIN"), 1) << "names resolve without regard to case";
  EXPECT_EQ(FileExists("."), 0) << "a directory is no file";
  EXPECT_EQ(FileExists("nothing"), 0);
  const int h = OpenFile("log.txt", "w");
  ASSERT_GE(h, 0);
  // Both writes return 0 on success, not a count. The text gives four bytes, "n 5" and a newline,
  // and "xy" adds two, which accounts for the six bytes loaded back.
  EXPECT_EQ(WriteText(h, "%s %d\n", "n", 5), 0);
  EXPECT_EQ(WriteFile(h, "xy", 2), 0);
  EXPECT_EQ(CloseFile(h), 0);
  char buf[16] = {};
  EXPECT_EQ(LoadFile("LOG.TXT", buf, 0, false), 6);
  EXPECT_STREQ(buf, "n 5\nxy");
  EXPECT_TRUE(Recorder::errors.empty());
  EXPECT_EQ(OpenFile(std::string(300, 'a').c_str(), "rb"), kIoOpenError) << "names over 263 characters";
}

TEST_F(FileIoTest, TheDefaultBoxRetriesOnOkAndEndsTheProgramOnCancel) {
  // A null hook brings back the default one, which shows a real box. The fake box layer supplies
  // the answers and records what was shown.
  SetIoErrorHook(nullptr);
  os::null::ScriptBoxAnswers({os::BoxAnswer::Ok});
  EXPECT_EQ(FileLayer.IoErrorHook(-3, "x.pak"), 1);
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "TRANDOLUX 2 - I/O Error");
  EXPECT_EQ(boxes[0].text, "    >> > Open File Error!  < <<    \n\n    File: x.pak");
  EXPECT_EQ(boxes[0].style.buttons, os::BoxButtons::OkCancel);
  EXPECT_EQ(boxes[0].style.icon, os::BoxIcon::Exclamation);
  EXPECT_TRUE(boxes[0].style.topmost);

  // 9 is neither of the two answers, so a 0 afterwards must have come from the hook. Joining at
  // once makes the variable readable here without a race.
  std::uint8_t answer = 9;
  std::thread([&] { answer = FileLayer.IoErrorHook(-1, "music.muz"); }).join();
  EXPECT_EQ(answer, 0) << "off the main thread: no box, give up";

  // The threadsafe style runs the test program anew for each death test instead of continuing in a
  // forked copy, which matters in a process that has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WriteBytes("f.bin", "x");
        (void)OpenFile("f.bin", "rb");
        FileLayer.IoErrorHook(-3, "f.bin");  // the fake box answers Cancel
      },
      ::testing::ExitedWithCode(1), "");
  // The tasks stop while the files are still open, so no thread reads a closed one.
  EXPECT_EXIT(
      {
        WriteBytes("f.bin", "x");
        (void)OpenFile("f.bin", "rb");
        BeforeExitHook = [] {
          // The count is taken at the moment the exit hook runs. One file was opened just before,
          // so printing 1 proves that the hook comes before the files are closed; the reverse
          // order would print 0.
          int open = 0;
          for (const FileSlot& s : FileLayer.FileSlots) open += s.mode != 0;
          std::fprintf(stderr, "open before exit: %d\n", open);
        };
        FileLayer.IoErrorHook(-3, "f.bin");
      },
      ::testing::ExitedWithCode(1), "open before exit: 1");
}

}  // namespace
