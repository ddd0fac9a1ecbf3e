// The system fonts with the machine's own font set, not the test programs' own:
// a face the machine lacks never comes back slanted, nor bolder or lighter than
// asked, and what is drawn fits the width measured.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/fonts.h"

namespace {

// The machine's font configuration for the length of a test.
class MachineFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* own = std::getenv("TRX_TEST_FONTS_CONF");
    const char* now = std::getenv("FONTCONFIG_FILE");
    if (own && now && std::string(own) == now) {
      saved_ = now;
      unsetenv("FONTCONFIG_FILE");
    }
    ASSERT_TRUE(os::StartFonts());
  }
  void TearDown() override {
    os::StopFonts();
    if (!saved_.empty()) setenv("FONTCONFIG_FILE", saved_.c_str(), 1);
  }
  std::string saved_;
};

// The family the machine itself gives for a pattern.
std::string MachineFamily(const char* pattern) {
  const std::string cmd = std::string("fc-match -f '%{family}' '") + pattern + "' 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char line[256] = "";
  const bool any = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return any ? line : "";
}

struct Drawn {
  int width = 0;
  std::vector<std::uint16_t> pixels;  // kRoom columns wider than measured
};
constexpr int kRoom = 24, kHeight = 24;

Drawn Draw(os::Font* font, const std::string& text) {
  Drawn d;
  int cy = 0;
  if (os::MeasureText(font, text.data(), text.size(), &d.width, &cy) != os::FontResult::Ok) return d;
  const int w = d.width + kRoom;
  d.pixels.assign(std::size_t(w) * kHeight, os::kFontPaper);
  const os::MonoBitmap target{d.pixels.data(), w, w, kHeight};
  EXPECT_EQ(os::DrawText(font, text.data(), text.size(), 0, 0, target), os::FontResult::Ok);
  return d;
}

TEST_F(MachineFonts, AMissingBoldFaceIsDrawnUprightBoldAndWhole) {
  const bool machineHasIt = MachineFamily("Comic Sans MS:bold").find("Comic Sans") != std::string::npos;
  os::Font* asked = os::OpenFont("Comic Sans MS", kHeight, os::kFontWeightBold, 0);
  os::Font* sans = os::OpenFont("DejaVu Sans", kHeight, os::kFontWeightBold, 0);
  ASSERT_NE(asked, nullptr);
  ASSERT_NE(sans, nullptr);
  for (const char* text : {"UP", "LEFT", "RIGHT", "F", "BRAMWELL"}) {
    SCOPED_TRACE(text);
    const Drawn a = Draw(asked, text);
    ASSERT_GT(a.width, 0);
    const int w = a.width + kRoom;
    int inkPast = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = a.width; x < w; ++x) inkPast += a.pixels[std::size_t(y) * w + x] == os::kFontInk;
    EXPECT_EQ(inkPast, 0) << "ink beyond the measured width";
    // Not the machine's own face: the project's upright bold sans in its place.
    if (!machineHasIt) {
      const Drawn s = Draw(sans, text);
      EXPECT_EQ(a.width, s.width);
      EXPECT_TRUE(a.pixels == s.pixels) << "drawn in another face than the upright bold sans";
    }
  }
  os::CloseFont(asked);
  os::CloseFont(sans);
}

}  // namespace
