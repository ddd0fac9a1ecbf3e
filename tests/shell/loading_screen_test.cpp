// The loading screen's cells, figures and callback, and the bar meter's gauge.
#include "shell/ui/loading_screen.h"

#include <vector>

#include "panel_fixture.h"

namespace {
using namespace panels;

// These tests drive the loading screen through its start, its progress, its ticks and draws and
// its finish, and check the shared Loading state along with the sprites drawn. The status callback
// appends to gStatus, which lives at file scope because a lambda without captures can reach
// nothing local. The screen has to be initialised before progress or ticks mean anything, so the
// fixture renews it around every test. The bar meter tests are separate: they render a gauge into
// a byte buffer and read its pixels back.
std::vector<int> gStatus;

class LoadingScreenTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    gStatus.clear();
    ui::RenewLoadingScreen();
  }
  void TearDown() override {
    ui::RenewLoadingScreen();
    PanelTest::TearDown();
  }
  void Init(int w = kW, int h = kH) {
    ui::InitLoadingScreen(w, h, WidgetEnv.FontSetA, "LOADING", [](std::int32_t s) { gStatus.push_back(s); });
  }
  // Counts cells whose low four bits are not zero; those bits hold the brightness.
  static int Lit() {
    int n = 0;
    for (int c = 0; c < Loading.cellCount; ++c) n += (Loading.cells[c] & 0xF) != 0;
    return n;
  }
};

TEST_F(LoadingScreenTest, TheCellCountFollowsTheWidth) {
  struct Case {
    int width, cells;
  } cases[] = {{640, 33}, {800, 41}, {2000, 48}};
  for (const auto& c : cases) {
    Init(c.width, 480);
    EXPECT_EQ(Loading.cellCount, c.cells) << c.width;
  }
}

TEST_F(LoadingScreenTest, CellsLightWithTheProgressAndStayLit) {
  Init();
  ui::SetLoadingPercent(50);
  EXPECT_EQ(Lit(), 16);  // 50 * 33 / 100
  // A lower percentage is stored, but it does not put out cells that are already lit.
  ui::SetLoadingPercent(20);
  EXPECT_EQ(Lit(), 16);
  EXPECT_EQ(Loading.percent, 20);
  ui::SetLoadingPercent(150);  // ignored
  EXPECT_EQ(Loading.percent, 20);
  EXPECT_EQ(Lit(), 16);
  // A lit cell brightens on even ticks up to 9.
  for (int i = 0; i < 40; ++i) ui::TickLoadingScreen(0);
  // Cells 0 to 15 are the 16 lit ones, so cell 20 stays dark however many ticks run.
  EXPECT_EQ(Loading.cells[0] & 0xF, 9);
  EXPECT_EQ(Loading.cells[20] & 0xF, 0);
  ClearCanvas();
  ui::DrawLoadingScreen();
  // The brightness is added to the sprite number, so 16 cells draw at +9 and the other 17 draw the
  // base sprite.
  EXPECT_EQ(DrawsIn(kCellSprite + 9, kCellSprite + 9), 16);
  EXPECT_EQ(DrawsIn(kCellSprite, kCellSprite), 33 - 16);
}

TEST_F(LoadingScreenTest, TheJumpCallsBackAndTheFinishEndsWithZeros) {
  Init();
  for (int i = 0; i < 30; ++i) ui::TickLoadingScreen(0);
  ASSERT_FALSE(gStatus.empty());
  EXPECT_EQ(gStatus[0], 2);
  ui::FinishLoading();
  // Dropping the earlier values lets the loop below wait for a zero reported after the finish.
  gStatus.clear();
  int ticks = 0;
  while ((gStatus.empty() || gStatus.back() != 0) && ticks < 2000) {
    ui::TickLoadingScreen(0);
    ui::DrawLoadingScreen();
    ++ticks;
  }
  ASSERT_LT(ticks, 2000) << "the finish never called back";
  EXPECT_FALSE(Loading.runner.flags & text_item::kActive);
  EXPECT_FALSE(Loading.caption.flags & text_item::kActive);
  for (int i = 0; i < 40; ++i) ui::DrawLoadingScreen();
  EXPECT_EQ(Loading.sink, 66);
  gStatus.clear();
  ui::TickLoadingScreen(0);
  EXPECT_EQ(gStatus, std::vector<int>{0});
}

struct Gauge {
  std::vector<std::uint8_t> bytes;
  Image16* image() { return reinterpret_cast<Image16*>(bytes.data()); }
  // The two extra pixels each way leave room for a one-pixel border, and the 0xAB fill shows which
  // bytes stayed untouched.
  explicit Gauge(int w, int h) : bytes(Image16::BytesFor(w + 2, h + 2), 0xAB) {}
  std::uint16_t At(int x, int y) { return image()->pixels[std::size_t(y) * image()->width + x]; }
};

TEST(BarMeter, AFullGaugeFillsEveryInnerPixelWithTheRamp) {
  Gauge g(100, 2);
  BarMeter m;
  ui::InitBarMeter(m, 100, 2, g.image(), g.bytes.size(), 100);
  EXPECT_EQ(g.image()->width, 102);
  EXPECT_EQ(g.image()->height, 4);
  EXPECT_EQ(m.rampColours, 98);
  for (int x = 0; x < 102; ++x) EXPECT_EQ(g.At(x, 0), 1) << x;
  for (int y = 1; y <= 2; ++y) {
    EXPECT_EQ(g.At(0, y), 1);
    EXPECT_EQ(g.At(101, y), 1);
    for (int x = 1; x <= 100; ++x) EXPECT_NE(g.At(x, y), 16) << x;
  }
  EXPECT_EQ(g.At(1, 1), m.ramp[0]);
  EXPECT_EQ(g.At(100, 1), m.ramp[98]);
}

TEST(BarMeter, PartialTinyAndOutOfRangeGauges) {
  struct Case {
    int width, percent, filledPixels;
  } cases[] = {{100, 50, 51}, {60, 1, 0}, {60, 0, 0}, {100, 250, 100}, {160, 100, 160}};
  for (const auto& c : cases) {
    Gauge g(c.width, 2);
    BarMeter m;
    ui::InitBarMeter(m, c.width, 2, g.image(), g.bytes.size(), c.percent);
    int filled = 0;
    for (int x = 1; x <= c.width; ++x) filled += g.At(x, 1) != 16;
    EXPECT_EQ(filled, c.filledPixels) << c.width << " at " << c.percent;
  }
  // A picture too small for the gauge is left alone.
  Gauge small(10, 2);
  BarMeter m;
  // The buffer holds a 12 by 4 picture while the gauge needs 102 by 4, so the size check refuses
  // it.
  ui::InitBarMeter(m, 100, 2, small.image(), small.bytes.size(), 100);
  EXPECT_EQ(m.picture, nullptr);
  EXPECT_EQ(small.bytes[0], 0xAB);
}

}  // namespace
