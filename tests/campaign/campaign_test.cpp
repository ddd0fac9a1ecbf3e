// Every demo level played by a bot in both game modes, through the game's own
// start-up, menus, level loads, round ticks and screens after a round, on the null
// backend: its clock moves only as the game waits, and the timer and sound threads
// run on it, so a whole round takes seconds. The bot reads where the game drew its
// sprites and which elements are targets, as a test fixture may, and aims, fires
// and reloads with pointer events; it types its name into the name entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/sprite_object.h"
#include "os/dialogs.h"
#include "os/keyboard.h"
#include "os/null/null_clock.h"
#include "os/null/null_dialogs.h"
#include "os/null/null_display.h"
#include "os/null/null_sound.h"
#include "os/null/null_timer.h"
#include "os/null/null_window.h"
#include "os/settings_store.h"
#include "platform/tasks.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/netui/dialog_model.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/window_proc.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"
#include "support/demo_levels.h"
#include "support/io_fixture.h"
#include "support/window_input.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

namespace fs = std::filesystem;
using window_input::Button;
using window_input::Key;
using window_input::Move;

constexpr std::uint64_t kMs = 1'000'000ull;
constexpr std::int32_t kUsageEnter = 40, kUsageDown = 81;
constexpr const char* kBotName = "BOT";

// The 17 ms timer and the sound task as their threads would run them, at their
// times on the scripted clock: each wait of the game that moves it runs them.
struct ScriptedThreads {
  std::uint64_t nextTimer = 0, nextSound = 0;
  bool sound = false;
};
ScriptedThreads g_threads;

void RunThreadsUntil(std::uint64_t now) {
  while (now >= g_threads.nextTimer) {
    g_threads.nextTimer += 17 * kMs;
    (void)os::null::FireTimer(TaskLayer.TaskSlots[kTimerTaskSlot].id.load());
  }
  while (g_threads.sound && now >= g_threads.nextSound) {
    g_threads.nextSound += 50 * kMs;
    (void)os::null::RenderSound(2205);  // what the device played meanwhile
    SoundTick();
  }
}

double Seconds() { return double(os::null::FakeTimeNs()) / 1e9; }

void Pass() { shell::RunMainLoopPass(); }
void Passes(int n) {
  for (int i = 0; i < n; ++i) Pass();
}
// Passes until `done`; false once `seconds` of the clock went by first.
template <typename Done>
bool PassUntil(Done done, double seconds) {
  const double end = Seconds() + seconds;
  while (!done()) {
    if (Seconds() > end) return false;
    Pass();
  }
  return true;
}

bool MenuAtRest() { return MenuModule.Menu.state == 0 && ui::MenuAtRest(MenuModule.Menu); }
bool InMainMenu() {
  return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading &&
         MenuAtRest();
}
// A key held for a few ticks, then the menu at rest again.
void Tap(std::int32_t usage) {
  Key(usage, true);
  Passes(20);
  Key(usage, false);
  (void)PassUntil(MenuAtRest, 10);
}

// The round as a player plays it: no load, pause, overlay or fade-in between.
bool InPlay() {
  return Shell.GameState == kStateRound && !Shell.LevelLoading && !PlayState.ShellFlags.RoundPaused &&
         !PlayState.MenuOverlay && Timer.SceneFadeInCountdown.load() == 0;
}

// A prop: it stays and answers shots.
bool IsProp(int a) { return (a >= kActionStay && a <= kActionByShootSpeedupDec) || a == kActionByShootDecGravity; }

// What a player takes for a target: something alive that flies, a prop that is
// armed, a pick-up; never an egg (it costs points) or what pays a minus.
bool LooksLikeATarget(const Element& e) {
  if (e.ActorDefIndex < 0 || !e.Active || !e.Destroyable || e.IsWater || e.Hidden) return false;
  if (e.ActorDefIndex < ActorDefs.ActorDefCount && ActorDefTable[e.ActorDefIndex].shotsPass) return false;
  if (e.InitialPower > 10000) return false;
  const int a = e.Action;
  const bool flies = a == kActionFly || a == kActionFlyDown || a == kActionInsertion || a == kActionAvoid ||
                     a == kActionTurnBack || a == kActionEscapeBack;
  const bool prop = IsProp(a);
  if (prop && a == kActionByShootOne) {
    // A prop whose picture now takes no shot is spent: a lamp shot out.
    const ActorDef& d = ActorDefTable[e.ActorDefIndex];
    if (e.FlyFrame < 0 || e.FlyFrame >= kInsRecipeSlots || d.insShootLimit[e.FlyFrame] == 0) return false;
  }
  return flies || (prop && e.Power > 0) || a == kActionWeapon;
}

struct BotTally {
  int shots = 0, reloads = 0, pans = 0, idle = 0, panDirection = 1, stuck = 0, switches = 0, lastHit = -1;
  std::uint32_t weaponsFired = 0;
  // The element kinds a shot of this round changed: a kind not hit yet is worth a look.
  std::vector<bool> kindsHit = std::vector<bool>(kActorDefCount, false);
  // Shots in a row that left the element and the score as they were (behind scenery, a gap in its picture, a
  // prop that takes several): after a few it is passed over until the view moves.
  int misses[kElementCount] = {};
};
BotTally g_bot;

// What a shot that tells changes: the element's state or the score.
struct HitMarks {
  std::int16_t action, power, recipe;
  std::uint8_t active;
  std::int32_t score;
  bool operator==(const HitMarks&) const = default;
};
HitMarks MarksOf(const Element& e) { return {e.Action, e.Power, e.FlyFrame, e.Active, Points.Score}; }

struct Aim {
  int slot = -1, x = 0, y = 0;
  double worth = -1e9;
};

// The target worth most on screen: what the round counts first, then by its
// points, the nearest of equals; one that the last shots left as it was, last.
// The middle of its sprite, away from the edges where the pointer scrolls the view.
Aim ChooseTarget() {
  Aim best;
  const int w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (!LooksLikeATarget(e) || e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount) continue;
    const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
    if (!o || !o->visible) continue;
    const int x = o->screenX + o->frameWidth / 2, y = o->screenY + o->frameHeight / 2;
    if (x < 40 || x > w - 40 || y < 40 || y > h - 40) continue;
    if (g_bot.misses[s] >= 6) continue;
    double worth = 1 - 300.0 * g_bot.misses[s];
    if (e.TakeIndex >= 0 || e.MustBeKill) worth += 1000;
    if (e.InitialPower > 0) worth += e.InitialPower;
    // Props and the other kinds get their share: a kind not hit yet this round, and a prop that took the last
    // shot and wants more, come before the round's next target.
    const bool prop = IsProp(e.Action) && e.TakeIndex < 0 && !e.MustBeKill;
    if (e.ActorDefIndex < kActorDefCount && !g_bot.kindsHit[e.ActorDefIndex]) worth += prop ? 1500 : 200;
    if (s == g_bot.lastHit && prop) worth += 1500;
    worth -= std::hypot(double(x - window_input::Where().x), double(y - window_input::Where().y)) / 100;
    if (worth > best.worth) best = {s, x, y, worth};
  }
  return best;
}

// A click of a mouse button, held for two passes or `held`.
void Click(std::int32_t button, int held = 2) {
  Button(true, button);
  Passes(held);
  Button(false, button);
  Passes(4);
}

// A key by its set-1 scan code, as the settings bind it: pressed for a few passes.
void PressScan(std::uint8_t scan) {
  for (std::uint16_t usage = 4; usage < 232; ++usage) {
    if (os::ScanFromUsage(usage) != scan) continue;
    Key(usage, true);
    Passes(3);
    Key(usage, false);
    Passes(2);
    return;
  }
}

bool CanFire(int w) { return shooting::IsWeaponOwned(w) && (ui::GetRoundsLeft(w) > 0 || ui::GetClipCount(w) > 0); }

// Every so often the next weapon owned with something to fire, by its bound key, as a player tries each.
bool SwitchWeaponNow() {
  const int current = PlayState.CurrentWeapon;
  const bool empty = ui::GetRoundsLeft(current) < 1 && ui::GetClipCount(current) < 1;
  if (!empty && (g_bot.shots == 0 || g_bot.shots % 12 != 0)) return false;
  for (int step = 1; step < kWeaponCount; ++step) {
    const int w = (current - 1 + step) % kWeaponCount + 1;
    if (!CanFire(w)) continue;
    PressScan(WorldOptions.GameOptions.scanCodes[option_key::kWeapon1 + w - 1]);
    ++g_bot.switches;
    return PlayState.CurrentWeapon != current;
  }
  return false;
}

// One move of the bot in a round: a reload when the clip is empty, a shot when a
// target is in view, else a look elsewhere.
void PlayStep() {
  if (SwitchWeaponNow()) return;
  if (ui::GetRoundsLeft(PlayState.CurrentWeapon) < 1) {
    Click(3);
    ++g_bot.reloads;
    return;
  }
  const Aim a = ChooseTarget();
  if (a.slot < 0) {
    // Nothing to shoot for a while: the pointer rests at an edge, which scrolls the view, until a target shows;
    // where the view goes no further, the other edge.
    if (++g_bot.idle > 30) {
      const int edge = g_bot.panDirection > 0 ? SpriteObjectSettings.ScreenWidth - 2 : 2;
      if (window_input::Where().x != edge) {
        Move(edge, SpriteObjectSettings.ScreenHeight / 2);
        ++g_bot.pans;
        g_bot.stuck = 0;
        std::fill(std::begin(g_bot.misses), std::end(g_bot.misses), 0);
      }
      const std::int32_t camera = SpriteCameraX();
      Pass();
      if (SpriteCameraX() == camera && ++g_bot.stuck > 10) g_bot.panDirection = -g_bot.panDirection;
      return;
    }
    Pass();
    return;
  }
  g_bot.idle = 0;
  const HitMarks before = MarksOf(ElementTable[a.slot]);
  Move(a.x, a.y);
  // What it chose from is the frame drawn last: the press goes in once that frame is on screen.
  const int presented = os::null::PresentedFrameCount();
  for (int i = 0; i < 10 && os::null::PresentedFrameCount() == presented; ++i) Pass();
  // The guns that fire in bursts and loops, the laser and the flamer are held a while.
  const int weapon = PlayState.CurrentWeapon;
  Click(1, weapon == 4 ? 14 : weapon >= 3 ? 8 : 2);
  ++g_bot.shots;
  if (weapon >= 1 && weapon <= kWeaponCount) g_bot.weaponsFired |= 1u << (weapon - 1);
  const Element& e = ElementTable[a.slot];
  if (MarksOf(e) == before) {
    ++g_bot.misses[a.slot];
    g_bot.lastHit = -1;
  } else {
    g_bot.misses[a.slot] = 0;
    g_bot.lastHit = a.slot;
    if (e.ActorDefIndex >= 0 && e.ActorDefIndex < kActorDefCount) g_bot.kindsHit[e.ActorDefIndex] = true;
  }
}

// The name entry's dialog takes the bot's name and its OK, as typed.
bool EnterNameIfAsked() {
  const std::vector<os::null::ShownDialog> shown = os::null::ShownDialogs();
  if (shown.empty() || !shown.back().Control(kIdNameEntryEdit)) return false;
  os::DialogAction typed;
  typed.slot = shown.back().slot;
  typed.kind = os::DialogActionKind::Edit;
  typed.id = kIdNameEntryEdit;
  std::snprintf(typed.text, sizeof typed.text, "%s", kBotName);
  os::null::SendDialogAction(typed);
  Passes(5);
  os::DialogAction ok;
  ok.slot = shown.back().slot;
  ok.id = kIdOk;
  os::null::SendDialogAction(ok);
  return true;
}

// How a round ended.
enum class End { None, Statistics, RoundOver };
const char* Name(End e) { return e == End::Statistics ? "statistics" : e == End::RoundOver ? "round over" : "none"; }

// What the bot's round showed.
struct Round {
  int level = 0, mode = 0;
  End end = End::None;
  int scoreAtStart = 0, scoreAtEnd = 0, hits = 0, clockAtStart = 0;
  double seconds = 0;
  // Seen on the pass before the end: the round's clock, the curtain, the wave, the mascot, the goal.
  int clockAtEnd = 0;
  bool curtainDown = false, waveCleared = false, mascotSpent = false, secondPhase = false;
};

void PrintTo(const Round& r, std::ostream* os) {
  *os << "level " << r.level << " mode " << r.mode << ": " << Name(r.end) << " after " << r.seconds << " s, score "
      << r.scoreAtStart << " -> " << r.scoreAtEnd << ", " << r.hits << " hits, clock " << r.clockAtStart << " -> "
      << r.clockAtEnd;
}

// The round of `level` from its first frame of play to the screen its end opens.
Round PlayRound(int level) {
  Round r;
  r.level = level;
  if (!PassUntil([&] { return InPlay() && PlayState.CurrentLevel == level; }, 60)) return r;
  r.mode = PlayState.GameMode;
  r.scoreAtStart = Points.Score;
  r.clockAtStart = PlayState.RoundSeconds.load();
  const std::int32_t hitsBefore = Shot.Round.HitCount;
  const double start = Seconds();
  g_bot = BotTally{};
  while (Seconds() - start < 600) {
    r.clockAtEnd = PlayState.RoundSeconds.load();
    r.curtainDown = r.curtainDown || BehaviourValues.BonusOver;
    r.waveCleared = Combos.Round.WaveCleared != 0;
    r.mascotSpent = Mascot.FrankExhausted != 0;
    r.secondPhase = r.secondPhase || PlayState.Level10Phase != 0;
    r.hits = Shot.Round.HitCount - hitsBefore;
    r.scoreAtEnd = Points.Score;
    if (PlayState.ShellFlags.StatsShowing) r.end = End::Statistics;
    if (Overlay.RoundOverShown) r.end = End::RoundOver;
    if (r.end != End::None) break;
    if (InPlay())
      PlayStep();
    else
      Pass();
  }
  r.seconds = Seconds() - start;
  std::printf(
      "level %d, mode %d: %s after %.0f s; score %d -> %d; %d shots, %d hits, %d reloads, %d pans, %d switches, "
      "weapons fired %#x of owned %#x\n",
      level, r.mode, Name(r.end), r.seconds, r.scoreAtStart, r.scoreAtEnd, g_bot.shots, r.hits, g_bot.reloads,
      g_bot.pans, g_bot.switches, g_bot.weaponsFired, ui::GetOwnedWeapons());
  return r;
}

// The round began as its mode says, paid for what the bot hit, and ended as its rules say.
void ExpectPlayedByItsRules(const Round& r) {
  SCOPED_TRACE(testing::PrintToString(r));
  ASSERT_NE(r.end, End::None) << "the round never ended";
  EXPECT_GT(r.hits, 0) << "no shot of the bot hit";
  EXPECT_GT(r.scoreAtEnd, r.scoreAtStart) << "its hits paid nothing";
  if (r.mode == 0) {
    // Clear the wave while the mascot's power lasts.
    EXPECT_EQ(r.clockAtStart, 0) << "the clock counts the seconds played";
    if (r.end == End::Statistics) {
      EXPECT_TRUE(r.waveCleared) << "the statistics came before the wave was cleared";
    } else {
      EXPECT_TRUE(r.mascotSpent) << "the round was over with power left";
    }
    return;
  }
  EXPECT_GE(r.clockAtStart, Timer.LevelSeconds[r.level]) << "the clock counts down from the level's length";
  if (r.level == 21) {
    // Only the curtain ends the bonus round, once its clock is out.
    EXPECT_EQ(r.end, End::Statistics);
    EXPECT_TRUE(r.curtainDown);
    EXPECT_LT(r.clockAtEnd, 0);
    return;
  }
  const std::int32_t goal = shell::CampaignPosition(r.level) * GameTuning.ScoreGoalFactor;
  if (r.end == End::RoundOver) { EXPECT_LT(r.clockAtEnd, 0) << "the round was over with time left"; }
  // The boss level's goal starts its second phase instead of the statistics.
  if (r.end == End::Statistics) {
    EXPECT_GE(r.scoreAtEnd, goal) << "the statistics came before the score goal";
    EXPECT_NE(r.level, 10);
  }
  if (r.level == 10 && r.scoreAtEnd >= goal) { EXPECT_TRUE(r.secondPhase); }
}

// The end of a game: the name entry for a score that makes the board, then the
// messages and boards, each dismissed with a click, back to the main menu.
// The board is the one of the mode chosen: the bonus level's switch to the clock's mode is undone after it.
void ExpectTheGameToEnd(int mode) {
  const std::int32_t score = Points.Score;
  bool named = false;
  int passes = 0;
  ASSERT_TRUE(PassUntil(
      [&] {
        named = EnterNameIfAsked() || named;
        if (++passes % 90 == 0) Button(true);
        if (passes % 90 == 3) Button(false);
        return InMainMenu();
      },
      300))
      << "the game did not end in the main menu";
  const std::uint8_t* hidden = shell::LocalHighScoreTable(mode);
  ASSERT_NE(hidden, nullptr);
  std::uint8_t table[kHighScoreTableBytes];
  std::memcpy(table, hidden, sizeof table);
  shell::UnscrambleHighScoreTable(table);
  bool onBoard = false;
  for (int i = 0; i < kHighScoreEntries; ++i) {
    const HighScoreEntry e = shell::ReadHighScoreEntry(table, i);
    onBoard = onBoard || (std::strcmp(e.name, kBotName) == 0 && e.score == score);
  }
  EXPECT_EQ(onBoard, named) << "a name was asked for, and the board holds it with the score " << score;
}

struct Case {
  const char* stem;
  int number;
  int mode;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.stem << " in mode " << c.mode; }

class Campaign : public testio::IoTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    for (const auto& e : fs::directory_iterator(TRX_DEMO_DIR))
      if (e.is_regular_file() && e.path().filename() != "trandolux")
        fs::copy_file(e.path(), dir_ / e.path().filename());
    // The single-instance guard and the settings store of a first run, in the test's folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = runtime ? runtime : "";
    hadRuntime_ = runtime != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    store_ = (dir_ / "settings").string();
    os::SetSettingsStorePath(store_.c_str());
    os::null::SetFakeTimeNs(100'000 * kMs);
    os::null::SetFrameCaptureLimit(0);
    // The sound task's thread sleeps for real until it is stopped, rather than spin the clock on.
    os::null::SetRealSleep(true);
    ASSERT_EQ(shell::StartGameServices(""), 0);
    for (std::uint16_t i = 0; i < kTaskSlotCount; ++i)
      if (TaskLayer.TaskSlots[i].callback == SoundTick) g_threads.sound = StopTask(i) == 0;
    ASSERT_TRUE(g_threads.sound) << "the sound task did not start";
    os::null::SetRealSleep(false);
    g_threads.nextTimer = os::null::FakeTimeNs() + 17 * kMs;
    g_threads.nextSound = os::null::FakeTimeNs() + 50 * kMs;
    os::null::SetClockAdvanceHook(RunThreadsUntil);
    // The window comes up with the focus, as the desktop gives it.
    os::null::SetWindowFocused(false);
    os::null::SetWindowFocused(true);
    Move(SpriteObjectSettings.ScreenWidth / 2, SpriteObjectSettings.ScreenHeight / 2);
  }
  void TearDown() override {
    os::null::SetClockAdvanceHook(nullptr);
    g_threads = ScriptedThreads{};
    window_input::Where() = {};
    shell::RunShutdownSteps();
    os::SetSettingsStorePath(nullptr);
    if (hadRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    IoTest::TearDown();
  }

  // NEW GAME, then the mode's item: its fade-out to level 5 begins.
  static void ChooseNewGame(int mode) {
    Tap(kUsageEnter);
    ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_01") << "Enter on NEW GAME";
    if (mode == 1) Tap(kUsageDown);
    Key(kUsageEnter, true);
    ASSERT_TRUE(PassUntil([] { return Shell.GameState == kStateFadeOut; }, 10)) << "no new game";
    Key(kUsageEnter, false);
    ASSERT_EQ(PlayState.GameMode, mode);
    ASSERT_EQ(PlayState.CurrentLevel, 5);
  }

  std::string store_, savedRuntime_;
  bool hadRuntime_ = false;
};

TEST_P(Campaign, TheBotPlaysTheLevelThroughTheGamesOwnPath) {
  const Case& c = GetParam();
  ASSERT_TRUE(PassUntil(InMainMenu, 60)) << "no main menu after the start logo";
  if (c.number == kMenuLevel) {
    // The menu's level lives behind it: its elements move or change their pictures.
    struct Seen {
      float x, y;
      std::int16_t anim, frame;
      bool operator==(const Seen&) const = default;
    };
    const auto look = [] {
      std::vector<Seen> v;
      for (int s = 0; s < Elements.ElementCount; ++s) {
        const Element& e = ElementTable[s];
        v.push_back({e.X, e.Y, e.FlyFrame, e.InsFrame});
      }
      return v;
    };
    const std::vector<Seen> first = look();
    EXPECT_TRUE(PassUntil([&] { return look() != first; }, 30)) << "nothing lives behind the main menu";
    ASSERT_TRUE(PassUntil(InMainMenu, 10));
    ASSERT_NO_FATAL_FAILURE(ChooseNewGame(c.mode));
    ASSERT_TRUE(PassUntil([] { return InPlay() && PlayState.CurrentLevel == 5; }, 60)) << "no round of level 5";
    return;
  }
  ASSERT_NO_FATAL_FAILURE(ChooseNewGame(c.mode));
  // A new game's first level is 5, and the bonus level follows it. Nothing in a game of one player leads on to
  // the later levels of the campaign: each is played as the first level of a new game.
  if (c.number != 5 && c.number != 21) {
    PlayState.CurrentLevel = c.number;
    shell::LevelFileName(c.number);
  }
  if (c.number == 21) {
    const Round five = PlayRound(5);
    ASSERT_EQ(five.end, End::Statistics) << "the bot did not win level 5, which leads to the bonus level";
  }
  const Round r = PlayRound(c.number);
  ASSERT_NO_FATAL_FAILURE(ExpectPlayedByItsRules(r));
  if (r.end == End::RoundOver || c.number == 21) {
    // The game is over.
    ASSERT_NO_FATAL_FAILURE(ExpectTheGameToEnd(c.mode));
    return;
  }
  if (c.number == 5) {
    // The bonus level follows, in the clock's mode.
    ASSERT_TRUE(PassUntil([] { return InPlay() && PlayState.CurrentLevel == 21; }, 60)) << "no bonus round after 5";
    EXPECT_EQ(PlayState.GameMode, 1);
    return;
  }
  // After a later level's statistics its round goes on, its goal met, to the end of its clock.
  ASSERT_TRUE(PassUntil([] { return !PlayState.ShellFlags.StatsShowing && Shell.GameState == kStateRound; }, 60))
      << "the statistics did not close";
  EXPECT_EQ(PlayState.CurrentLevel, c.number);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const auto& l : demo_levels::All())
    for (int mode = 0; mode < 2; ++mode) out.push_back({l.stem.c_str(), l.number, mode});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Demo, Campaign, testing::ValuesIn(Cases()), [](const testing::TestParamInfo<Case>& c) {
  return std::string(c.param.stem) + (c.param.mode ? "_AgainstTheClock" : "_ScoreChase");
});

}  // namespace

#endif
