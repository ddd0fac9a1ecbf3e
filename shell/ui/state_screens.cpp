// The state screens: logo, menu scene, round texts, notice, loading, overlay
// backdrop, fade-out, exit slideshow and exit film.
#include "shell/ui/state_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/bmp_picture.h"
#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/glyph_font.h"
#include "graphics/primitives.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "net/event_transport.h"
#include "net/session_layer.h"
#include "os/text.h"
#include "os/window.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/network_setup.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/credits.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/overlay_screens.h"
#include "shell/ui/widget_env.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "world/behaviour/state.h"
#include "world/play/apply_events.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace ui {

namespace {

// Draws the shell's current state and moves on those states that run by themselves: logo, notice,
// fade-out, slideshow and film. DrawStateScreen chooses the routine by Shell.GameState, and world
// and panels are reached through ScreenHooks. Logo, slideshow and fade-out share two pictures: the
// goal is put into the target, and the shown picture is moved towards it over kFadeSteps steps.
// Their progress is kept in Screens and Shell, so each call does one small part and returns. They
// must not overlap, since each overwrites both pictures.
constexpr std::uint8_t kScanLeftShift = 0x2A;

// Calls a hook, or answers the fallback when the entry is null. The two parameter packs let an
// argument convert to the hook's own parameter type. The fallback must have exactly the hook's
// result type, hence 0.0f for a float.
template <typename R, typename... A, typename... B>
R Call(R (*fn)(A...), R fallback, B... args) {
  return fn ? fn(args...) : fallback;
}
// Drops the hook's result, so it serves entries that answer a number as well as those that return
// nothing.
template <typename R, typename... A, typename... B>
void Run(R (*fn)(A...), B... args) {
  if (fn) fn(args...);
}

// A screen-sized picture of one colour.
void ClearPicture(Image16* pic, std::uint16_t colour) {
  // The fade buffers hold 800 x 600 pixels, so the screen must not be larger than that.
  pic->width = static_cast<std::uint16_t>(SpriteObjectSettings.ScreenWidth);
  pic->height = static_cast<std::uint16_t>(SpriteObjectSettings.ScreenHeight);
  FillWords(pic->pixels, colour, std::size_t(SpriteObjectSettings.ScreenWidth) * SpriteObjectSettings.ScreenHeight);
}

void ShowPicture(const Image16* pic) { DrawImage16(DisplayManager.ViewOriginX, DisplayManager.ViewOriginY, pic); }

// One logo picture of the global archive into the fade target; a picture of the
// screen's size goes in straight, a 640 x 480 one at 800 x 600 sits centred on
// `border`. Anything else leaves the target at the border colour.
void LoadLogoPicture(int index, std::uint16_t border) {
  static std::vector<std::uint8_t> scratch(Image16::BytesFor(800, 600));
  ClearPicture(FadeTargetPicture, border);
  if (index < 0 || index > 1) return;
  const int got = LoadPakFile(Paks.GlobalPak, Startup.LogoPictureNames[index], scratch.data(), 0, false,
                              static_cast<std::uint32_t>(scratch.size()));
  // Width and height take four bytes; a failed or shorter read leaves the border colour in place.
  if (got < 4) return;
  const auto* pic = reinterpret_cast<const Image16*>(scratch.data());
  // The size the picture claims is checked against the bytes really read before a pixel is used.
  if (Image16::BytesFor(pic->width, pic->height) > static_cast<std::size_t>(got)) return;
  if (pic->width > SpriteObjectSettings.ScreenWidth || pic->height > SpriteObjectSettings.ScreenHeight) return;
  // A 640 x 480 picture on an 800 x 600 screen starts at x 80, y 60; one of the screen's size
  // starts at 0, 0.
  const int x0 = (SpriteObjectSettings.ScreenWidth - pic->width) / 2,
            y0 = (SpriteObjectSettings.ScreenHeight - pic->height) / 2;
  for (int y = 0; y < pic->height; ++y)
    std::memcpy(FadeTargetPicture->pixels + std::size_t(y + y0) * SpriteObjectSettings.ScreenWidth + x0,
                pic->pixels + std::size_t(y) * pic->width, pic->width * 2u);
}

void LoadLogo(int index) {
  ClearPicture(FadeShownPicture, 0);
  const std::uint16_t border = (SpriteObjectSettings.ScreenWidth != 640 && index == 0) ? kLogoBorderColour : 0;
  LoadLogoPicture(index, border);
}

// Claims the last index as well as the fade-out phase, so the end of this fade finishes the logo
// instead of loading the next picture. The fade starts from whatever is shown at that moment.
void SkipRestOfLogo() {
  Screens.SplashPhase = kSplashFadeOut;
  Screens.SplashIndex = static_cast<std::uint16_t>(Startup.LogoLastIndex);
  Screens.SplashFadeStep = 0;
  ClearPicture(FadeTargetPicture, 0);
}

// The first slide from `from` on whose file exists, loaded into the fade target;
// false when none is left.
bool LoadNextSlide(int from) {
  // The second condition keeps the index inside SlideNames whatever the last index says.
  for (int i = from; i <= Screens.SlideshowLastIndex && i < 2; ++i) {
    const char* name = Screens.SlideNames[i];
    if (!FileExists(name)) continue;
    // A file that exists but cannot be loaded is passed over like a missing one.
    if (LoadBmpPicture(name, FadeTargetPicture, kFadePictureBytes) != 0) continue;
    FixColourKeyZero(FadeTargetPicture, FadeTargetPicture->width);
    Screens.SplashIndex = static_cast<std::uint16_t>(i);
    return true;
  }
  return false;
}

// Phase 0 makes UpdateExitFilm start the film on its next call. Closing is allowed again, because
// StartExitSlideshow had turned it off.
void GoToFilm() {
  Input.CloseAllowed = 1;
  StopMusic();
  Shell.GameState = kStateFilm;
  Screens.FilmPhase = 0;
}

// True when an even tick has come since the previous logo or slideshow frame.
// The driver's passes advance the tick as well as the frame does, so at two
// ticks a frame the tick's parity alone would keep a fade-in waiting for ever.
bool EvenTickCame() {
  const std::uint64_t last = Screens.LastSplashTick;
  Screens.LastSplashTick = PlayState.LogicTick;
  if (PlayState.LogicTick <= last) return PlayState.LogicTick % 2 == 0;  // the first frame, or the clocks were reset
  // Halving tells whether an even number was reached in between: from 5 to 7 gives 3 > 2, true
  // though both are odd; from 4 to 5 gives 2 > 2, false.
  return PlayState.LogicTick / 2 > last / 2;
}

bool LeavePressed() { return KeyPressed(kScanEscape) || PlayState.RawLeftButton; }

void DrawMenuNotice() {
  const GlyphFontRef& font = WidgetEnv.FontSetA[2];
  if (!font.data || !DisplayManager.DrawTargetPixels) return;
  char text[64];
  os::CopyText(text, sizeof text, kMenuNoticeText);
  // The check keeps the write within the text, so a shorter one is not changed beyond its end.
  if (std::strlen(text) > 10) text[10] = 0x1D;
  const bool big = SpriteObjectSettings.ScreenWidth != 640;
  const int x = DisplayManager.ViewOriginX + (big ? 86 : 8), y = DisplayManager.ViewOriginY + (big ? 570 : 450);
  const TextTarget dst{DisplayManager.DrawTargetPixels, DisplayManager.DrawTargetPitch,
                       DisplayManager.DrawTargetLockWidth, DisplayManager.DrawTargetLockHeight};
  DrawItemText(0xFFFF, 0xFFFF, font.data, font.len, x, y, dst, text);
}

}  // namespace

void FillWords(std::uint16_t* buffer, std::uint16_t value, std::size_t count) {
  if (buffer) std::fill_n(buffer, count, value);
}

void FixColourKeyZero(Image16* picture, std::int32_t width) {
  if (!picture || width <= 0) return;
  // Rows and width are both limited to the picture's own size, so too large an argument does not
  // run past its pixels.
  const std::size_t rows =
      std::min<std::size_t>(picture->height, static_cast<std::size_t>(SpriteObjectSettings.ScreenHeight));
  FixZeroWords(picture->pixels, std::min<std::size_t>(width, picture->width) * rows);
}

// Remote events are merged and applied before the local ones are merged and sent. The local queue
// is emptied last; doing it earlier would lose events the merge has not yet taken.
void ExchangeBossScreenEvents() {
  play::MergeRemoteEvents();
  play::ApplyEvents();
  play::MergeLocalEvents();
  net::SendEvents(1);  // nothing outside a network game
  GameEvents.LocalEventQueue.count = 0;
}

bool CloseGameSessionStep(std::uint32_t limitMs) {
  // The progress of the close lives in NetSetup between calls, so this can be called once a frame
  // until it answers true.
  return net::NetCloseStep(&GameNetSession, &NetSetup.NetSetupCloseStep, limitMs) != 0;
}

void PostCloseRequest() {
  os::Message m;
  m.kind = os::MessageKind::Close;
  (void)os::PostMessage(m);
}

void DrawStateScreen() {
  switch (Shell.GameState) {
    case kStateMainMenu:
      DrawMainMenuScene();
      DrawMenuBackground();
      break;
    case kStateLogo: UpdateStartLogo(); break;
    case kStateRound: DrawRoundScreen(); break;
    case kStateNotice: UpdateRoundNotice(); break;
    case kStateSlideshow: UpdateExitSlideshow(); break;
    case kStateOverlay:
      if (PlayState.ShellFlags.StatsShowing) UpdateStatisticsScreen();
      DrawOverlayState();
      break;
    case kStateFadeOut: UpdateFadeOut(); break;
    case kStateBoss:
      DrawBossScreen();
      ExchangeBossScreenEvents();
      break;
    case kStateFilm: UpdateExitFilm(); break;
    default: break;
  }
}

void DrawLoadingState() {
  BlitBackgroundToView(true);
  // A target that is already locked is used as it is; if locking fails, there is nothing to draw
  // on.
  if (!DisplayManager.DrawTargetPixels && LockDrawTarget() != 0) return;
  if (play::InNetGame() && PlayState.WaitingForPeers) {
    Run(GetScreenHooks().updateInfoPanel, kPanelUpdate);
    Run(GetScreenHooks().drawInfoPanel, 0);
  }
  if (Call(GetScreenHooks().loadingScreenActive, false)) {
    // The percentage is passed on only when it changes. The remembered value starts at -1, so even
    // a first 0 gets through.
    if (Campaign.LoadPercent != Screens.LoadPercentShown) {
      Screens.LoadPercentShown = Campaign.LoadPercent;
      Run(GetScreenHooks().setLoadingPercent, Campaign.LoadPercent);
    }
    Run(GetScreenHooks().drawLoadingScreen);
  }
}

void UpdateStartLogo() {
  StateScreenState& s = Screens;
  // Taken on each call, also in phases that do not use it, so the remembered tick never falls
  // behind.
  const bool evenTick = EvenTickCame();
  switch (s.SplashPhase) {
    case kSplashLoad:
      LoadLogo(s.SplashIndex);
      s.SplashPhase = kSplashFadeIn;
      s.SplashFadeStep = 0;
      break;
    case kSplashFadeIn:
      // The first fade waits until tick 60 has passed. Fading in needs an even tick, while fading
      // out below takes a step on every call.
      if (PlayState.LogicTick > 60 && evenTick) {
        FadeImageStep(FadeTargetPicture, FadeShownPicture);
        if (++s.SplashFadeStep >= kFadeSteps) {
          s.SplashPhase = kSplashHold;
          s.HoldDeadline = PlayState.LogicTick + kLogoHoldTicks;
        }
      }
      break;
    case kSplashHold:
      if (PlayState.LogicTick > s.HoldDeadline) {
        s.SplashPhase = kSplashFadeOut;
        s.SplashFadeStep = 0;
        ClearPicture(FadeTargetPicture, 0);
      }
      break;
    case kSplashFadeOut:
      FadeImageStep(FadeTargetPicture, FadeShownPicture);
      if (++s.SplashFadeStep >= kFadeSteps) {
        if (s.SplashIndex >= Startup.LogoLastIndex) {
          // This branch is reached again on every further call after the last logo, so the flag
          // keeps the first-run defaults from being applied twice.
          if (!Shell.LogoDone) {
            shell::ApplyFirstRunDefaults();
            Shell.LogoDone = 1;
            // The pacer starts afresh instead of catching up the logo's frames.
            FramePacer.LastTickTime = 0;
          }
          // Pulls the counter back after each increment, so it does not grow while the finished
          // logo is still being shown.
          s.SplashFadeStep = kFadeSteps;
        } else {
          ++s.SplashIndex;
          // The shown picture is already black after the fade-out, so only the target is loaded,
          // and later logos have a black border.
          LoadLogoPicture(s.SplashIndex, 0);
          s.SplashPhase = kSplashFadeIn;
          s.SplashFadeStep = 0;
        }
      }
      break;
    default: s.SplashPhase = kSplashLoad; break;
  }
  ShowPicture(FadeShownPicture);
  if (!Shell.LogoDone) {
    // Holding left shift gives up video memory and restarts the logo from the first picture. The
    // old surface is released before the new one is made, and clearing the permission keeps a held
    // key from doing this again.
    if (KeyPressed(kScanLeftShift) && Startup.VideoMemoryAllowed) {
      BackgroundSurface.ReleaseSurface();
      Startup.VideoMemoryAllowed = 0;
      VideoMemorySurfaces = 0;
      (void)CreateBackgroundSurface();
      s.SplashPhase = kSplashLoad;
      s.SplashIndex = 0;
    }
    // The last fade-out is left alone. Without this condition a held key would set its step back
    // to 0 on every frame and the logo would not end.
    if (LeavePressed() && !(s.SplashPhase == kSplashFadeOut && s.SplashIndex >= Startup.LogoLastIndex))
      SkipRestOfLogo();
  }
  // Holds and fades are measured in this tick, so the logo has to advance it itself.
  play::AdvanceLogicTick();
}

void DrawMainMenuScene() {
  if (Call(GetScreenHooks().menuFrankPose, false))
    Run(GetScreenHooks().drawReducedScene);
  else
    Run(GetScreenHooks().drawGameScene);
  DrawHudTexts();
  if (!PlayState.Round.InputBlocked) DrawCursorSprites();
}

void DrawRoundScreen() {
  Run(GetScreenHooks().drawGameScene);
  DrawMenuMessages();
  DrawHudTexts();
  // Without software sprites, the cursor and the sight are drawn while the target is unlocked; the
  // lock is taken back for the menu background that follows.
  if (!SpriteObjectSettings.SoftwareSpriteMode) (void)UnlockDrawTarget();
  // The sight belongs to a running round with the mouse inside the window. An open menu gets the
  // ordinary cursor instead.
  if (!PlayState.ShellFlags.RoundPaused && !PlayState.ShellFlags.StatsShowing && BehaviourValues.SightReady &&
      !PlayState.Round.InputBlocked && Input.CursorInClientArea) {
    if (MenuCommands.MenuOpen)
      DrawCursorSprites();
    else
      Run(GetScreenHooks().drawCrossHair);
  }
  if (!SpriteObjectSettings.SoftwareSpriteMode) (void)LockDrawTarget();
  DrawMenuBackground();
}

void DrawHudTexts() {
  if (Shell.GameState == kStateMainMenu) {
    if (Overlay.CreditsShown) {
      DrawCredits(CreditsModule.Credits);
    } else if (MenuCommands.MenuOpen && !BehaviourValues.IntroPlaying) {
      DrawMenu(MenuModule.Menu);
      DrawMenuNotice();
    }
  } else if (Shell.GameState == kStateRound) {
    // Statistics come first, then the running round, then the pause, and just one of them is
    // handled per frame. Weapon board, clock and HUD are therefore left out while the statistics
    // show or the round is paused.
    if (PlayState.ShellFlags.StatsShowing) {
      UpdateStatisticsScreen();
    } else if (!PlayState.ShellFlags.RoundPaused) {
      if (!PlayState.Round.ResultHudShown) Run(GetScreenHooks().drawWeaponBoard);
      UpdateRoundClock();
      Run(GetScreenHooks().drawHudPanel);
      if (MenuCommands.MenuOpen) DrawMenu(MenuModule.Menu);
    } else {
      StepStatsPanel();
    }
  }
  // Drawn last, so the board lies over the texts and panels above.
  if (MenuCommands.HighScoreBoardOpen) Run(GetScreenHooks().drawHighScoreBoard);
}

void DrawCursorSprites() {
  if (!Input.CursorInClientArea) return;
  Run(GetScreenHooks().drawCursorSprites);
}

void OpenRoundNotice() {
  Transport.ConnectionLost = 0;
  // The HUD is drawn before the capture so that it is part of the frozen picture behind the
  // notice. After an aborted load nothing is captured and the background stays as it was.
  if (!PlayState.LoadAborted) {
    Run(GetScreenHooks().drawHudPanel);
    CaptureViewToBackground();
  }
  Shell.GameState = kStateNotice;
  Screens.NoticeDeadline = Shell.Clocks.StepCounter + kNoticeSteps;
  // Kind 7 gives the command 8 | 7 << 9, that is 0xE08.
  Run(GetScreenHooks().updateInfoPanel, MessageShowCommand(kMessageNotice));
}

void UpdateRoundNotice() {
  BlitBackgroundToView(false);
  Run(GetScreenHooks().updateInfoPanel, kPanelUpdate);
  Run(GetScreenHooks().drawInfoPanel, 0);
  // A key, the mouse button or the deadline ends the notice, and the deadline counts steps, not
  // logic ticks.
  if (LeavePressed() || Shell.Clocks.StepCounter > Screens.NoticeDeadline) LeaveNetworkRound();
}

void DrawOverlayState() {
  BlitBackgroundToView(false);
  DrawOverlayScreen();
}

// Board, intro and credits fall to the default and draw nothing here.
void DrawOverlayScreen() {
  switch (Overlay.OverlayScreen) {
    case kOverlayStats: Run(GetScreenHooks().drawStatsPanel); break;
    case kOverlayNameEntry:
      if (Call(GetScreenHooks().nameEntryWantsCursor, false)) DrawCursorSprites();
      break;
    case kOverlayRoundOver:
    case kOverlayInfo: Run(GetScreenHooks().drawInfoPanel, 0); break;
    default: break;
  }
}

void DrawMenuMessages() {
  const float scroll = Call(GetScreenHooks().playLayerScroll, 0.0f);
  // The shift is the difference of two whole positions, so fractions do not add up to a drift.
  // Scrolling from 0 to 2.6 goes from 100 to 97 and gives -3; the drawn panel and the projectile
  // launcher use the same value.
  const std::int32_t pos = static_cast<std::int32_t>(100.0f - scroll);
  Screens.MessageShift = pos - Screens.MessageScrollPos;
  Screens.MessageScrollPos = pos;
  Run(GetScreenHooks().drawInfoPanel, Screens.MessageShift);
}

void UpdateFadeOut() {
  // While the session is closing the fade stands still, with FadeStep unchanged. Even the call
  // that completes the close returns, so fading goes on with the next one.
  if (Screens.NetCloseRunning) {
    // No session layer wired in: nothing to close.
    if (Call(GetScreenHooks().netCloseStep, true, kNetCloseLimitMs)) {
      Screens.NetCloseRunning = 0;
      WorldOptions.SinglePlayer = 1;
      play::LeaveNetGame();
    }
    return;
  }
  // Both pictures pass through the one background surface, so the order matters: the present view
  // is captured and copied first, and only then is the background replaced by the goal and copied
  // in turn.
  if (Shell.FadeStep == 0) {
    CaptureViewToBackground();
    CopyBackgroundToPicture(FadeShownPicture, kFadePicturePixels);
    if (Shell.FadeAction == kFadeExitSlideshow)
      ClearScreenSnapshot();
    else
      LoadBackground();
    CopyBackgroundToPicture(FadeTargetPicture, kFadePicturePixels);
  }
  if (Shell.FadeStep < kFadeSteps) FadeImageStep(FadeTargetPicture, FadeShownPicture);
  ShowPicture(FadeShownPicture);
  // Counts on after the last fading step; from then on the finished picture is simply shown again.
  ++Shell.FadeStep;
}

void StartExitSlideshow() {
  Shell.GameState = kStateSlideshow;
  // Closing is blocked while the slides run, and both ways out of the slideshow allow it again.
  Input.CloseAllowed = 0;
  Screens.SplashPhase = kSplashLoad;
  Screens.SplashFadeStep = 0;
  Screens.SplashIndex = 0;
  const bool big = SpriteObjectSettings.ScreenWidth != 640;
  os::CopyText(Screens.SlideNames[0], kSplashNameSize, big ? "SPL_A800.PIC" : "SPL_A640.PIC");
  os::CopyText(Screens.SlideNames[1], kSplashNameSize, big ? "SPL_B800.PIC" : "SPL_B640.PIC");
  Screens.SlideshowLastIndex = 1;
}

void UpdateExitSlideshow() {
  StateScreenState& s = Screens;
  const bool evenTick = EvenTickCame();
  switch (s.SplashPhase) {
    case kSplashLoad:
      ClearPicture(FadeShownPicture, 0);
      // With no slide to load, the film follows at once; the return leaves out the drawing and the
      // tick, as the state has changed.
      if (!LoadNextSlide(s.SplashIndex)) {
        GoToFilm();
        return;
      }
      s.SplashPhase = kSplashFadeIn;
      s.SplashFadeStep = 0;
      break;
    case kSplashFadeIn:
      if (evenTick) {
        FadeImageStep(FadeTargetPicture, FadeShownPicture);
        if (++s.SplashFadeStep >= kFadeSteps) {
          s.SplashPhase = kSplashHold;
          s.HoldStart = PlayState.LogicTick;
          s.HoldDeadline = PlayState.LogicTick + kSlideHoldTicks;
        }
      }
      break;
    case kSplashHold:
      // A key or the button cuts the hold short once a tick has passed since it began, but it does
      // not shorten the fades.
      if (PlayState.LogicTick > s.HoldDeadline || (LeavePressed() && PlayState.LogicTick > s.HoldStart)) {
        s.SplashPhase = kSplashFadeOut;
        s.SplashFadeStep = 0;
        // The music stops as the last slide starts to fade, not when it has gone.
        if (s.SplashIndex >= s.SlideshowLastIndex) StopMusic();
        ClearPicture(FadeTargetPicture, 0);
      }
      break;
    case kSplashFadeOut:
      FadeImageStep(FadeTargetPicture, FadeShownPicture);
      if (++s.SplashFadeStep >= kFadeSteps) {
        // On success this call has already put the next slide into the target and moved
        // SplashIndex on. If the second slide is missing, the slideshow ends here after the first.
        if (s.SplashIndex >= s.SlideshowLastIndex || !LoadNextSlide(s.SplashIndex + 1)) {
          Input.CloseAllowed = 1;
          if (s.QuitAfterSlideshow) {
            GoToFilm();
          } else {
            shell::ReturnToMainMenu();
          }
          return;
        }
        s.SplashPhase = kSplashFadeIn;
        s.SplashFadeStep = 0;
      }
      break;
    default: s.SplashPhase = kSplashLoad; break;
  }
  ShowPicture(FadeShownPicture);
  play::AdvanceLogicTick();
}

void UpdateExitFilm() {
  // Phase 0 means the film has not been started. Without its file, the request to close is posted
  // straight away.
  if (Screens.FilmPhase == 0) {
    if (!FileExists(kFilmFileName)) {
      PostCloseRequest();
      return;
    }
    (void)PlayMovie(kFilmFileName, SoundSettings.SoundVolume);
    Screens.FilmPhase = 1;
  }
  DrawMovieFrame();
  // The program is asked to close by a message once the film reports its end; this function does
  // not change the state itself.
  if (GetMovieState() == kMovieFinished) PostCloseRequest();
}

}  // namespace ui
