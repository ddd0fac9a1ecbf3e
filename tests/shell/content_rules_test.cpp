// Rules that a content author's level meets and the demo's levels do not: time-bonus
// carriers, shotgun pellets on scenery, clip upgrades, kept level parameters, the
// loading progress, scaled sprites, a target for one weapon and the round's
// all-clear message, each through a level written here and played by the game's
// own ticks and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/localised_text.h"
#include "graphics/sprite_object.h"
#include "graphics/text_ids.h"
#include "os/null/null_display.h"
#include "shell/level_flow.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_fixture.h"
#include "shell/window_proc.h"
#include "tools/content/picture_writers.h"
#include "world/level/object.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using weaponfix::Arm;

using round_rules::LevelExtras;
using round_rules::PacedRoundRules;
using round_rules::RoundRules;
using round_rules::WriteLevel;

using ContentRules = RoundRules;

constexpr const char* kBox = "NAME = BOX\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n";
// A flyer that one shot brings down.
constexpr const char* kBird =
    "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
    "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 1 END\n";

// A carrier of a time bonus flies only against the clock; there it waits CLOCK, not
// CART, and a periodic one spends the level's bonus time.
TEST_F(ContentRules, ATimeBonusCarrierIsKnownByTheObjectItCarries) {
  // A target left standing keeps the round going.
  const std::string keeper = "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\n";
  const std::string bonus = "OBJECT TIMER1\nACTOR = BOX\nACTION = NOTHING\nPOSITION = NEW_POS 300 200\nCARTRIDGE 40\n";
  const std::string carrier = "OBJECT PARCEL\nACTOR = BOX\nACTION = FLY\nPOSITION = RND\nSPEED = 40\nCARRY TIMER1\n";
  const std::string periodic =
      "OBJECT PARCEL\nACTOR = BOX\nACTION = FLY\nPOSITION = RND\nSPEED = 40\nPERIOD = 1\n"
      "MAXN = 100\nCARRY TIMER1\n";
  const std::string actors = std::string(kBox) + kBird;
  static std::int32_t parcel = -1;
  const auto flies = [] { return ElementTable[parcel].Action == kActionFly; };
  const auto load = [&](const std::string& objects) {
    WriteLevel("LEVEL03", actors, keeper + bonus + objects);
    LoadAndPlay(3);
    parcel = spawning::FindElementByName("PARCEL");
    ASSERT_GE(parcel, 0);
    ASSERT_GE(spawning::FindElementByName("XIMER1"), 0) << "the carried object renamed by its CARRY";
  };
  try {
    // Against the score the carrier never comes, however short its waits.
    load("CLOCK = 2\nCART = 2\n" + carrier);
    EXPECT_FALSE(PlayUntil(flies, 20 * 60));

    // Against the clock it comes within CLOCK and, its flight over, waits CLOCK again.
    PlayState.GameMode = kGameModeAgainstClock;
    Timer.LevelSeconds[3] = 600;
    load("CLOCK = 4\nCART = 400\n" + carrier);
    ASSERT_TRUE(PlayUntil(flies, 10 * 60));
    ASSERT_TRUE(PlayUntil([] { return ElementTable[parcel].Action == kActionNothing; }, 60 * 60)) << "still flying";
    EXPECT_LE(ElementTable[parcel].SpawnTick, PlayState.LogicTick + 6 * 60) << "CLOCK 4: 3 to 6 seconds";

    // A periodic one buys its bonus from the level's bonus time.
    load("BONUSTIME = 45\n" + periodic);
    ASSERT_EQ(LevelObjects.Params.BonusTime, 45);
    ASSERT_TRUE(PlayUntil(flies, 20 * 60));
    EXPECT_LT(LevelObjects.Params.BonusTime, 45);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// One blast of the shotgun at an opaque wall that keeps its marks leaves a mark of
// every pellet.
TEST_F(ContentRules, EachShotgunPelletMarksTheWall) {
  const LevelExtras wall{"WALL.TPC 16 16 0 TOP SHOOT_SING WALL\n",
                         {{"WALL.TPC", content::WriteTiledPicture(
                                           0, 768, 512, std::vector<std::uint16_t>(768 * 512, 0x8410), 256, 256, {})}}};
  WriteLevel("LEVEL03", kBox, "", "", wall);
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    // The shotgun with its clips, as a pick-up gives them.
    ui::SetClipCount(2, 3);
    shooting::GiveWeapon(2);
    Frames(60);
    ASSERT_EQ(ui::GetCurrentWeapon(), 2);
    ASSERT_GT(ui::GetRoundsLeft(0), 0);
    // A mark is new in the tick that made it: the next frame burns its scorch.
    int marks = 0;
    for (int i = 0; i < 30; ++i) {
      PlayState.RawLeftButton = i < 2 ? 1 : 0;
      shell::TimerTick();
      shell::UpdateFrame();
      for (const SceneryDecal& d : Shots.SceneryDecals) marks += d.used && !d.burnt ? 1 : 0;
      (void)PresentFrame(0);
    }
    EXPECT_EQ(Shot.Round.ShotCount, 1) << "one blast";
    EXPECT_EQ(marks, shell::WeaponFireRow(2)[0] + 1) << "the blast and each pellet after it";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The pistol's level-2 clip picked up first and its level-1 clip after, both
// before a reload: the reload takes the larger.
TEST_F(ContentRules, ASmallerClipUpgradeLeavesTheLargerOneWaiting) {
  WriteLevel("LEVEL03", std::string(kBox) + kBird,
             "CART = 1\n"
             // A target left standing keeps the round going.
             "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n"
             "OBJECT LARGE\nACTOR = BOX\nACTION = NOTHING\nPOSITION = NEW_POS 300 200\nCARTRIDGE 17\n"
             "OBJECT SMALL\nACTOR = BOX\nACTION = NOTHING\nPOSITION = NEW_POS 300 200\nCARTRIDGE 16\n"
             "OBJECT PARCEL2\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nSPEED = 10\nCARRY LARGE\n"
             "OBJECT PARCEL1\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nSPEED = 10\nCARRY SMALL\n");
  try {
    LoadAndPlay(3);
    ASSERT_EQ(ui::GetClipSize(1), 5);
    for (const char* name : {"PARCEL2", "PARCEL1"}) {
      watched = spawning::FindElementByName(name);
      ASSERT_GE(watched, 0) << name;
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Action == kActionFly; }, 600)) << name;
      ShootAt(watched);
    }
    ASSERT_EQ(ui::GetClipSize(1), 5) << "no reload yet";
    // The clip emptied at nothing, then reloaded.
    target = -1;
    for (int i = 0; i < 600 && ui::GetRoundsLeft(0) > 0; ++i) {
      PlayState.RawLeftButton = i % 12 < 2 ? 1 : 0;
      Frame();
    }
    PlayState.RawLeftButton = 0;
    ReloadIfEmpty();
    EXPECT_EQ(ui::GetClipSize(1), 15);
    EXPECT_EQ(ui::GetRoundsLeft(0), 15);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// CHICKEN_ON_CH, SANTA, MAXCHDIST and MAMAPAR hold from the level that gave them
// into the next that does not; the other parameters start afresh.
TEST_F(ContentRules, TheKeptParametersOutliveTheirLevel) {
  WriteLevel("LEVEL03", kBox,
             "CHICKEN_ON_CH = 6 7\nSANTA = 20 40 -60\nMAXCHDIST = 300 300 300\nMAMAPAR = 1 2 3 4 5\nGRAVITY = 9\n");
  WriteLevel("LEVEL04", kBox, "");
  try {
    LoadAndPlay(3);
    const LevelParameterSet given = LevelObjects.Params;
    ASSERT_EQ(given.ChickenOnCh[0], 6);
    ASSERT_EQ(given.MaxChDist, 300);
    ASSERT_EQ(given.MamaPar[4], 5);
    ASSERT_NE(given.SantaPoints[2], LevelParameterSet{}.SantaPoints[2]);
    LoadAndPlay(4);
    const LevelParameterSet& now = LevelObjects.Params;
    EXPECT_EQ(std::memcmp(now.ChickenOnCh, given.ChickenOnCh, sizeof now.ChickenOnCh), 0);
    EXPECT_EQ(std::memcmp(now.SantaPoints, given.SantaPoints, sizeof now.SantaPoints), 0);
    EXPECT_EQ(now.MaxChDist, given.MaxChDist);
    EXPECT_EQ(std::memcmp(now.MamaPar, given.MamaPar, sizeof now.MamaPar), 0);
    EXPECT_EQ(now.Gravity, 15);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The loading screen counts the members a load reads and ends at its end.
TEST_F(PacedRoundRules, TheLoadingScreenShowsTheLoadToItsEnd) {
  WriteLevel("LEVEL03", kBox, "OBJECT PARCEL\nACTOR = BOX\nACTION = FLY\nPOSITION = RND\nSPEED = 10\n");
  static std::vector<std::int32_t> shown;
  shown.clear();
  ScreenHooks links = ui::GetScreenHooks();
  static void (*show)(std::int32_t) = links.setLoadingPercent;
  links.setLoadingPercent = [](std::int32_t percent) {
    shown.push_back(percent);
    show(percent);
  };
  ui::SetScreenHooks(links);
  try {
    LoadAndPlay(3);
    EXPECT_EQ(Campaign.LoadPercent, 100);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100) << "the loading screen's last percentage";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](std::int32_t p) { return p > 0 && p < 100; }))
        << "the members read on the way";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// An object of SCALE 2 shows its picture twice as wide and high.
TEST_F(ContentRules, AScaledObjectIsDrawnEnlarged) {
  constexpr std::uint16_t kColour = 0xF81F;
  const auto square = content::WriteSpriteFile(
      5, content::EncodeRle8Image(16, 16, {0, kColour}, std::vector<std::uint8_t>(256, 1)), {}, 0x10);
  WriteLevel("LEVEL03", "NAME = BIG\nFRAMES = P1.SPR P1.SPR END\nRECIPE FLY NORMAL = 0 1 END\n",
             "OBJECT GIANT\nACTOR = BIG\nACTION = STAY_CYCLE\nPOSITION = NEW_POS -7200 250\nSCALE = 2\n", "",
             LevelExtras{"", {{"P1.SPR", square}}});
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    const std::int32_t giant = spawning::FindElementByName("GIANT");
    ASSERT_GE(giant, 0);
    const SpriteObject* o = SpriteObjectTable[ElementTable[giant].SpriteObjectSlot];
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->visible);
    os::null::SetFrameCaptureLimit(1);
    (void)os::null::TakePresentedFrames();
    Frame();
    const std::vector<os::null::CapturedFrame> shown = os::null::TakePresentedFrames();
    ASSERT_EQ(shown.size(), 1u);
    const os::null::CapturedFrame& f = shown[0];
    const auto at = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < f.width && y < f.height ? f.pixels[std::size_t(y) * f.width + x] : 0;
    };
    const int x = o->screenX, y = o->screenY;
    EXPECT_EQ(at(x + 1, y + 1), kColour);
    EXPECT_EQ(at(x + 30, y + 30), kColour) << "the far corner of the enlarged picture";
    EXPECT_EQ(at(x + 30, y + 1), kColour);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A GUNALLOW LASER target lets the pistol's shots by and takes the laser's.
TEST_F(ContentRules, AGunAllowTargetTakesOnlyItsWeaponsShots) {
  WriteLevel("LEVEL03", "NAME = SIGN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 1 RESET END\n",
             "OBJECT SIGN1\nACTOR = SIGN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n"
             "GUNALLOW = LASER\n");
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    const std::int32_t sign = spawning::FindElementByName("SIGN1");
    ShootAt(sign);
    EXPECT_EQ(Shot.Round.HitCount, 0) << "the pistol";
    EXPECT_EQ(ElementTable[sign].HitsReceived, 0);
    Arm(5);
    ShootAt(sign);
    EXPECT_GE(Shot.Round.HitCount, 1) << "the laser";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A recipe's CLASSIC_OVER in a score game shows the round's all-clear lines, not
// the time-up lines of a level's start.
TEST_F(ContentRules, AClassicOverShowsTheAllClearLines) {
  WriteLevel("LEVEL03", "NAME = SIGN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 CLASSIC_OVER 1 END\n",
             "OBJECT SIGN1\nACTOR = SIGN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n");
  SetDefaultLocalisedTexts();  // as start-up reads them
  try {
    LoadAndPlay(3);
    ASSERT_STREQ(Info.texts[5], LocalisedText[kTextTimeUpHeading]) << "the level's start";
    ASSERT_TRUE(ShootUntil(
        spawning::FindElementByName("SIGN1"),
        [] { return std::strcmp(Info.texts[5], LocalisedText[kTextTimeUpHeading]) != 0; }, 600));
    EXPECT_STREQ(Info.texts[5], LocalisedText[kTextAllClearHeading]);
    EXPECT_STREQ(Info.texts[6], LocalisedText[kTextAllClearFirstLine]);
    EXPECT_STREQ(Info.texts[7], LocalisedText[kTextAllClearSecondLine]);
    EXPECT_STREQ(Info.texts[0], LocalisedText[kTextRoundOverLeft]) << "the other lines as they were";
    EXPECT_STREQ(Info.texts[9], "XXX");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// In a score game CLASSIC_OVER's message gives the round back when it goes, and
// only in its own level: the next level's message leads to the name entry again.
TEST_F(ContentRules, AClassicOverMessageInAScoreGameGivesTheRoundBack) {
  WriteLevel("LEVEL03", "NAME = SIGN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 CLASSIC_OVER 1 END\n",
             "OBJECT SIGN1\nACTOR = SIGN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n");
  SetDefaultLocalisedTexts();
  try {
    PlayState.GameMode = kGameModeScoreChase;
    LoadAndPlay(3);
    ASSERT_TRUE(ShootUntil(
        spawning::FindElementByName("SIGN1"), [] { return Overlay.InfoShown != 0; }, 600));
    ASSERT_EQ(Shell.GameState, kStateOverlay);
    ASSERT_TRUE(PlayUntil([] { return Shell.GameState != kStateOverlay; }, 60 * 60)) << "the message stays";
    EXPECT_EQ(Shell.GameState, kStateRound);
    EXPECT_EQ(Overlay.OverlayScreen, 0u);
    EXPECT_EQ(Overlay.NameEntryShown, 0);
    EXPECT_EQ(PlayState.MenuOverlay, 0);

    // A new record's message in the next level is followed by the name entry.
    LoadAndPlay(3);
    Overlay.RoundOverNext = 0;
    ui::OpenInfoOverlay();
    ASSERT_TRUE(PlayUntil([] { return Overlay.InfoShown == 0; }, 60 * 60)) << "the message stays";
    EXPECT_EQ(Overlay.NameEntryShown, 1);
    EXPECT_NE(Shell.GameState, kStateRound);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif
