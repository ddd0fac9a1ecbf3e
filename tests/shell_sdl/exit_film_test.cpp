// The exit film on the real decoder through the window procedure: a generated
// FILM.DAT paused and resumed by the window's activation, finished only by its
// end message, and the close request that follows; without the decoder module no
// film, and the close request at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/clock.h"
#include "os/film.h"
#include "os/window.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "shell/game_state.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/state_screens.h"
#include "shell/window_proc.h"

namespace {

void Grey(std::int32_t index, std::uint8_t* rgb, std::int32_t w, std::int32_t h, void*) {
  for (std::int32_t i = 0; i < w * h * 3; ++i) rgb[i] = static_cast<std::uint8_t>(40 + index * 20);
}

class ExitFilmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("trx_exit_film_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    os::ClearMessages();
    ui::RenewExitFilm();
    ui::RenewStateScreens();
    shell::RenewInputState();
    (void)InitInput(nullptr, nullptr);
    OnActivateInput(1);
    (void)InitTasks();
  }
  void TearDown() override {
    RenewTasks();
    ui::RenewExitFilm();
    ui::RenewStateScreens();
    shell::RenewInputState();
    RenewInput();
    os::ClearMessages();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static bool WriteFilm(std::int32_t frames) {
    os::FilmWriteParams p;
    p.width = 32;
    p.height = 32;
    p.frames = frames;
    p.picture = Grey;
    return os::WriteFilm(kFilmFileName, p);
  }
  static void Activation(bool active) {
    os::Message m;
    m.kind = os::MessageKind::Activate;
    m.param = active ? 1 : 0;
    shell::MainWindowProc(m);
  }
  // Takes the queue: the film's messages go to the procedure, a close request is
  // only counted (the procedure would quit).
  static void Dispatch(bool* ended, bool* close) {
    os::Message m;
    while (os::TakeMessage(&m)) {
      if (m.kind == os::MessageKind::Close) {
        *close = true;
      } else if (m.kind == os::MessageKind::User && m.param == os::kFilmEndedMessage) {
        *ended = true;
        EXPECT_EQ(ui::GetMovieState(), kMovieRunning);  // the message finishes it, not the frame
        shell::MainWindowProc(m);
      }
    }
  }

  std::filesystem::path old_, dir_;
};

TEST_F(ExitFilmTest, ActivationPausesAndResumesAndTheEndMessageFinishesTheFilm) {
  ASSERT_TRUE(WriteFilm(6));  // a quarter second
  Shell.GameState = kStateFilm;
  ui::UpdateExitFilm();
  ASSERT_EQ(ui::GetMovieState(), kMovieRunning);
  Activation(false);
  EXPECT_EQ(ui::GetMovieState(), kMoviePaused);
  Activation(false);  // a second loss of the focus keeps it paused
  EXPECT_EQ(ui::GetMovieState(), kMoviePaused);
  Activation(true);
  EXPECT_EQ(ui::GetMovieState(), kMovieRunning);

  bool ended = false, close = false;
  const std::uint32_t start = os::MilliTime();
  while (!close && os::MilliTime() - start < 10000) {
    ui::UpdateExitFilm();
    Dispatch(&ended, &close);
    os::SleepMs(5);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(close);
  EXPECT_EQ(ui::GetMovieState(), kMovieFinished);
  EXPECT_EQ(Movie.film, nullptr);
  // Activation after the end touches nothing.
  Activation(false);
  Activation(true);
  EXPECT_EQ(ui::GetMovieState(), kMovieFinished);
}

TEST_F(ExitFilmTest, AStaleEndMessageWithoutAFilmIsHarmless) {
  os::Message m;
  m.kind = os::MessageKind::User;
  m.param = os::kFilmEndedMessage;
  EXPECT_EQ(shell::MainWindowProc(m), 0);
  EXPECT_EQ(ui::GetMovieState(), kMovieIdle);
}

#ifdef TRX_FILM_MAKER
// A game whose decoder module is missing plays no film, as without FILM.DAT: the
// film state asks to close at once, and stderr says what is missing. A process of
// its own, which has loaded no module yet; the film is made by the tool.
TEST_F(ExitFilmTest, WithoutItsDecoderModuleTheGameClosesWithoutAFilm) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string missing = (dir_ / "elsewhere" / "trandolux_film.so").string();
        os::UseFilmModule(missing.c_str());
        const std::string make = std::string("'") + TRX_FILM_MAKER + "' " + kFilmFileName + " 0.5";
        if (std::system(make.c_str()) != 0) std::exit(2);
        Shell.GameState = kStateFilm;
        ui::UpdateExitFilm();
        bool ended = false;
        bool close = false;
        Dispatch(&ended, &close);
        std::exit(close && !ended && ui::GetMovieState() == kMovieFinished && !Movie.film ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "The film decoder .*elsewhere/trandolux_film.so could not be loaded");
}
#endif

}  // namespace
