// The [ACTORS] reader: keywords, templates, sound lists, recipes of each kind and frame lists.
#include <cstring>

#include "level_fixture.h"
#include "world/actors/recipe_commands.h"

namespace {

using testlevel::Fatal;
using testlevel::Members;
using testlevel::PaletteSprite;
using testlevel::Sprite;
using testlevel::Text;
using testlevel::Wav;

// The layers are always A and B, with B as the main layer at index 1, so that DISTANCE words have
// something to name.
class ActorsTest : public testlevel::LevelTest {
 protected:
  // A level whose frames F0..F11.SPR are 1 x 1 sprites, with the actors' text.
  Fatal Actors(const std::string& actors, Members level = {}, Members global = {}) {
    // The maps are taken by value, so adding the standard members leaves the caller's maps alone;
    // a member that the caller named F0.SPR to F11.SPR is replaced.
    for (int i = 0; i < 12; ++i) level["F" + std::to_string(i) + ".SPR"] = Sprite();
    global["HIT.WAV"] = Wav();
    return Load(
        Level("[LAYERS]\n1 0 0\nA 8 8 0 TOP NO X\nB 16 16 0 TOP NO X\n[ACTORS]\n" + actors + "\nEOF\n", level, global));
  }
  // Returns a reference into the global table, so its content changes with the next load. A name
  // that is not found fails the test but falls back to record 0, as ASSERT cannot be used here and
  // -1 must not index the table.
  static const ActorDef& A(const char* name) {
    const std::int32_t i = actors::FindActorDef(name);
    EXPECT_GE(i, 0) << name;
    return ActorDefTable[i < 0 ? 0 : i];
  }
  // Only F0 to F11 are in the fixture's level, so n may be at most 12. Frames(2) gives "FRAMES =
  // F0.SPR F1.SPR END" and a line end.
  static std::string Frames(int n) {
    std::string s = "FRAMES = ";
    for (int i = 0; i < n; ++i) s += "F" + std::to_string(i) + ".SPR ";
    return s + "END\n";
  }
};

// One test may build and read many levels; each finds its own actors.
TEST_F(ActorsTest, LevelsBuiltOneAfterAnotherEachLoad) {
  for (int i = 0; i < 12; ++i) {
    // Clears the definitions between loads without the Clear and RenewPaks that other loops here
    // use.
    actors::RenewActorDefs();
    const std::string name = "KIND" + std::to_string(i);
    ASSERT_EQ(Actors("NAME = " + name + "\n" + Frames(1) + "RECIPE FLY NORMAL DO 0 END\nEND"), Fatal{}) << i;
    EXPECT_GE(actors::FindActorDef(name.c_str()), 0) << i;
  }
}

// The second definition fails on purpose, as "b." with its dot matches no layer. The first record
// is already complete by then and is what the rest of the test inspects.
TEST_F(ActorsTest, ADefinitionsKeywordsFillItsRecord) {
  ASSERT_EQ(Actors("; birds\nNAME = bird\nPOWER = 10\nDISTANCE = LAYER3\nFLYLEVEL = 50\nCENTER = 16 12\n"
                   "SHTTRANSP NOBURN SHOOTS_CNT BOMBGO\nPOSITION = 3 -4\nEGGPOSITION = 5 6\nSANTA = 2\n"
                   "DISTANCEADD = 7\nTRANSPARENT = 1\nTRANSPARENTTYPE = 2\nCOLOR = 1 2 3 4\nRENEWABLE = W\n"
                   "UNKNOWNWORD\nSOUND HIT = HIT.WAV 90 80 hit.wav 70 60 END\nSOUND PERM = HIT.WAVR 1 2 END\n"
                   "SOUND CRY\n" +
                   Frames(3) +
                   "RECIPE FLY NORMAL TEMPO 50 BEGIN 0 1 2 1 END\n"
                   "NAME = EGG\nDISTANCE = LAYER b.\nEND"),
            (Fatal{"Zla nazwa layera", "B.", 1005}));
  ASSERT_EQ(ActorDefs.ActorDefCount, 2);
  const ActorDef& a = ActorDefTable[0];
  EXPECT_STREQ(a.name, "BIRD");
  EXPECT_EQ(a.power, 10);
  EXPECT_EQ(a.distance, kDistanceLayer3);
  // LAYER3 also stores a layer index, 1, which is the main layer of the fixture's level.
  EXPECT_EQ(a.layerIndex, 1u);
  EXPECT_EQ(a.flyLevel, 50);
  EXPECT_EQ(a.centerX, 16);
  EXPECT_EQ(a.centerY, 12);
  EXPECT_EQ(a.shotsPass, 1);
  // NOBURN and SHOOTS_CNT clear their fields, while SHTTRANSP and BOMBGO set theirs.
  EXPECT_EQ(a.burnable, 0);
  EXPECT_EQ(a.countShots, 0);
  EXPECT_EQ(a.bombGo, 1);
  EXPECT_EQ(a.positionY, -4);
  EXPECT_EQ(a.eggPosX, 5);
  EXPECT_EQ(a.santa, 2);
  EXPECT_EQ(a.distanceAdd, 7);
  EXPECT_EQ(a.transparentType, 2);
  EXPECT_EQ(a.sounds[kSoundListHit].count, 2);
  EXPECT_EQ(a.sounds[kSoundListHit].ids[0], a.sounds[kSoundListHit].ids[1]) << "one name, one id";
  EXPECT_EQ(a.soundParams[kSoundListHit].param1[1], 70);
  EXPECT_EQ(a.soundParams[kSoundListHit].param2[0], 80);
  // The list names HIT.WAVR, yet it gets the id of HIT.WAV: the letter after the extension does
  // not make another sound.
  EXPECT_EQ(a.sounds[kSoundListPerm].ids[0], a.sounds[kSoundListHit].ids[0]);
  EXPECT_EQ(a.flyCount, 4);
  // TEMPO is turned into 10000 / tempo, so 50 gives 200 and a higher tempo gives a smaller number.
  EXPECT_EQ(a.flySpeed, 200);
  // Recipes store sprite slots, not list positions: the last frame number, 1, goes through
  // FrameSlotMap.
  EXPECT_EQ(a.flyFrames[3], static_cast<std::int16_t>(LevelResources.FrameSlotMap[1]));
  EXPECT_EQ(actors::FindActorDef("bird"), -1) << "stored names are upper case";
}

// Definition A changes several fields and B sets none, so a value of A's that showed up in B would
// mean that NAME had not reset the record.
TEST_F(ActorsTest, NameStartsEveryFieldFromItsDefault) {
  ASSERT_EQ(Actors("NAME = A\nFLYLEVEL = 9\nPOWER = 300\nCUTFRAMES 2\nFRAMES = F0.SPR 0 0 END\n"
                   "SOUND DED = HIT.WAV 1 1 END\nNAME = B\nEND"),
            Fatal{});
  const ActorDef& b = A("B");
  EXPECT_EQ(b.flyLevel, 0) << "never the previous definition's value";
  EXPECT_EQ(b.power, -1);
  EXPECT_EQ(b.cutFrames, 0);
  EXPECT_EQ(b.distance, 40);
  EXPECT_EQ(b.smokeA, 10000);
  EXPECT_EQ(b.santa, -1);
  EXPECT_EQ(b.sounds[kSoundListDed].count, 0);
  // The default must reach the last recipe slot as well, not just the first.
  EXPECT_EQ(b.insShootLimit[149], 32000);
  EXPECT_EQ(A("A").power, 300);
}

// The value is stored as written in every case; only 0 and 1 pass without a line on standard error
// that mentions SANTA. The load itself never fails for it.
TEST_F(ActorsTest, AWalkerIndexOtherThanTheTwoWalkersIsReported) {
  const struct {
    const char* value;
    int stored;
    bool reported;
  } cases[] = {{"300", 300, true}, {"0", 0, false}, {"1", 1, false}, {"2", 2, true}, {"-7", -7, true}};
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(Actors(std::string("NAME = W\nSANTA = ") + c.value + "\n" + Frames(1) + "END"), Fatal{}) << c.value;
    // Ends the capture as well as returning the text, so the next round can start its own.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(A("W").santa, c.stored) << c.value;
    EXPECT_EQ(err.find("SANTA") != std::string::npos, c.reported) << c.value << ": " << err;
  }
}

// Small positive powers change with the difficulty and come out as multiples of 5: 10 drops to 5
// at difficulty 0, and 12 rises to 15 at 2, though 10 stays 10 there. The values 102 and 300 and
// the negative one are kept as written.
TEST_F(ActorsTest, PowerByDifficulty) {
  const struct {
    int power, difficulty, stored;
  } rows[] = {{102, 0, 102}, {102, 2, 102}, {300, 0, 300}, {10, 0, 5},
              {10, 1, 10},   {10, 2, 10},   {-5, 0, -5},   {12, 2, 15}};
  for (const auto& r : rows) {
    Clear();
    // Set before the load, because the scaled power is what gets stored; changing the difficulty
    // later would not alter a loaded record.
    WorldOptions.Difficulty = r.difficulty;
    ASSERT_EQ(Actors("NAME = P\nPOWER = " + std::to_string(r.power) + "\nEND"), Fatal{});
    EXPECT_EQ(A("P").power, r.stored) << r.power << " at " << r.difficulty;
    RenewPaks();
  }
}

// The -1 values ask for a figure worked out from the template's number. The distances fit 85 minus
// the number, at most 80: 7 gives 78 and 3 gives 80. The fly levels fit four times the number
// above 15, at least 1: 20 gives 20, 123 gives 432 and 12 gives 1.
TEST_F(ActorsTest, TemplatesGiveTheirNumberToNamesScalesDistancesAndLevels) {
  const struct {
    int number;
    // The two marks take two digits, so 7 is written 07, and 123 leaves only 12 in the name while
    // the other fields use the whole number.
    const char* name;
    std::int16_t distance, flyLevel, takeScale;
    std::int32_t centerX, centerY;
  } rows[] = {
      {7, "BIRD07", 78, 1, 7, 18, -17}, {12, "BIRD12", 73, 1, 12, 30, -29},  {123, "BIRD12", -38, 432, 123, 308, -307},
      {3, "BIRD03", 80, 1, 3, 8, -7},   {20, "BIRD20", 65, 20, 20, 50, -49},
  };
  for (const auto& r : rows) {
    Clear();
    const std::string tmpl = "NAME = bird??\nDISTANCE = -1\nFLYLEVEL = -1\nTAKESCALE = 3 4\nCENTER = 10 -10\nEOA\n";
    ASSERT_EQ(Actors("TAKEGLOBALACTOR = birds " + std::to_string(r.number) + "\nNAME = OUT??\nEND", {},
                     {{"BIRDS\\ACTOR.TXT", Text(tmpl)}}),
              Fatal{})
        << r.number;
    const ActorDef& a = A(r.name);
    EXPECT_EQ(a.distance, r.distance) << r.number;
    EXPECT_EQ(a.flyLevel, r.flyLevel) << r.number;
    EXPECT_EQ(a.takeScale, r.takeScale) << r.number;
    // The centre is multiplied by number / 4, then 0.5 is added and the fraction dropped toward
    // zero. For 7 that is 17.5 + 0.5 = 18, and -17.5 + 0.5 = -17, so the two axes differ in size.
    EXPECT_EQ(a.centerX, r.centerX) << r.number;
    EXPECT_EQ(a.centerY, r.centerY) << r.number;
    EXPECT_GE(actors::FindActorDef("OUT??"), 0) << "outside a template the marks stay";
    RenewPaks();
  }
}

TEST_F(ActorsTest, TakeScaleOutsideATemplateAndTheLevelWideBackground) {
  ASSERT_EQ(Actors("NAME = S\nTAKESCALE = 3 4\nBGCOLOR = 8 4 8 0\nNAME = T\nBGCOLOR = 255 255 255 9\nEND"), Fatal{});
  EXPECT_EQ(A("S").takeScale, 3);
  EXPECT_STREQ(ActorDefs.ScaleDigits, "") << "NAME clears the digits";
  // The colour and tint belong to the level, not to an actor, so T's line replaces S's.
  EXPECT_EQ(ActorDefs.BgColour, 0xFFFF);
  EXPECT_EQ(ActorDefs.BgTintLevel, 9);
  RenewPaks();
  ASSERT_EQ(Actors("NAME = S\nTAKESCALE = 3 4\nBGCOLOR = 8 4 8 0\nEND"), Fatal{});
  // With no later NAME the scale survives the load: the digits are padded to two, and the factor
  // is 3 / 4.
  EXPECT_STREQ(ActorDefs.ScaleDigits, "03");
  EXPECT_FLOAT_EQ(ActorDefs.ScaleFactor, 0.75f);
  // Packed as 5-6-5 bits: 8 >> 3 = 1 for red and blue and 4 >> 2 = 1 for green, so 0x0800 + 0x0020
  // + 0x0001.
  EXPECT_EQ(ActorDefs.BgColour, 0x0821);
  EXPECT_EQ(ActorDefs.BgColourSet, 1);
}

TEST_F(ActorsTest, AdamPointsOnlyInLevelFive) {
  // The level number is consulted while the script is read, so it has to be set before the load.
  PlayState.CurrentLevel = 5;
  ASSERT_EQ(Actors("NAME = adam\n" + Frames(1) + "RECIPE INS BEGIN POINTS 35 0 END\nEND"), Fatal{});
  EXPECT_EQ(ActorDefs.AdamPoints, 1);
  EXPECT_EQ(A("ADAM").insPoints[0][0], 35);
  RenewPaks();
  Clear();
  PlayState.CurrentLevel = 4;
  ASSERT_EQ(Actors("NAME = adam\nEND"), Fatal{});
  EXPECT_EQ(ActorDefs.AdamPoints, 0);
}

TEST_F(ActorsTest, SoundListsOfFlyAndAvoAreOneList) {
  ASSERT_EQ(Actors("NAME = S\nSOUND FLY = HIT.WAV 1 2 HIT.WAV 3 4 END\nSOUND AVO = X.WAV 5 6 END\nEND", {},
                   {{"X.WAV", Wav()}}),
            Fatal{});
  const ActorDef& s = A("S");
  // AVO writes over the list that FLY filled, from entry 0, and sets the count to 1. Readers must
  // stop at the count, since the old second entry is still in the array.
  EXPECT_EQ(s.sounds[kSoundListFly].count, 1);
  EXPECT_EQ(s.soundParams[kSoundListFly].param1[0], 5);
  EXPECT_EQ(s.soundParams[kSoundListFly].param1[1], 3) << "entries beyond the later list stay";
  EXPECT_NE(s.sounds[kSoundListFly].ids[0], s.sounds[kSoundListFly].ids[1]);
}

TEST_F(ActorsTest, IncludesReadOnFromTheLevelArchive) {
  // EOI ends only the included text; reading goes on after the INCLUDE line, which is why AFTER is
  // defined too.
  ASSERT_EQ(
      Actors("INCLUDE MORE.TXT\nNAME = AFTER\nEND", {{"MORE.TXT", Text("NAME = INSIDE\n" + Frames(1) + "EOI\n")}}),
      Fatal{});
  EXPECT_EQ(ActorDefs.ActorDefCount, 2);
  // One pixel of 16 bits, from the 1 x 1 sprite.
  EXPECT_EQ(A("INSIDE").maxFrameBytes, 2);
}

TEST_F(ActorsTest, ScriptsThatEndTooSoonAreContentErrors) {
  const struct {
    std::string actors;
    Members level;
    Fatal fatal;
  } rows[] = {
      {"NAME = A", {}, {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
      {"NAME = A\n" + Frames(2) + "RECIPE INS BEGIN 0 1",
       {},
       {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
      {"NAME = A\nSOUND HIT = HIT.WAV 1 2", {}, {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
      {"NAME = A\nFRAMES = F0.SPR", {}, {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
      {"\n\nINCLUDE M.TXT\nEND",
       {{"M.TXT", Text("NAME = A\n")}},
       {"Brak EOI po INCLUDE z linii 4", "[ACTORS]", kScriptEndedCode}},
      // The next section's header ends the actors: its lines never reach the last actor.
      {"NAME = A\nPOWER = 10\n[LEVEL]\nPOWER = 20\nEND",
       {},
       {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
      {"NAME = A\nEOF\nEND", {}, {"Brak END po [ACTORS] z linii 1", "[ACTORS]", kScriptEndedCode}},
  };
  // The level is built here and not through Actors(), which would add an EOF line after the row's
  // text.
  for (const auto& r : rows) {
    Clear();
    std::string text = r.actors;
    // Nothing may follow: the section's text must end where the row ends.
    Members level = r.level;
    for (int i = 0; i < 2; ++i) level["F" + std::to_string(i) + ".SPR"] = Sprite();
    EXPECT_EQ(Load(Level("[ACTORS]\n" + text, level, {{"HIT.WAV", Wav()}})), r.fatal) << r.actors;
    RenewPaks();
  }
}

TEST_F(ActorsTest, The450thDefinitionEndsTheProgramWithoutAMessage) {
  std::string many;
  for (int i = 0; i < kActorDefUsable; ++i) many += "NAME = A" + std::to_string(i) + "\n";
  // A full table still loads; only one definition more ends the program.
  ASSERT_EQ(Actors(many + "END"), Fatal{});
  EXPECT_EQ(ActorDefs.ActorDefCount, kActorDefUsable);
  RenewPaks();
  // In this style the child process runs the test again from its start, so the load of the full
  // table is repeated there before the exit is checked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Actors(many + "NAME = LAST\nEND"), ::testing::ExitedWithCode(kTooManyActorsCode), "");
}

// --- Recipes ----------------------------------------------------------------

TEST_F(ActorsTest, CommandsBindToTheFrameBeforeAndAttributesToTheFrameAfter) {
  // In the first recipe POINTS and SOUND come before frame 0 and belong to it, while jmp comes
  // after frame 1 and belongs to that one. The closing POINTS 5 has no frame after it and is
  // dropped, so the length stays 4.
  ASSERT_EQ(Actors("NAME = R\n" + Frames(12) +
                   "RECIPE INS 0 UP_DOWN BEGIN POINTS 20 SOUND HIT.WAV 90 70 0 1 jmp 0 2 -3 POINTS 5 END\n"
                   "RECIPE INS 2 BEGIN 4 RUN_AT HEN5 2 3 5 RUN_REC_AT HEN6 9 2 3 SEQ 7 6 THREGG 1 2 END\n"
                   "RECIPE INS BEGIN 1 SEQ_CHOOSE_RND 3 4 5 6 MULTI_RUN_REC 2 X 1 Y 2 POINTSXY 12 3 4 END\nEND"),
            Fatal{});
  const ActorDef& r = A("R");
  ASSERT_EQ(r.insCount, 3);
  ASSERT_EQ(r.insLength[0], 4);
  EXPECT_EQ(r.insFlags[0], kInsNormal | kInsUpDown);
  EXPECT_EQ(r.insPoints[0][0], 20);
  EXPECT_EQ(r.insPoints[0][1], 0);
  EXPECT_EQ(r.insSound[0][0], 1);
  EXPECT_EQ(r.insSoundParam1[0][0], 90);
  EXPECT_EQ(r.insSoundParam2[0][0], 70);
  // -1 marks a frame without a sound; the attribute applied to one frame only.
  EXPECT_EQ(r.insSound[0][1], -1);
  EXPECT_EQ(r.insCommand[0][0], kCmdNone);
  EXPECT_EQ(r.insCommand[0][1], kCmdJmp);
  EXPECT_EQ(r.insArg1[0][1], 0);
  EXPECT_EQ(r.insCommand[0][2], kCmdNone);
  // A minus sign in the recipe becomes a negative slot number, so code that looks up the sprite
  // must drop the sign first.
  EXPECT_EQ(r.insFrames[0][3], -static_cast<std::int16_t>(LevelResources.FrameSlotMap[3])) << "mirrored";
  EXPECT_EQ(r.insFrames[0][2], static_cast<std::int16_t>(LevelResources.FrameSlotMap[2]));

  EXPECT_EQ(r.insFlags[1], kInsThrEgg) << "the header's 2, and THREGG in the body";
  EXPECT_EQ(r.insCommand[1][0], kCmdRunAt);
  // The target is stored as an index into RunTargetNames, not as text.
  EXPECT_EQ(r.insArg1[1][0], 0);
  // The two numbers are packed into one argument: 2 x 256 + 3 = 515.
  EXPECT_EQ(r.insArg2[1][0], 515);
  EXPECT_STREQ(ActorDefs.RunTargetNames[0], "HEN5");
  EXPECT_EQ(r.insCommand[1][1], kCmdSeq) << "a later command overwrites the code";
  EXPECT_EQ(r.insArg1[1][1], 7);
  // A frame holds one command. RUN_REC_AT left 9 and 515, and SEQ replaced only the code and the
  // first argument, so what the later arguments mean depends on the code.
  EXPECT_EQ(r.insArg2[1][1], 9) << "and keeps the arguments it does not store";
  EXPECT_EQ(r.insArg3[1][1], 515);
  EXPECT_EQ(r.insArg1[1][2], 1);
  EXPECT_EQ(r.insArg2[1][2], 2);

  EXPECT_EQ(r.insFlags[2], 0);
  // Three commands follow this frame and only the last remains as its code, yet the lists read by
  // the first two stay in their tables.
  EXPECT_EQ(r.insCommand[2][0], kCmdPointsXY);
  // The points were written as 12 and are rounded to 10, as for POINTS.
  EXPECT_EQ(r.insArg1[2][0], 10);
  EXPECT_EQ(ActorDefs.ChooseListCount, 1);
  EXPECT_EQ(ActorDefs.ChooseList[0].count, 3);
  EXPECT_EQ(ActorDefs.ChooseList[0].choices[2], 6);
  EXPECT_EQ(ActorDefs.MultiRunCount, 1);
  EXPECT_EQ(ActorDefs.MultiRunRec[0].count, 2);
  EXPECT_STREQ(ActorDefs.MultiRunRec[0].names[1], "Y");
  EXPECT_EQ(ActorDefs.MultiRunRec[0].values[1], 2);
  // The lists and run targets are shared by all actors, so they are emptied together; indexes
  // still held in actor records mean nothing afterwards.
  actors::UnloadActorTables();
  EXPECT_EQ(ActorDefs.ChooseListCount, 0);
  EXPECT_EQ(ActorDefs.RunTargetCount, 0);
}

// Points are rounded to fives after the difficulty: 12 gives 5, 10 or 15 at 0, 1 or 2. Zero and 3
// rise to 5, and a negative value keeps its sign. 10012 becomes 10010, so the 10000 is kept and
// only the rest is rounded.
TEST_F(ActorsTest, PointsByDifficulty) {
  const struct {
    int points, difficulty, stored;
  } rows[] = {{12, 1, 10}, {3, 1, 5}, {0, 1, 5}, {-12, 1, -10}, {12, 0, 5}, {12, 2, 15}, {10012, 1, 10010}};
  for (const auto& r : rows) {
    Clear();
    WorldOptions.Difficulty = r.difficulty;
    ASSERT_EQ(Actors("NAME = P\n" + Frames(1) + "RECIPE INS BEGIN POINTS " + std::to_string(r.points) +
                     " 0 POINTS 50 END\nEND"),
              Fatal{});
    EXPECT_EQ(A("P").insPoints[0][0], r.stored) << r.points << " at " << r.difficulty;
    EXPECT_EQ(A("P").insLength[0], 1) << "points after the last frame are lost";
    RenewPaks();
  }
}

TEST_F(ActorsTest, HeadersOfEachKind) {
  // TAKESCALE 2 1 is there for the smoke values. The TBK recipe has x where BEGIN would stand and
  // its frames are still read, and the unknown kind BAD at the end is passed over without an
  // error.
  ASSERT_EQ(Actors("NAME = H\nTAKESCALE = 2 1\n" + Frames(6) +
                   "RECIPE FLY BACK TEMPO 0 SMOKE 10 20 1 BEGIN 1 0 END\n"
                   "RECIPE TBK TEMPO 25 x 0 -1 END\n"
                   "RECIPE AVO UNFEATHER TEMPO 100 BEGIN 0 EXTRA 4 END\n"
                   "RECIPE DED 1 GLASS 7 FALL gravity GRAVITYADD 3 NOSOUND BEGIN SOUND HIT.WAV 80 1 0 STAY END\n"
                   "RECIPE DED PLANE 4 BEGIN 0 END\n"
                   "RECIPE INS FALL_DOWN UP 9 ANGEL w CYCLE SHOOT_LIMIT 4 SHOOT_SPEED_UP 2 NOSOUND "
                   "SOUND hit HIT.WAV 5 6 SOUND SHT HIT.WAV 7 8 SHOOT_JMP_SYNC 5 -7 SHX 1 SHYD 4 "
                   "WALKTO 1 2 3 MOVETO 4 5 6 7 TEMPO 1500 BEGIN 0 END\n"
                   "RECIPE INS SHOOT_JMP_SYNC 5 7 TEMPO 50 BEGIN 0 END\n"
                   "RECIPE INS TEMPO 1000 FALL_DOWN RND BEGIN 0 END\n"
                   "RECIPE BAD\nEND"),
            Fatal{});
  const ActorDef& h = A("H");
  EXPECT_EQ(h.flyMode, kFlyUpDown) << "the word 1 is a header word; the last mode wins";
  EXPECT_EQ(h.flyBack, 1);
  EXPECT_EQ(h.flySpeed, 100) << "TEMPO 0 keeps the rate";
  EXPECT_EQ(h.smokeA, 15);  // 10 x 2.9 / 2 + 0.5
  // 20 x 2.9 / 2 + 0.5 = 29.5, and the fraction is dropped.
  EXPECT_EQ(h.smokeB, 29);
  EXPECT_EQ(h.flyCount, 2);
  // 10000 / 25.
  EXPECT_EQ(h.turnSpeed[0], 400);
  EXPECT_EQ(h.turnLength[0], 2);
  EXPECT_EQ(h.turnFrames[0][1], -static_cast<std::int16_t>(LevelResources.FrameSlotMap[1]));
  EXPECT_EQ(h.avoKind[0], kAvoUnfeather);
  EXPECT_EQ(h.avoSpeed[0], 100);
  EXPECT_EQ(h.avoCommand[0][0], kCmdExtra);
  EXPECT_EQ(h.avoArg1[0][0], 4);
  ASSERT_EQ(h.dedCount, 2);
  EXPECT_EQ(h.dedKind[0], kDedGlass) << "the last kind word wins";
  EXPECT_EQ(h.dedParam[0], 7);
  EXPECT_EQ(h.dedFallKind[0], kDedFallGravity);
  EXPECT_EQ(h.dedGravityAdd[0], 3);
  // NOSOUND clears the recipe's switch, yet the sound given in its body is still stored below.
  EXPECT_EQ(h.dedSoundOn[0], 0);
  EXPECT_EQ(h.dedSound[0][0], 1);
  EXPECT_EQ(h.dedSoundParam1[0][0], 80);
  EXPECT_EQ(h.dedCommand[0][0], kCmdStay);
  EXPECT_EQ(h.dedKind[1], kDedPlane);
  EXPECT_EQ(h.dedSoundOn[1], 1);
  ASSERT_EQ(h.insCount, 3);
  EXPECT_EQ(h.insFlags[0], kInsFallDownUp | kInsAngel | kInsCycle);
  EXPECT_EQ(h.fallDownUp, 9);
  EXPECT_EQ(h.insShootLimit[0], 4);
  EXPECT_EQ(h.insShootSpeedUp[0], 2);
  EXPECT_EQ(h.insSoundOn[0], 0);
  EXPECT_EQ(h.insHitSound[0], 1);
  // The SHT list that follows has 7 and 8, which must not replace the hit sound's 5 and 6.
  EXPECT_EQ(h.insHitSoundParam1[0], 5) << "another kind's SOUND keeps nothing";
  EXPECT_EQ(h.insShootJump[0].first, 5);
  // The second number is moved 1000 away from zero and keeps its sign, so -7 is stored as -1007
  // and the 7 of the next recipe as 1007.
  EXPECT_EQ(h.insShootJump[0].second, -1007);
  EXPECT_EQ(h.insShiftX[0], 1);
  EXPECT_EQ(h.insShiftYD[0], 4);
  EXPECT_EQ(h.insWalkToA[0], 1);
  EXPECT_EQ(h.insWalkToC[0], 3);
  EXPECT_EQ(h.insMoveToD[0], 7);
  // A tempo above 1000 is handled apart: 1000 + 10000 / (1500 - 1000) = 1020. Exactly 1000 still
  // uses the plain division and gives 10, as the third recipe shows.
  EXPECT_EQ(h.insSpeed[0], 1020);
  EXPECT_EQ(h.insShootJump[1].second, 1007);
  EXPECT_EQ(h.insSpeed[1], 200);
  EXPECT_EQ(h.insShootJump[1].first, 5);
  EXPECT_EQ(h.insSpeed[2], 10);
  EXPECT_EQ(h.insFlags[2], kInsFallDownRnd);
}

TEST_F(ActorsTest, SequencesCountRecipeFramesFromTheirStart) {
  ASSERT_EQ(Actors("NAME = W\nFRAMES = F0.SPR SEQ WALK F1.SPR F2.SPR F3.SPR END\n"
                   "RECIPE TBK SEQ walk BEGIN 0 -2 END\nRECIPE INS SEQ NONE BEGIN 0 END\nEND"),
            Fatal{});
  const ActorDef& w = A("W");
  EXPECT_EQ(w.seqCount, 1);
  EXPECT_EQ(actors::FindActorSequence(actors::FindActorDef("W"), "WALK"), 1);
  EXPECT_EQ(w.turnFrames[0][0], static_cast<std::int16_t>(LevelResources.FrameSlotMap[1]));
  EXPECT_EQ(w.turnFrames[0][1], -static_cast<std::int16_t>(LevelResources.FrameSlotMap[3]));
  EXPECT_EQ(w.insFrames[0][0], static_cast<std::int16_t>(LevelResources.FrameSlotMap[0]))
      << "an unknown sequence starts at 0";
}

TEST_F(ActorsTest, BadRecipesEndWithTheirMessage) {
  const std::string twelve = "NAME = R\n" + Frames(12);
  std::string ins150 = twelve;
  // The 150th recipe is the one refused, so an actor can have 149.
  for (int i = 0; i < 150; ++i) ins150 += "RECIPE INS BEGIN 0 END\n";
  // Twelve frames are numbered 0 to 11, so 12 fails with either sign. In a sequence the sum
  // counts: S starts at 1, and frame 1 of it would be position 2 of two frames. An unknown
  // sequence name is no error, and the third TBK recipe is one too many.
  const struct {
    std::string actors;
    Fatal fatal;
  } rows[] = {
      {twelve + "RECIPE INS BEGIN 12 END\nEND", {"Numer klatki za duzy", "Analiza recepty", 1004}},
      {twelve + "RECIPE INS BEGIN -12 END\nEND", {"Numer klatki za duzy", "Analiza recepty", 1004}},
      {twelve + "RECIPE INS BEGIN 11 seq 4 1A END\nEND", {"Zła komenda: '1A'", "R", 763}},
      {twelve + "RECIPE TBK SEQ S BEGIN 0 END\nEND", {}},
      {"NAME = R\nFRAMES = F0.SPR SEQ S F1.SPR END\nRECIPE DED SEQ S BEGIN 1 END\nEND",
       {"Numer klatki za duzy", "Analiza recepty", 1004}},
      {ins150 + "END", {"Za duzo recept INS", "R", 385}},
      {twelve + "RECIPE TBK BEGIN 0 END RECIPE TBK BEGIN 0 END RECIPE TBK BEGIN 0 END\nEND",
       {"Za duzo recept TBK", "R", kTooManyRecipesCode}},
      {twelve + "RECIPE AVO BEGIN JMP 1 0 END\nEND", {"Komenda bez klatki: 'JMP'", "R", kCommandWithoutFrameCode}},
      {twelve + "RECIPE AVO BEGIN 0 SEQ_CHOOSE_RND 21 END\nEND",
       {"Za duzo wpisow: 'SEQ_CHOOSE_RND'", "R", kCommandTableFullCode}},
      {twelve + "RECIPE FLY BEGIN " +
           std::string(101 * 2, ' ')
               .replace(0, 0,
                        [] {
                          // Joins 101 frame numbers, one more than a FLY recipe is meant to hold.
                          // replace(0, 0, ...) inserts them in front of the blanks, which stay
                          // behind them as harmless spacing.
                          std::string s;
                          for (int i = 0; i < 101; ++i) s += "0 ";
                          return s;
                        }()) +
           "END\nEND",
       {"Za dluga recepta", "R", kRecipeTooLongCode}},
  };
  for (const auto& r : rows) {
    Clear();
    // Prints the end of the script, since that is where the rows differ.
    EXPECT_EQ(Actors(r.actors), r.fatal) << r.actors.substr(r.actors.size() > 60 ? r.actors.size() - 60 : 0);
    RenewPaks();
  }
}

TEST_F(ActorsTest, CommandTablesFollowOneAnotherAcrossActors) {
  ASSERT_EQ(Actors("NAME = A\n" + Frames(1) + "RECIPE INS BEGIN 0 SEQ_CHOOSE_RND 1 5 END\nNAME = B\n" + Frames(1) +
                   "RECIPE INS BEGIN 0 SEQ_CHOOSE_RND_DED 1 6 RUN hen END\nEND"),
            Fatal{});
  // A's list is entry 0 and B's is entry 1. B's RUN then replaced the code and first argument of
  // its choice command, so B holds 0, an index into another table.
  EXPECT_EQ(A("A").insArg1[0][0], 0);
  EXPECT_EQ(A("B").insCommand[0][0], kCmdRun);
  EXPECT_EQ(A("B").insArg1[0][0], 0) << "the run-target index";
  EXPECT_EQ(ActorDefs.ChooseList[1].choices[0], 6);
  EXPECT_STREQ(ActorDefs.RunTargetNames[0], "hen") << "as written";
}

// --- Frame lists --------------------------------------------------------------

TEST_F(ActorsTest, NumberedAndCutFrames) {
  ASSERT_EQ(Actors("NAME = B\nTAKESCALE = 7 10\nCUTFRAMES 2\nDIR = BIRDS\\*\n"
                   "FRAMES = BIRD??.SPR 5 0 ; a note\n ADDPOSITION 10 20 PLAIN.SPR 5 3 ABSOLUTESHIFT 1 1 "
                   "CLONESCALE 10 PLAIN.SPR 0 0 END\nEND",
                   {{"BIRDS\\BIRD07.SPR", Sprite(41, 3)}, {"BIRDS\\PLAIN.SPR", Sprite(2, 8)}}),
            Fatal{});
  const ActorDef& b = A("B");
  const std::int32_t s0 = LevelResources.FrameSlotMap[0], s1 = LevelResources.FrameSlotMap[1],
                     s2 = LevelResources.FrameSlotMap[2];
  EXPECT_EQ(ActorDefs.ActorFrameCount, 3);
  EXPECT_EQ(LevelResources.SpriteSlotCutOffsetX[s0], 2);  // (5 x 0.7 + 0.5) / 2
  EXPECT_EQ(LevelResources.SpriteSlotCutOffsetY[s0], 0);
  // Unnumbered: 5 / 2, plus ADDPOSITION (7 scaled, back at / 0.7 = 10).
  EXPECT_EQ(LevelResources.SpriteSlotCutOffsetX[s1], 2 + 10);
  EXPECT_EQ(LevelResources.SpriteSlotCutOffsetY[s1], 1 + 20);
  // ADDPOSITION was stored scaled, 10 x 0.7 = 7. At scale 1 it is no longer divided back to 10,
  // and ABSOLUTESHIFT adds its 1.
  EXPECT_EQ(LevelResources.SpriteSlotCutOffsetX[s2], 0 + 7 + 1) << "scale 1 after CLONESCALE 10";
  EXPECT_EQ(b.maxFrameWidth, 41);
  EXPECT_EQ(b.maxFrameHeight, 8);
  // The bytes of the largest single frame, 246 from the bird. The widest and the highest frame are
  // different sprites here, so width times height of the maxima would be too much.
  EXPECT_EQ(b.maxFrameBytes, 41 * 3 * 2);
  // No list centre: every frame gets the default centre, from the first frame
  // whose offset is 0 on each axis (x: the third, 2 / 2; y: the first, 3 / 2).
  EXPECT_EQ(LevelResources.SpriteSlotHotspotX[s0], 1);
  EXPECT_EQ(LevelResources.SpriteSlotHotspotY[s2], 1);
}

TEST_F(ActorsTest, AListCentreKeepsTheHotspotsItGives) {
  // The first CENTER is the actor's and serves F0.SPR; the one inside the list takes over for the
  // frames after it.
  ASSERT_EQ(Actors("NAME = C\nCENTER = 4 6\nFRAMES = F0.SPR CENTER = 3 9 F1.SPR END\nEND"), Fatal{});
  EXPECT_EQ(LevelResources.SpriteSlotHotspotX[LevelResources.FrameSlotMap[0]], 4);
  EXPECT_EQ(LevelResources.SpriteSlotHotspotY[LevelResources.FrameSlotMap[1]], 9);
  EXPECT_EQ(A("C").centerX, 4) << "the list centre leaves the actor's";
}

TEST_F(ActorsTest, ModelFramesAndTheirMergedCopies) {
  // MODELFRAMES loads A05 and B05 and remembers the names with their marks; MARGEFRAMES fills the
  // marks with 10 and appends A10 and B10. The model list therefore has to come first, and recipe
  // frame 3 is B10.SPR.
  ASSERT_EQ(Actors("NAME = M\nMODELFRAMES 5 = A??.SPR CENTER = 23 10 B??.SPR END\nMARGEFRAMES 10\n"
                   "RECIPE INS BEGIN 3 END\nEND",
                   {{"A05.SPR", Sprite()}, {"B05.SPR", Sprite()}, {"A10.SPR", Sprite()}, {"B10.SPR", Sprite()}}),
            Fatal{});
  const ActorDef& m = A("M");
  EXPECT_EQ(m.modelFrameCount, 2);
  EXPECT_EQ(ActorDefs.ActorFrameCount, 4);
  EXPECT_STREQ(ActorDefs.ModelFrameNames[1], "B??.SPR");
  EXPECT_EQ(LevelResources.SpriteSlotHotspotX[LevelResources.FrameSlotMap[1]], 23);
  EXPECT_EQ(LevelResources.SpriteSlotHotspotX[LevelResources.FrameSlotMap[3]], 5) << "23 x 10 / 50 + 0.5, truncated";
  // 10 x 10 / 50 + 0.5 = 2.5, truncated to 2; the hotspots of merged copies are scaled from the
  // model's, not copied.
  EXPECT_EQ(LevelResources.SpriteSlotHotspotY[LevelResources.FrameSlotMap[3]], 2);
  EXPECT_EQ(m.insFrames[0][0], static_cast<std::int16_t>(LevelResources.FrameSlotMap[3]));
}

TEST_F(ActorsTest, ModelNamesNeedTheirMarks) {
  const struct {
    std::string actors;
    Fatal fatal;
  } rows[] = {
      {"NAME = M\nMODELFRAMES 5 = F0.SPR END\nEND", {"brak ?? w klatkach modelowych", "F0.SPR", 3}},
      {"NAME = M\nFRAMES = F0.SPR END\nMARGEFRAMES 10\nEND", {}},
      {"NAME = M\nFRAMES = F0.SPR END\nMODELFRAMES 1 = F?? END\nMARGEFRAMES 10\nEND",
       {"brak ?? w klatkach dolaczanych", "", 3}},
  };
  for (const auto& r : rows) {
    Clear();
    // The member F01 lets the model frame of the last row load, so that the error comes from the
    // merge.
    EXPECT_EQ(Actors(r.actors, {{"F01", Sprite()}}), r.fatal) << r.actors;
    RenewPaks();
  }
}

// The amount is 12 above the tint level for KS_P.SPR, 9 giving 21 and 20 giving 32. It stays 0 for
// the EMPTY1 and ANIMX frames, even though the actor's name is the same in every row.
TEST_F(ActorsTest, PickupFramesAreTintedTowardTheBackground) {
  const struct {
    int tint, templateNumber;
    const char* frame;
    std::uint16_t amount;
  } rows[] = {{9, 10, "KS_P.SPR", 21}, {20, 10, "KS_P.SPR", 32}, {9, 10, "EMPTY1.SPR", 0}, {9, 10, "ANIMX", 0}};
  for (const auto& r : rows) {
    Clear();
    // No template is read here, so the number is set by hand, after Clear and before the load.
    ActorDefs.TemplateNumber = r.templateNumber;
    ASSERT_EQ(
        Actors("NAME = KS_PGUN\nBGCOLOR = 0 0 0 " + std::to_string(r.tint) + "\nFRAMES = " + r.frame + " END\nEND",
               {{"KS_P.SPR", PaletteSprite()}, {"EMPTY1.SPR", PaletteSprite()}, {"ANIMX", Sprite()}}),
        Fatal{})
        << r.frame;
    const ActorDef& a = A("KS_PGUN");
    EXPECT_EQ(a.tintAmount, r.amount) << r.frame;
    const std::uint8_t* file = SpriteSlotTable[LevelResources.FrameSlotMap[0]];
    // Reads one 16-bit palette colour, low byte first, from the sprite held in memory. It starts
    // as 0xFFFF, so any other value shows that the tint changed the loaded data itself.
    const std::uint16_t white = std::uint16_t(file[38] | (file[39] << 8));
    if (std::strcmp(r.frame, "KS_P.SPR") == 0) {
      EXPECT_NE(white, 0xFFFF) << "the palette was pulled toward black";
    } else if (std::strcmp(r.frame, "EMPTY1.SPR") == 0) {
      EXPECT_EQ(white, 0xFFFF);
    }
    EXPECT_EQ(a.modelFrames, std::strcmp(r.frame, "ANIMX") == 0);
    RenewPaks();
  }
}

}  // namespace
