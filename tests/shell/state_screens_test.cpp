// The state screens on a fake display: the logo sequence and its skip, the
// 800 x 600 borders, the exit slideshow and its holds, the film's close request,
// the fade-out, and the backdrop surface's pictures, snapshot and scene fade-in.
#include "shell/ui/state_screens.h"

#include "screen_fixture.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/picture_writers.h"

namespace {

// Pure colours in 5-6-5 layout: red fills the top five bits, green the middle six, blue the low
// five. No two share a bit, so a test can find traces of one colour by masking, even in a
// half-faded picture.
constexpr std::uint16_t kRed = 0xF800, kBlue = 0x001F, kGreen = 0x07E0;

// Drives the state screens through shared globals. A test writes its pictures, opens the fake
// display, sets the game state and tick, then draws frames and reads back phases and view pixels.
// The helpers supply logo and menu pictures, slides, the start of the logo sequence and a bounded
// wait. Paths that end in a picture are checked by pixel, the others by state fields or the close
// request.
class StateScreensTest : public ScreenTest {
 protected:
  // global.pak with the two logos (640 x 480, one colour each) and the menu pictures.
  void WriteGlobal(std::uint16_t menuColour = kGreen) {
    // The pak must be on disk before it is opened, so entries are collected first, then written,
    // then the handle goes into Paks. A failing ASSERT leaves only this helper, and the calling
    // test runs on.
    content::PakWriter w;
    const std::vector<std::uint16_t> a(640 * 480, kRed), b(640 * 480, kBlue);
    ASSERT_TRUE(w.Add("LOGOTT.B16", content::WriteImage16(640, 480, a)));
    ASSERT_TRUE(w.Add("LOGO.B16", content::WriteImage16(640, 480, b)));
    for (const int width : {640, 800}) {
      // Height is three quarters of the width, so the count is 640 x 480 = 307200 or 800 x 600 =
      // 480000 pixels.
      std::vector<std::uint16_t> px(std::size_t(width) * width * 3 / 4, menuColour);
      px[0] = 0;  // black must stay opaque
      const auto spr = content::WriteSpriteFile(3, content::EncodeRle16Image(width, width * 3 / 4, px), {}, 0x10);
      ASSERT_TRUE(w.Add("MENUSCR" + std::to_string(width) + ".SPR", spr));
    }
    ASSERT_TRUE(w.Write("global.pak"));
    Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
    ASSERT_GE(Paks.GlobalPak, 0);
  }
  static void WriteSlide(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::vector<content::Rgb> rgb(640 * 480, content::Rgb{r, g, b});
    WriteBytes(name, content::WriteBmp24(640, 480, rgb));
  }
  static void StartLogo() {
    // This is the index of the last logo, not a count: 1 means the names at 0 and 1 are both
    // shown.
    Startup.LogoLastIndex = 1;
    std::snprintf(Startup.LogoPictureNames[0], 16, "LOGOTT.B16");
    std::snprintf(Startup.LogoPictureNames[1], 16, "LOGO.B16");
    Shell.GameState = kStateLogo;
    // An odd starting tick, which the test with two ticks a frame relies on.
    PlayState.LogicTick = 61;
  }
  // Frames until `done` holds or the limit; false at the limit.
  template <typename F>
  static bool RunUntil(F done, int limit = 5000) {
    // The condition is tested before each frame, so a condition that already holds draws nothing.
    // With limit 40 at most 40 frames are drawn, and the last one is still judged by the check
    // after the loop.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      DrawFrame();
    }
    return done();
  }
};

TEST_F(StateScreensTest, TheLogosFadeInHoldAndOutThenHandOver) {
  WriteGlobal();
  Open();
  StartLogo();
  ASSERT_TRUE(RunUntil([] { return Screens.SplashPhase == kSplashHold; }));
  EXPECT_EQ(ViewPixel(320, 240), kRed);
  // The index is part of the condition because the first logo is still in its hold here; the phase
  // alone would be true at once and no frame would be drawn.
  ASSERT_TRUE(RunUntil([] { return Screens.SplashIndex == 1 && Screens.SplashPhase == kSplashHold; }));
  EXPECT_EQ(ViewPixel(10, 10), kBlue);
  ASSERT_TRUE(RunUntil([] { return Shell.LogoDone != 0; }));
  EXPECT_EQ(ViewPixel(10, 10), 0);
  EXPECT_EQ(FramePacer.LastTickTime, 0u);
}

TEST_F(StateScreensTest, EscapeDuringTheFirstLogoEndsWithoutTheSecond) {
  WriteGlobal();
  Open();
  StartLogo();
  for (int i = 0; i < 10; ++i) DrawFrame();  // a few fade steps of the first logo
  PressKey(kScanEscape);
  DrawFrame();
  // Both the held state and the edge are released, so the frames that follow see one key press and
  // not a key kept down.
  KeyState[kScanEscape] = InputLayer.KeyEdge[kScanEscape] = 0;
  bool sawBlue = false;
  for (int i = 0; i < 200 && !Shell.LogoDone; ++i) {
    DrawFrame();
    // Tests the blue bits instead of the full colour, so even the faintest step of the second
    // logo's fade-in is caught. The first logo is 0xF800 and has none of these bits.
    if (ViewPixel(10, 10) & 0x001F) sawBlue = true;
  }
  EXPECT_TRUE(Shell.LogoDone);
  EXPECT_FALSE(sawBlue);
  EXPECT_EQ(ViewPixel(10, 10), 0);
}

TEST_F(StateScreensTest, At800x600TheFirstLogoSitsOnTheBorderColourTheSecondOnBlack) {
  WriteGlobal();
  Open(800, 600);
  StartLogo();
  ASSERT_TRUE(RunUntil([] { return Screens.SplashPhase == kSplashHold; }));
  // A 640 x 480 picture centred in 800 x 600 leaves 80 columns and 60 rows on each side. It covers
  // x 80 to 719 and y 60 to 539, so these points lie just outside and just inside two opposite
  // corners.
  EXPECT_EQ(ViewPixel(0, 0), kLogoBorderColour);
  EXPECT_EQ(ViewPixel(79, 59), kLogoBorderColour);
  EXPECT_EQ(ViewPixel(80, 60), kRed);
  EXPECT_EQ(ViewPixel(719, 539), kRed);
  EXPECT_EQ(ViewPixel(720, 540), kLogoBorderColour);
  ASSERT_TRUE(RunUntil([] { return Screens.SplashIndex == 1 && Screens.SplashPhase == kSplashHold; }));
  EXPECT_EQ(ViewPixel(0, 0), 0);
  EXPECT_EQ(ViewPixel(80, 60), kBlue);
}

TEST_F(StateScreensTest, WithoutSlideshowPicturesTheFilmFollowsAndAMissingFilmCloses) {
  Open();
  ui::StartExitSlideshow();
  EXPECT_EQ(Shell.GameState, kStateSlideshow);
  EXPECT_EQ(Input.CloseAllowed, 0);
  // With no slide to show, one frame is enough to leave the slideshow and allow closing again. The
  // film state does its work only in the next frame, so no close request may exist yet.
  DrawFrame();
  EXPECT_EQ(Shell.GameState, kStateFilm);
  EXPECT_EQ(Input.CloseAllowed, 1);
  EXPECT_FALSE(CloseRequested());
  DrawFrame();
  EXPECT_TRUE(CloseRequested());
  DrawFrame();
  EXPECT_TRUE(CloseRequested());  // and again on every later call
}

TEST_F(StateScreensTest, AnUnplayableFilmCountsAsFinished) {
  Open();
  // The file exists but holds plain text, so this takes the path of a film that fails to open, not
  // that of a missing one. Both must end in a close request, or the exit would hang.
  WriteBytes("FILM.DAT", std::string("not a film at all"));
  Shell.GameState = kStateFilm;
  DrawFrame();
  EXPECT_EQ(ui::GetMovieState(), kMovieFinished);
  EXPECT_TRUE(CloseRequested());
}

TEST_F(StateScreensTest, AClickInTheHoldsFirstTickIsIgnoredAndSkipsFromTheNext) {
  Open();
  WriteSlide("SPL_B640.PIC", 255, 0, 0);  // only the second picture exists
  Screens.QuitAfterSlideshow = 1;
  ui::StartExitSlideshow();
  PlayState.LogicTick = 100;
  ASSERT_TRUE(RunUntil([] { return Screens.SplashPhase == kSplashHold; }));
  // The missing first picture is passed over without a hold of its own, so the first hold reached
  // belongs to index 1.
  EXPECT_EQ(Screens.SplashIndex, 1);
  EXPECT_EQ(ViewPixel(5, 5), kRed);
  PlayState.RawLeftButton = 1;
  // Sets the tick back to the start of the hold while the button is already down. The next frame
  // therefore falls in the hold's first tick and ignores the button; the frame after it is one
  // tick later and starts the fade-out.
  PlayState.LogicTick = Screens.HoldStart;
  DrawFrame();
  EXPECT_EQ(Screens.SplashPhase, kSplashHold);
  DrawFrame();
  EXPECT_EQ(Screens.SplashPhase, kSplashFadeOut);
  PlayState.RawLeftButton = 0;
  ASSERT_TRUE(RunUntil([] { return Shell.GameState == kStateFilm; }, 40));
  EXPECT_EQ(Input.CloseAllowed, 1);
}

// Outside a menu the driver's pass advances the tick as well, and at a 30 Hz pace
// that is two ticks a frame: a fade-in started on an odd tick must still end.
TEST_F(StateScreensTest, FadeInsEndWhenTheTickMovesTwoAFrameFromAnOddTick) {
  WriteGlobal();
  WriteSlide("SPL_A640.PIC", 255, 0, 0);
  Open();
  // DrawFrame moves the tick once and the increment moves it again, so from 61 the frames see only
  // odd ticks. A fade that waited for an even tick or one exact value could miss it and never end.
  const auto twoTicksAFrame = [](auto done) {
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      DrawFrame();
      ++PlayState.LogicTick;
    }
    return done();
  };
  StartLogo();  // tick 61
  EXPECT_TRUE(twoTicksAFrame([] { return Screens.SplashPhase == kSplashHold; })) << "the logo's fade-in";
  // The logo part stops with the phase at hold, which the second wait would accept without drawing
  // anything, so the screens are renewed before the slideshow starts.
  ui::RenewStateScreens();
  ui::StartExitSlideshow();
  PlayState.LogicTick = 101;
  EXPECT_TRUE(twoTicksAFrame([] { return Screens.SplashPhase == kSplashHold; })) << "the slide's fade-in";
  EXPECT_EQ(ViewPixel(5, 5), kRed);
}

TEST_F(StateScreensTest, BlackSlidePixelsStayOpaque) {
  Open();
  WriteSlide("SPL_A640.PIC", 0, 0, 0);
  ui::StartExitSlideshow();
  DrawFrame();
  // Black is stored as 1, the lowest blue step, because 0 would count as transparent. One frame is
  // enough to have the slide ready as the fade's target.
  EXPECT_EQ(FadeTargetPicture->pixels[0], 1);
}

TEST_F(StateScreensTest, TheFadeOutCrossFadesToItsTargetIn32Frames) {
  WriteGlobal(kGreen);
  Open();
  const struct {
    std::int32_t action;
    std::uint16_t target;
  } rows[] = {{kFadeExitSlideshow, 0}, {kFadeReturnToMainMenu, kGreen}};
  for (const auto& r : rows) {
    ASSERT_EQ(LockDrawTarget(), 0);
    // Each row starts from a red screen. Red matches neither target, so a pixel the fade never
    // touched would fail the check below.
    ui::FillWords(DisplayManager.DrawTargetPixels, kRed, std::size_t(DisplayManager.DrawTargetPitch) * 1024);
    (void)UnlockDrawTarget();
    Shell.GameState = kStateFadeOut;
    Shell.FadeAction = r.action;
    Shell.FadeStep = 0;
    // The step counter goes up by one a frame from 0, so after kFadeSteps frames the target must
    // stand alone, with no red left in the mix.
    for (int i = 0; i < kFadeSteps; ++i) DrawFrame();
    EXPECT_EQ(Shell.FadeStep, kFadeSteps);
    EXPECT_EQ(ViewPixel(100, 100), r.target) << r.action;
  }
}

TEST_F(StateScreensTest, TheBackgroundNamesByStateAndWidth) {
  const struct {
    std::int32_t state, width;
    const char* name;
  } rows[] = {
      {kStateMainMenu, 640, "MENUSCR640.SPR"}, {kStateRound, 800, "MENUSCR800.SPR"},
      {kStateBoss, 640, "BOSS640.PIC"},        {kStateBoss, 800, "BOSS800.PIC"},
      {kStateBoss, 1024, "BOSS800.PIC"},       {kStateMainMenu, 320, "MENUSCR800.SPR"},
  };
  // Only a width of exactly 640 picks the 640 picture. Any other width in the table, smaller or
  // larger, gets the 800 one: 320 and 1024 both do. The menu and the round share a picture, the
  // boss has its own.
  for (const auto& r : rows) {
    char name[32];
    ui::BackgroundFileName(r.state, r.width, name, sizeof name);
    EXPECT_STREQ(name, r.name);
  }
}

TEST_F(StateScreensTest, TheMenuPictureFillsTheBackdropWithBlackKeptOpaque) {
  WriteGlobal(kGreen);
  Open();
  Shell.GameState = kStateMainMenu;
  ui::LoadBackground();
  ASSERT_EQ(LockDrawTarget(), 0);
  ui::BlitBackgroundToView(false);
  (void)UnlockDrawTarget();
  // The picture's first pixel was written as 0 and must arrive as 1; the last pixel shows that the
  // picture reaches the far corner.
  EXPECT_EQ(ViewPixel(0, 0), 1);
  EXPECT_EQ(ViewPixel(639, 479), kGreen);
}

TEST_F(StateScreensTest, AMissingBossPictureIsOpaqueBlack) {
  Open();
  Shell.GameState = kStateBoss;
  ui::LoadBackground();
  DrawFrame();
  // The fallback is the opaque 1 and not 0, the same black that loaded pictures use.
  EXPECT_EQ(ViewPixel(300, 200), 1);
}

TEST_F(StateScreensTest, ADisplayToggleKeepsTheFrozenSceneOnlyUnderAnOverlay) {
  WriteGlobal(kGreen);
  Open();
  ASSERT_EQ(LockDrawTarget(), 0);
  ui::FillWords(DisplayManager.DrawTargetPixels, kRed, std::size_t(DisplayManager.DrawTargetPitch) * 1024);
  ui::CaptureViewToBackground();
  (void)UnlockDrawTarget();
  const struct {
    std::int32_t state;
    std::uint16_t after;
  } rows[] = {{kStateOverlay, kRed}, {kStateMainMenu, kGreen}};
  for (const auto& r : rows) {
    ASSERT_EQ(LockDrawTarget(), 0);
    // The backdrop is made red again before each toggle, so green afterwards can only come from a
    // reloaded menu picture, and red only from the snapshot saved for the overlay.
    ui::FillWords(DisplayManager.DrawTargetPixels, kRed, std::size_t(DisplayManager.DrawTargetPitch) * 1024);
    ui::CaptureViewToBackground();
    (void)UnlockDrawTarget();
    Shell.GameState = r.state;
    if (r.state == kStateOverlay) ui::SaveScreenSnapshot();
    ASSERT_EQ(ToggleDisplayMode(0, 640, 480), 0);
    ASSERT_EQ(LockDrawTarget(), 0);
    ui::BlitBackgroundToView(false);
    (void)UnlockDrawTarget();
    EXPECT_EQ(ViewPixel(320, 240), r.after) << r.state;
  }
}

TEST_F(StateScreensTest, ASnapshotOfAnotherSizeIsDropped) {
  Open();
  ASSERT_EQ(LockDrawTarget(), 0);
  ui::FillWords(DisplayManager.DrawTargetPixels, kRed, std::size_t(DisplayManager.DrawTargetPitch) * 1024);
  ui::CaptureViewToBackground();
  (void)UnlockDrawTarget();
  ui::SaveScreenSnapshot();
  // Makes the new backdrop 800 x 600 while the snapshot is still 640 x 480. Restoring must refuse
  // the mismatch and forget the snapshot, not copy rows of the wrong length.
  SpriteObjectSettings.ScreenWidth = 800;
  SpriteObjectSettings.ScreenHeight = 600;
  ASSERT_EQ(ui::CreateBackgroundSurface(), 0);
  ui::RestoreScreenSnapshot();
  EXPECT_EQ(Backgrounds.HasSnapshot, 0);
  // The view origin depends on the screen size and must follow it, or the blit and the pixel read
  // would use the old position.
  DisplayManager.ViewOriginX = shell::ViewOriginFor(800);
  DisplayManager.ViewOriginY = shell::ViewOriginFor(600);
  ASSERT_EQ(LockDrawTarget(), 0);
  ui::BlitBackgroundToView(false);
  (void)UnlockDrawTarget();
  // The point lies outside 640 x 480, in the part only the new surface has, and must be empty.
  EXPECT_EQ(ViewPixel(700, 500), 0);
}

TEST_F(StateScreensTest, TheSceneFadeInShowsThePictureFiveFramesThenFades) {
  WriteGlobal(kGreen);
  Open();
  Shell.GameState = kStateMainMenu;
  Timer.SceneFadeInCountdown = kSceneFadeInFrames;
  std::vector<std::uint16_t> seen;
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_EQ(LockDrawTarget(), 0);
    // The scene is repainted every frame because the backdrop is blended over it in place;
    // otherwise each blend would start from the previous result.
    ui::FillWords(DisplayManager.DrawTargetPixels, kRed,
                  std::size_t(DisplayManager.DrawTargetPitch) * 1024);  // this frame's scene
    ui::DrawMenuBackground();
    (void)UnlockDrawTarget();
    seen.push_back(ViewPixel(200, 200));
  }
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(seen[frame], kGreen) << frame;
  // Frames 0 to 4 show the picture alone. Frame 5 must already be a mix, equal to neither colour,
  // and by frame 37, 32 frames later, only the scene is left.
  EXPECT_NE(seen[5], kGreen);
  EXPECT_NE(seen[5], kRed);
  EXPECT_EQ(seen[37], kRed);
  EXPECT_EQ(Timer.SceneFadeInCountdown.load(), 0);
}

}  // namespace
