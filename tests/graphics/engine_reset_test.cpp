// The engine-wide reset: whatever a test leaves behind in any layer, one call
// puts the layers and the fake system back as a fresh process has them.
#include <gtest/gtest.h>

#include <array>

#include "os/message_box.h"
#include "os/null/null_clock.h"
#include "os/null/null_message_box.h"
#include "os/window.h"
#include "support/engine_reset.h"
#include "tools/content/font_writer.h"

namespace {

void Nothing() {}

TEST(EngineReset, EveryLayerComesBackToItsStartUpState) {
  std::array<content::FixedGlyph, 256> glyphs{};
  glyphs['i'] = {2, 1, {1, 2}};
  const auto font = content::WriteFixedFont(glyphs);

  // Dirty something of every module.
  FramePacer.PacerRate = 30;
  FramePacer.FramePeriod = FramePacer.BlankPeriod = 1234;
  FramePacer.VsyncMode = 1;
  FramePacer.TickCallback = Nothing;
  VideoMemorySurfaces = 0;
  SetPrintFont(font.data(), font.size());
  ASSERT_GT(MeasureFontText(0, "ii"), 0);
  OpenInfoBox(nullptr, nullptr, 0, 0, 0);
  InfoBoxAddLine("left over");
  int window = 0;
  AppWin = reinterpret_cast<os::Window*>(&window);
  BeforeExitHook = Nothing;
  Paks.GlobalPak = Paks.LevelPak = 3;
  InputLayer.MouseX = 17;
  Mp3Tables.Mp3Streams[1].framesDecoded = 9;
  Mp3Tables.Mp3InputAreas[0][1].length = 5;
  os::null::SetFakeTimeNs(5'000'000);
  os::null::ScriptBoxAnswers({os::BoxAnswer::Cancel});
  os::PostQuitMessage(3);

  RenewEngineForTests();

  const FramePacerValues fresh;
  EXPECT_EQ(FramePacer.PacerRate, fresh.PacerRate);
  EXPECT_EQ(FramePacer.FramePeriod, fresh.FramePeriod);
  EXPECT_EQ(FramePacer.BlankPeriod, fresh.BlankPeriod);
  EXPECT_EQ(FramePacer.VsyncMode, fresh.VsyncMode);
  EXPECT_EQ(FramePacer.TickCallback, nullptr);
  EXPECT_EQ(VideoMemorySurfaces, 1);
  EXPECT_EQ(MeasureFontText(0, "ii"), 0);
  EXPECT_FALSE(InfoBoxIsOpen());
  EXPECT_TRUE(InfoBoxLines().empty());
  EXPECT_EQ(AppWin, nullptr);
  EXPECT_EQ(BeforeExitHook, nullptr);
  EXPECT_EQ(Paks.GlobalPak, -1);
  EXPECT_EQ(Paks.LevelPak, -1);
  EXPECT_EQ(InputLayer.MouseX, 0);
  EXPECT_EQ(Mp3Tables.Mp3Streams[1].framesDecoded, 0u);
  EXPECT_EQ(Mp3Tables.Mp3Streams[1].decoder, nullptr);
  EXPECT_EQ(Mp3Tables.Mp3InputAreas[0][1].length, 0u);
  EXPECT_EQ(os::null::FakeTimeNs(), 0u);
  os::Message m;
  EXPECT_FALSE(os::PeekMessage(&m));
  // The scripted Cancel is gone: a box gives the give-up answer again.
  EXPECT_EQ(os::MessageBox("text", "caption", os::BoxStyle{}), os::BoxAnswer::Ok);
  RenewEngineForTests();
}

// Records a closed handle or a stopped task leaves behind come back as the start-up ones.
TEST(EngineReset, RecordsComeBackAsAFreshProcessHasThem) {
  Paks.PakArchives[2].descriptor = -1;  // as ClosePak leaves a record
  Paks.PakArchives[2].lastHit = -1;
  TaskLayer.TaskSlots[3].id = kTaskStarting;
  TaskLayer.TaskSlots[3].period = 50;
  TaskLayer.TaskSlots[3].start = 99;
  SetMouseSpeed(7, 4.0f);
  SetMouseThreshold(1, 9);

  RenewEngineForTests();

  const PakArchive freshPak{};
  EXPECT_EQ(Paks.PakArchives[2].descriptor, freshPak.descriptor);
  EXPECT_EQ(Paks.PakArchives[2].lastHit, freshPak.lastHit);
  const TaskSlot freshTask;
  EXPECT_EQ(TaskLayer.TaskSlots[3].id.load(), freshTask.id.load());
  EXPECT_EQ(TaskLayer.TaskSlots[3].id.load(), kTaskFree);
  EXPECT_EQ(TaskLayer.TaskSlots[3].period, 0u);
  EXPECT_EQ(TaskLayer.TaskSlots[3].start.load(), 0u);
  const MouseAxisTuning x = GetMouseTuning(0);
  EXPECT_EQ(x.speed, 1.0f);
  EXPECT_EQ(x.threshold, 4);
  EXPECT_EQ(GetMouseTuning(2).speed, 1.0f);
}

// A reopened Info Box after the reset starts with no lines of the last one.
TEST(EngineReset, TheInfoBoxStartsEmptyAfterAReset) {
  OpenInfoBox(nullptr, nullptr, 0, 0, 0);
  InfoBoxAddLine("first");
  RenewEngineForTests();
  OpenInfoBox(nullptr, nullptr, 0, 0, 0);
  EXPECT_TRUE(InfoBoxLines().empty());
  InfoBoxAddLine("second");
  EXPECT_EQ(InfoBoxLines(), std::vector<std::string>{"second"});
  RenewEngineForTests();
}

}  // namespace
