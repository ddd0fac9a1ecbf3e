// The film service on its real decoder: the decoder module loaded only for a film,
// generated films written and decoded back to their pictures and sound, a film
// played on the clock to its end message, films without pictures, and damaged or
// foreign files refused without a crash.
#include "os/film.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/sound.h"
#include "os/window.h"
#include "support/mapped_files.h"

namespace {

// Pictures of one colour each: red for the first half, blue for the rest.
void TwoColours(std::int32_t index, std::uint8_t* rgb, std::int32_t w, std::int32_t h, void* user) {
  const int frames = *static_cast<const int*>(user);
  const bool first = index < frames / 2;
  for (std::int32_t i = 0; i < w * h; ++i) {
    rgb[3 * i] = first ? 255 : 0;
    rgb[3 * i + 1] = 0;
    rgb[3 * i + 2] = first ? 0 : 255;
  }
}

void Square(std::int64_t first, std::int16_t* stereo, std::int32_t count, void*) {
  for (std::int32_t i = 0; i < count; ++i) stereo[2 * i] = stereo[2 * i + 1] = ((first + i) / 50) % 2 ? 8000 : -8000;
}

class FilmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("trx_film_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // A film of `frames` pictures at 25 per second and the same length of sound.
  bool Write(const std::string& path, int frames, bool pictures, bool sound) {
    frames_ = frames;
    os::FilmWriteParams params;
    params.width = 64;
    params.height = 48;
    params.fps = 25;
    params.frames = frames;
    params.picture = pictures ? TwoColours : nullptr;
    params.soundFrames = sound ? std::int64_t{frames} * 44100 / 25 : 0;
    params.sound = sound ? Square : nullptr;
    params.user = &frames_;
    return os::WriteFilm(path.c_str(), params);
  }
  static void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path dir_;
  int frames_ = 0;
};

// FFmpeg's libraries come with the decoder module, and only once a film is written
// or opened. A process of its own, which no earlier film has touched.
TEST_F(FilmTest, TheDecoderIsMappedOnlyOnceAFilmIsWrittenOrOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto say = [this](const char* what) {
          std::fprintf(stderr, "%s\n", what);
          std::filesystem::remove_all(dir_);
          std::exit(1);
        };
        std::set<std::string> maps = testmaps::MappedFiles();
        if (testmaps::Maps(maps, "trandolux_film") || testmaps::Maps(maps, "libavcodec"))
          say("the decoder is mapped before any film");
        if (!Write(Path("film.avi"), 4, true, true)) say("no film written");
        maps = testmaps::MappedFiles();
        if (!maps.count(std::filesystem::canonical(TRX_FILM_MODULE).string())) say("not the build's module");
        if (!testmaps::Maps(maps, "libavcodec") || !testmaps::Maps(maps, "libavformat")) say("no FFmpeg with it");
        os::Film* film = os::OpenFilm(Path("film.avi").c_str(), nullptr);
        if (!film) say("the film does not open");
        os::CloseFilm(film);
        std::filesystem::remove_all(dir_);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FilmTest, AGeneratedFilmDecodesToItsPicturesAndSound) {
  const std::string path = Path("film.avi");
  ASSERT_TRUE(Write(path, 20, true, true));
  os::FilmInfo info;
  os::Film* film = os::OpenFilm(path.c_str(), &info);
  ASSERT_NE(film, nullptr);
  EXPECT_TRUE(info.hasVideo);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  os::CloseFilm(film);

  os::FilmDecodeCounts c;
  ASSERT_TRUE(os::DecodeWholeFilm(path.c_str(), &c));
  EXPECT_EQ(c.pictures, 20);
  EXPECT_NEAR(static_cast<double>(c.sampleFrames), 20 * 44100 / 25, 2048);
  EXPECT_GT(c.sampleSum, 0);
  // RGB565 after a lossy round trip: red first, blue last.
  EXPECT_GE(c.firstPixel >> 11, 28);
  EXPECT_LE(c.firstPixel & 0x1F, 3);
  EXPECT_GE(c.lastPixel & 0x1F, 28);
  EXPECT_LE(c.lastPixel >> 11, 3);
}

TEST_F(FilmTest, AFilmPlaysOnTheClockToItsEndMessage) {
  const std::string path = Path("short.avi");
  ASSERT_TRUE(Write(path, 8, true, true));  // 0.32 s
  os::ClearMessages();
  os::Film* film = os::OpenFilm(path.c_str(), nullptr);
  ASSERT_NE(film, nullptr);
  EXPECT_EQ(os::FilmFrame(film, nullptr, nullptr), nullptr);
  os::SetFilmPaused(film, false);
  const std::uint32_t start = os::MilliTime();
  std::uint64_t serial = 0;
  while (os::PumpFilm(film) && os::MilliTime() - start < 5000) os::SleepMs(5);
  EXPECT_FALSE(os::PumpFilm(film));
  std::int32_t w = 0, h = 0;
  EXPECT_NE(os::FilmFrame(film, &w, &h, &serial), nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_GE(serial, 2u);
  bool ended = false;
  os::Message m;
  while (os::TakeMessage(&m))
    if (m.kind == os::MessageKind::User && m.param == os::kFilmEndedMessage) ended = true;
  EXPECT_TRUE(ended);
  os::CloseFilm(film);
}

// With a sound device open the film's sound is one more stream of its mixer: the
// device's output carries the tone from the first pump (before any sound is
// decoded the stream is silent, never stale).
TEST_F(FilmTest, AFilmsSoundIsMixedIntoTheOpenDevice) {
  const std::string path = Path("loud.avi");
  ASSERT_TRUE(Write(path, 10, true, true));
  os::AudioDevice* device = nullptr;
  ASSERT_EQ(os::OpenAudioDevice(&device, os::AudioOutput::None), os::AudioResult::Ok);
  os::Film* film = os::OpenFilm(path.c_str(), nullptr);
  ASSERT_NE(film, nullptr);
  os::SetFilmVolume(film, 0);
  os::SetFilmPaused(film, false);
  std::vector<std::int16_t> out(2 * 1024);
  std::int64_t loudest = 0;
  const std::uint32_t start = os::MilliTime();
  while (os::PumpFilm(film) && os::MilliTime() - start < 5000) {
    os::RenderAudio(device, out.data(), 1024);
    for (const std::int16_t v : out) loudest = std::max<std::int64_t>(loudest, std::abs(v));
    os::SleepMs(5);
  }
  EXPECT_GT(loudest, 1000);
  os::CloseFilm(film);
  os::CloseAudioDevice(device);
}

TEST_F(FilmTest, AFilmWithoutPicturesStillEnds) {
  const std::string path = Path("sound.avi");
  ASSERT_TRUE(Write(path, 5, false, true));
  os::FilmInfo info;
  os::Film* film = os::OpenFilm(path.c_str(), &info);
  ASSERT_NE(film, nullptr);
  EXPECT_FALSE(info.hasVideo);
  EXPECT_TRUE(info.hasAudio);
  os::SetFilmPaused(film, false);
  const std::uint32_t start = os::MilliTime();
  while (os::PumpFilm(film) && os::MilliTime() - start < 5000) os::SleepMs(5);
  EXPECT_FALSE(os::PumpFilm(film));
  EXPECT_EQ(os::FilmFrame(film, nullptr, nullptr), nullptr);
  os::CloseFilm(film);
}

TEST_F(FilmTest, DamagedAndForeignFilesAreRefused) {
  const std::string good = Path("good.avi");
  ASSERT_TRUE(Write(good, 10, true, true));
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 200u);
  WriteText(Path("cut.avi"), bytes.substr(0, 100));
  WriteText(Path("text.dat"), "not a film at all, only words");
  WriteText(Path("empty.dat"), "");
  WriteText(Path("list.m3u"), "#EXTM3U\n" + good + "\n");
  WriteText(Path("concat.txt"), "ffconcat version 1.0\nfile '" + good + "'\n");
  std::filesystem::create_directories(Path("dir.avi"));
  for (const char* name : {"cut.avi", "text.dat", "empty.dat", "list.m3u", "concat.txt", "dir.avi", "missing.avi"}) {
    const std::string p = Path(name);
    EXPECT_EQ(os::OpenFilm(p.c_str(), nullptr), nullptr) << name;
    EXPECT_FALSE(os::DecodeWholeFilm(p.c_str(), nullptr)) << name;
  }
  // Only local files: a network address is never opened.
  EXPECT_EQ(os::OpenFilm("http://127.0.0.1:9/film.avi", nullptr), nullptr);
  // Bytes damaged in the middle decode without a crash, whatever they give.
  std::string broken = bytes;
  for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 400 && i < broken.size(); ++i) broken[i] ^= 0x5A;
  WriteText(Path("broken.avi"), broken);
  os::FilmDecodeCounts c;
  (void)os::DecodeWholeFilm(Path("broken.avi").c_str(), &c);
  EXPECT_LE(c.pictures, 10);
}

}  // namespace
