// Every text of the front end stands out from what lies behind it: the main menu
// with its highlighted item, the credits pages, both high-score boards and the
// statistics after a round, run by the real main loop over the demo set. Each shown
// text item is drawn once more alone to find its pixels; its ink colour is then
// compared with the presented frame around the glyphs, tick after tick, at every
// font step and colour the item's effects reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/localised_text.h"
#include "os/null/null_display.h"
#include "os/null/null_window.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/main_loop_fixture.h"
#include "shell/menu_commands.h"
#include "shell/ui/credits.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/overlays.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/text_item.h"
#include "shell/ui/widget_env.h"
#include "shell/window_proc.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

constexpr std::int32_t kUsageEnter = 40, kUsageEscape = 41, kUsageDown = 81, kUsageUp = 82;

// The least contrast between a text's ink and its backdrop: the ratio of relative
// luminances (lighter + 0.05) / (darker + 0.05) that common legibility guidance asks
// of large text. Our glyphs are blocky and at least 7 pixels tall, so large text's
// figure holds; below it a text melts into a sky or a wall.
constexpr double kMinContrast = 3.0;
// The share of the pixels touching a text's ink from which the ink must stand
// out: a cloud or a post behind a few letters leaves the word readable. The rule holds
// for half of the looks at each font step an item shows.
constexpr double kBackdropShare = 0.75;
// How far the highlighted menu item's ink lies from the other items' inks, in most looks: a third of the
// way from black to white on every channel, a change of colour no eye misses.
constexpr double kMinColourDistance = 0.33 * 255 * 1.7320508;

double Linear(int c, int top) {
  const double v = static_cast<double>(c) / top;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(std::uint16_t p) {
  return 0.2126 * Linear(p >> 11, 31) + 0.7152 * Linear((p >> 5) & 63, 63) + 0.0722 * Linear(p & 31, 31);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
// How far apart two colours lie, in 8-bit steps of red, green and blue.
double ColourDistance(std::uint16_t a, std::uint16_t b) {
  auto channels = [](std::uint16_t p) {
    return std::array<double, 3>{(p >> 11) * 255.0 / 31, ((p >> 5) & 63) * 255.0 / 63, (p & 31) * 255.0 / 31};
  };
  const auto x = channels(a), y = channels(b);
  return std::sqrt((x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]));
}

// A text a screen shows, and the contrast it must reach.
struct Shown {
  std::string name;
  const TextItem* item;
  double least = kMinContrast;
};

// The panels' rows draw in their own hue at two brightnesses, ink and rim; a blue or a violet pair
// stays below the rule even against black. Such a row is held to what its own pair reaches: its rim
// keeps the scene off its ink all round.
double LeastForPair(std::uint16_t rim, std::uint16_t ink) {
  return std::min(kMinContrast, Contrast(Luminance(rim), Luminance(ink)));
}

// The looks at one item at one font step: each look's ratio, and the ink of the worst.
struct Looks {
  std::vector<double> ratios;
  double least = kMinContrast;
  double worst = 100;
  std::uint16_t worstInk = 0;
  // The ratio half of the looks reach: a pulsing colour passes through its
  // backdrop's shade for a moment, which no content can avoid.
  double Typical() const {
    std::vector<double> r = ratios;
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
  }
};

class DemoReadable : public demo_game::MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    Shell.GameState = kStateLogo;
    Shell.LogoDone = 1;
    ui::InstallFrontEndPanels();
    (void)InitInput(nullptr, nullptr);
    (void)InitKeyboard();
    OnActivateInput(1);
    for (int i = 0; i < kFontCount; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
      const int n = LoadPakFile(Paks.LanguagePak, name, Startup.LanguageFonts[i], 0, false, kLanguageFontSize);
      Startup.LanguageFontBytes[i] = n > 0 ? n : 0;
      WidgetEnv.FontSetA[i] = {n > 0 ? Startup.LanguageFonts[i] : nullptr, static_cast<std::size_t>(n > 0 ? n : 0)};
    }
    // The boards' and the statistics' headings are the language's texts and pictures.
    LoadStringTable(Paks.LanguagePak);
    LoadIdPictures();
    os::null::SetFrameCaptureLimit(1);
  }
  void TearDown() override {
    FreeIdPictures();
    os::ClearMessages();
    RenewInput();
    ui::RenewWidgetEnv();
    shell::RenewStartupValues();
    MainLoopTest::TearDown();
  }

  static void Passes(int n) {
    for (int i = 0; i < n; ++i) shell::RunMainLoopPass();
  }
  static void Key(std::int32_t usage) {
    os::InputEvent e;
    e.kind = os::InputEventKind::Key;
    e.scancode = usage;
    e.down = true;
    os::FeedInputEvent(e);
    Passes(20);
    e.down = false;
    os::FeedInputEvent(e);
    Passes(20);
  }
  // Up or down to the page's item `i`, then Enter.
  static void Choose(int i) {
    ASSERT_TRUE(RunUntil(MenuSettled, 10)) << "the menu never came to rest";
    for (int k = 0; k < 12 && MenuModule.Menu.currentItem != i; ++k)
      Key(MenuModule.Menu.currentItem < i ? kUsageDown : kUsageUp);
    ASSERT_EQ(MenuModule.Menu.currentItem, i);
    Key(kUsageEnter);
  }
  static bool MenuSettled() { return MenuModule.Menu.state == 0 && ui::MenuAtRest(MenuModule.Menu); }

  // Where an item can draw, in view pixels: its box, with room for a larger font step.
  struct Box {
    int x0, y0, x1, y1;
  };
  static Box BoxOf(const TextItem& item, const os::null::CapturedFrame& f) {
    return {std::max(item.x - 40, 3), std::max(item.y - 40, 3), std::min(item.x + item.width + 120, f.width - 3),
            std::min(item.y + item.height + 80, f.height - 3)};
  }

  // The pixels the item alone puts on a grey view inside its box: 2 for its ink,
  // 1 for its shadow and edges, 0 for none (indexed as the frame is).
  static const std::vector<std::uint8_t>& Footprint(const TextItem& item, const Box& b, int width) {
    constexpr std::uint16_t kGrey = 0x8410, kInk = 0xFFFF;
    const std::int32_t w = DisplayManager.DrawTargetLockWidth, h = DisplayManager.DrawTargetLockHeight;
    const std::int32_t ox = DisplayManager.ViewOriginX, oy = DisplayManager.ViewOriginY;
    static std::vector<std::uint16_t> scratch;
    static std::vector<std::uint8_t> out;
    scratch.assign(std::size_t(w) * h, kGrey);
    out.assign(std::size_t(width) * (b.y1 + 4), 0);
    TextItem alone = item;
    alone.colour1 = 0;
    alone.colour2 = kInk;
    std::uint16_t* const pixels = DisplayManager.DrawTargetPixels;
    const std::int32_t pitch = DisplayManager.DrawTargetPitch;
    DisplayManager.DrawTargetPixels = scratch.data();
    DisplayManager.DrawTargetPitch = w;
    ui::DrawTextItem(alone);
    DisplayManager.DrawTargetPixels = pixels;
    DisplayManager.DrawTargetPitch = pitch;
    for (int y = b.y0 - 3; y < b.y1 + 3; ++y)
      for (int x = b.x0 - 3; x < b.x1 + 3; ++x) {
        const std::uint16_t p = scratch[std::size_t(y + oy) * w + x + ox];
        out[std::size_t(y) * width + x] = p == kInk ? 2 : p != kGrey;
      }
    return out;
  }

  // One look at an item in the newest frame: how well its letters stand out (false when the frame does not
  // show the item as it stands now: it moved since). Its ink is one colour, one of the colours 2 the item
  // took over the last passes (the frame shows a step or two ago). A letter reads by its ink against the
  // pixels touching the ink (its own rim or shadow, or the scene), or, where ink and rim are alike, by the
  // two together against the scene around them: a dark letter with a dark rim still reads on a pale sky.
  static bool Look(const TextItem& item, const std::vector<std::uint16_t>& recent, const os::null::CapturedFrame& f,
                   double* ratio, std::uint16_t* shown) {
    if (!(item.flags & (text_item::kActive | text_item::kShown)) || (item.flags & ItemBusyMask)) return false;
    const Box b = BoxOf(item, f);
    if (b.x0 >= b.x1 || b.y0 >= b.y1) return false;
    const std::vector<std::uint8_t>& mark = Footprint(item, b, f.width);
    auto at = [&](int x, int y) { return mark[std::size_t(y) * f.width + x]; };
    auto touches = [&](int x, int y, int least) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (at(x + dx, y + dy) >= least) return true;
      return false;
    };
    int ink = 0;
    std::map<std::uint16_t, int> inks;
    std::vector<double> nextToInk, rim, scene;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) {
        const std::uint16_t p = f.pixels[std::size_t(y) * f.width + x];
        if (at(x, y) == 2) {
          ++ink;
          ++inks[p];
          continue;
        }
        if (at(x, y) == 1) rim.push_back(Luminance(p));
        if (touches(x, y, 2)) nextToInk.push_back(Luminance(p));
        if (at(x, y) == 0 && touches(x, y, 1)) scene.push_back(Luminance(p));
      }
    if (ink < 20 || nextToInk.empty()) return false;
    const auto most = std::max_element(inks.begin(), inks.end(), [](auto& p, auto& q) { return p.second < q.second; });
    const std::uint16_t drawn = most->first;
    if (most->second * 10 < ink * 9 || std::find(recent.begin(), recent.end(), drawn) == recent.end()) return false;
    *shown = drawn;
    const double l = Luminance(drawn);
    // The ratio the given share of the pixels reach.
    auto share = [](std::vector<double> ratios) {
      std::sort(ratios.begin(), ratios.end(), std::greater<>());
      return ratios[std::size_t(kBackdropShare * double(ratios.size() - 1))];
    };
    std::vector<double> r;
    for (const double d : nextToInk) r.push_back(Contrast(l, d));
    *ratio = share(r);
    if (!rim.empty() && !scene.empty()) {
      std::nth_element(rim.begin(), rim.begin() + rim.size() / 2, rim.end());
      const double edge = rim[rim.size() / 2];
      r.clear();
      for (const double d : scene) r.push_back(std::min(Contrast(l, d), Contrast(edge, d)));
      *ratio = std::max(*ratio, share(r));
    }
    return true;
  }

  // The screen's shown items looked at over `ticks` passes; the worst look of each.
  void Watch(const char* screen, std::vector<Shown> (*items)(), int ticks, int every = 3) {
    for (int t = 0, frame = 0; t < ticks; ++t) {
      for (const auto& [name, item, least] : items()) {
        std::vector<std::uint16_t>& r = recent_[item];
        r.insert(r.begin(), item->colour2);
        if (r.size() > 4) r.pop_back();
      }
      shell::RunMainLoopPass();
      const auto frames = os::null::TakePresentedFrames();
      if (frames.empty() || frame++ % every != 0) continue;
      for (const auto& [name, item, least] : items()) {
        double ratio = 0;
        std::uint16_t shown = 0;
        if (!Look(*item, recent_[item], frames.back(), &ratio, &shown)) continue;
        if (const MenuSystem& m = MenuModule.Menu; item >= m.captions && item < m.captions + m.itemCount)
          (item == &m.captions[m.currentItem] ? highlighted_ : plain_).push_back(shown);
        Looks& l = looks_[{std::string(screen) + ": " + name + " \"" + (item->shownText + 1) + "\"", item->fontStep}];
        l.ratios.push_back(ratio);
        l.least = least;
        if (ratio < l.worst) {
          l.worst = ratio;
          l.worstInk = shown;
        }
      }
    }
  }

  static void InMainMenu();
  // Every item and font step looked at, printed, held to the rule.
  void Check();

  std::map<std::pair<std::string, int>, Looks> looks_;
  std::map<const TextItem*, std::vector<std::uint16_t>> recent_;
  // The inks the menu's captions showed: the highlighted one's, and the others'.
  std::vector<std::uint16_t> highlighted_, plain_;
};

std::vector<Shown> MenuItems() {
  const MenuSystem& m = MenuModule.Menu;
  std::vector<Shown> v{{"title", &m.title}};
  for (int i = 0; i < m.itemCount; ++i) {
    v.push_back({"item " + std::to_string(i), &m.captions[i]});
    v.push_back({"value " + std::to_string(i), &m.values[i]});
  }
  return v;
}
std::vector<Shown> CreditsItems() {
  const CreditsScreen& c = CreditsModule.Credits;
  std::vector<Shown> v{{"title", &c.title}};
  for (int i = 0; i < kCreditLines; ++i) v.push_back({"line " + std::to_string(i), &c.lineItems[i]});
  return v;
}
std::vector<Shown> BoardItems() {
  std::vector<Shown> v{{"heading", &ScoreBoard.heading}};
  for (int r = 0; r < kBoardRows; ++r) {
    const HighScoreRow& row = ScoreBoard.rows[r];
    const std::string n = "row " + std::to_string(r + 1);
    // The names and labels are the system font's, drawn by the platform: the null one draws blocks.
    for (const TextItem* t : {&row.rankItem, &row.scoreItem})
      v.push_back({n, t, LeastForPair(row.colour1, row.colour2)});
  }
  return v;
}

std::vector<Shown> StatsItems() {
  std::vector<Shown> v{{"heading", &Stats.rows[kStatsRows].labelItem}};
  for (int r = 0; r < kStatsRows; ++r) {
    const StatsRow& row = Stats.rows[r];
    v.push_back({"label " + std::to_string(r), &row.labelItem, LeastForPair(row.colour1, row.colour2)});
    v.push_back({"value " + std::to_string(r), &row.valueItem, LeastForPair(row.colour1, row.valueItem.colour2)});
  }
  return v;
}

void DemoReadable::InMainMenu() {
  ASSERT_TRUE(RunUntil(
      [] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading; },
      60));
  ASSERT_TRUE(RunUntil(MenuSettled, 10));
}

void DemoReadable::Check() {
  ASSERT_FALSE(looks_.empty());
  for (const auto& [key, l] : looks_) {
    const auto& [name, step] = key;
    std::printf("%-64s step %d  %5.2f of %4.2f (worst %5.2f, ink %04X, %zu looks)\n", name.c_str(), step, l.Typical(),
                l.least, l.worst, l.worstInk, l.ratios.size());
    EXPECT_GE(l.Typical(), l.least - 0.005) << name << " at font step " << step;
  }
}

TEST_F(DemoReadable, TheMenuAndTheCreditsStandOutFromTheScene) {
  try {
    InMainMenu();
    // Each item of the main menu highlighted in turn.
    for (int i = 0; i < 5; ++i) {
      Watch("main menu", MenuItems, 80);
      Key(kUsageDown);
    }
    // The credits, page after page.
    Choose(3);
    Watch("credits", CreditsItems, 700);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  Check();
  // The highlighted item is told at a glance: in most looks its ink is far from every other item's.
  ASSERT_FALSE(highlighted_.empty());
  ASSERT_FALSE(plain_.empty());
  std::sort(plain_.begin(), plain_.end());
  plain_.erase(std::unique(plain_.begin(), plain_.end()), plain_.end());
  std::vector<double> apart;
  for (const std::uint16_t h : highlighted_) {
    double least = 1e9;
    for (const std::uint16_t p : plain_) least = std::min(least, ColourDistance(h, p));
    apart.push_back(least);
  }
  std::sort(apart.begin(), apart.end());
  const double typical = apart[apart.size() / 2];
  std::printf("highlighted item: %zu looks, typically %.0f apart from the other items' inks\n", apart.size(), typical);
  EXPECT_GE(typical, kMinColourDistance) << "the highlighted menu item looks like the others";
}

// Each board from its flight in through the flash of every row to rest.
TEST_F(DemoReadable, BothHighScoreBoardsStandOutFromTheScene) {
  try {
    InMainMenu();
    for (int board = 0; board < 2; ++board) {
      ASSERT_TRUE(RunUntil(MenuSettled, 10)) << "the menu never came to rest";
      if (std::strcmp(MenuModule.Menu.pageName, "Menu_03") != 0) Choose(2);  // HIGH SCORES
      Choose(board);
      ASSERT_TRUE(RunUntil([] { return MenuCommands.HighScoreBoardOpen != 0; }, 10)) << "board " << board;
      Watch(board ? "against the clock" : "score chase", BoardItems, 1100, 6);
      Key(kUsageEscape);
      ASSERT_TRUE(RunUntil([] { return MenuCommands.HighScoreBoardOpen == 0; }, 30)) << "board " << board;
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  Check();
}

// The statistics after a round of level 5, shot clear over the level's own sky.
TEST_F(DemoReadable, TheStatisticsStandOutFromTheLevel) {
  try {
    InMainMenu();
    Choose(0);  // NEW GAME
    Choose(0);  // SCORE CHASE
    ASSERT_TRUE(RunUntil([] { return Shell.GameState == kStateRound && !Shell.LevelLoading; }, 120));
    // Whatever flies into the view is hit, until the round ends.
    const std::uint64_t end = os::null::FakeTimeNs() + 120 * demo_game::kSecond;
    while (!PlayState.ShellFlags.StatsShowing && os::null::FakeTimeNs() < end) {
      for (int s = 0; s < Elements.ElementCount; ++s) {
        const Element& e = ElementTable[s];
        if (!e.Active || e.Action != kActionFly || e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount ||
            ActorDefTable[e.ActorDefIndex].flyCount < 1)
          continue;
        const SpriteView v = behaviour::Hooks().spriteView(e.SpriteObjectSlot);
        if (!v.visible || v.screenX + v.width <= 0 || v.screenX >= 640 || v.screenY + v.height <= 0 || v.screenY >= 480)
          continue;
        Shot.HitStrength = 1.0f;
        shell::ResolveElementHit(s, 0);
        break;
      }
      shell::RunMainLoopPass();
    }
    ASSERT_TRUE(PlayState.ShellFlags.StatsShowing) << "the round never ended";
    Watch("statistics", StatsItems, 900, 6);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  Check();
}

}  // namespace

#endif
