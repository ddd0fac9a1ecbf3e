// DebugTrace lines and the windowless Info Box with its log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/trace.h"
#include "probe_process.h"

namespace {

// Checks the text that DebugTrace sends to stderr, and the Info Box run without a window: opened,
// printed to, closed, then compared with its line list and log file. The log is read only after
// CloseInfoBox, and printing outside the open state must leave both list and file untouched.
TEST(DebugTrace, PrefixesAndCutsItsText) {
  testing::internal::CaptureStderr();
  DebugTrace(" slev: %d", 3);
  DebugTrace("%s", std::string(300, 'x').c_str());
  const std::string out = testing::internal::GetCapturedStderr();
  // The cut applies to the message alone; prefix and line feed come on top. The double space in
  // the first line comes from the format's own leading one.
  EXPECT_EQ(out, "INFO:  slev: 3\nINFO: " + std::string(kDebugTraceMax, 'x') + "\n");
}

// The log name is looked up in the current directory, so each test moves into a fresh one and
// cannot see another test's file.
class InfoBox : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = probe::FreshDir("infobox");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Closed first so that the log is finished before its directory goes. Some tests have closed
    // the box already or never opened it, so closing must tolerate that.
    CloseInfoBox();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // A missing log reads as an empty string.
  static std::string Log() {
    std::ifstream f(kInfoBoxLogName);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_, old_;
};

TEST_F(InfoBox, PrintingWhileClosedChangesNothing) {
  InfoBoxPrintf("lost %d", 1);
  InfoBoxAddLine("lost");
  EXPECT_FALSE(InfoBoxIsOpen());
  EXPECT_TRUE(InfoBoxLines().empty());
  EXPECT_FALSE(std::filesystem::exists(kInfoBoxLogName));
}

TEST_F(InfoBox, KeepsLinesAndCopiesThemToTheLog) {
  OpenInfoBox(nullptr, nullptr, kInfoBoxToFile, 0, 0);
  ASSERT_TRUE(InfoBoxIsOpen());
  InfoBoxPrintf("L3 ERR F %d", 7);
  // InfoBoxAddLine keeps all 900 characters, whereas the formatted line below is cut at
  // kInfoBoxLineMax.
  InfoBoxAddLine(std::string(900, 'y').c_str());
  InfoBoxPrintf("%s", std::string(900, 'z').c_str());
  const auto lines = InfoBoxLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "L3 ERR F 7");
  EXPECT_EQ(lines[2], std::string(kInfoBoxLineMax, 'z')) << "a formatted line is cut";
  // The system menu's close: a separator, an empty list, the box stays.
  InfoBoxCloseRequest();
  EXPECT_TRUE(InfoBoxIsOpen());
  EXPECT_TRUE(InfoBoxLines().empty());
  CloseInfoBox();
  EXPECT_FALSE(InfoBoxIsOpen());
  const std::string log = Log();
  const std::string body = "L3 ERR F 7\n" + std::string(900, 'y') + "\n" + std::string(kInfoBoxLineMax, 'z') + "\n \n" +
                           std::string(105, '-') + "\n \n";
  ASSERT_GE(log.size(), body.size());
  // Only the tail is compared, since the banner comes before it.
  EXPECT_EQ(log.substr(log.size() - body.size()), body);
  EXPECT_NE(log.find("\n\n"), std::string::npos) << "a banner and an empty line first";
  InfoBoxPrintf("after close");
  EXPECT_EQ(Log(), log);
}

TEST_F(InfoBox, WithoutTheFileFlagNoLogIsWritten) {
  OpenInfoBox(nullptr, nullptr, 0, 10, 10);
  InfoBoxPrintf("only in the list");
  EXPECT_EQ(InfoBoxLines().size(), 1u);
  CloseInfoBox();
  EXPECT_FALSE(std::filesystem::exists(kInfoBoxLogName));
}

TEST_F(InfoBox, LinesFromSeveralThreadsStayWhole) {
  OpenInfoBox(nullptr, nullptr, kInfoBoxToFile, 0, 0);
  std::thread a([] {
    for (int i = 0; i < 200; ++i) InfoBoxPrintf("%s", std::string(60, 'a').c_str());
  });
  std::thread b([] {
    for (int i = 0; i < 200; ++i) InfoBoxPrintf("%s", std::string(60, 'b').c_str());
  });
  a.join();
  b.join();
  CloseInfoBox();
  std::istringstream log(Log());
  std::string line;
  int whole = 0;
  // A line mixing both threads' letters, or one broken in two, matches neither pattern and lowers
  // the count below 2 x 200.
  while (std::getline(log, line))
    if (line == std::string(60, 'a') || line == std::string(60, 'b')) ++whole;
  EXPECT_EQ(whole, 400);
}

}  // namespace
