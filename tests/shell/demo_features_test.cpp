// Which demo levels use each thing the level scripts can ask for, read from the shipped levels as the game loads
// them; every feature is used by some level, but for the short list of those the demo does not play yet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pak.h"
#include "shell/demo_game_fixture.h"
#include "support/demo_levels.h"
#include "world/actors/def.h"
#include "world/actors/reader_recipes.h"
#include "world/behaviour/extra.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/section.h"
#include "world/scoring/points.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

// What no demo level uses yet. Each entry must be unused, so the list stays exact as levels grow.
const std::set<std::string> kNotYetInTheDemo = {
    "ACTION AIMSIGN",
    "ACTION BOMB",
    "ACTION BURNED",
    "ACTION ESCAPE_BACK",
    "ACTION EXPLODE",
    "ACTION FLY_DOWN",
    "ACTION HIT_LAYER",
    "ACTION SHOOTED",
    "ACTION SPEEDMLT",
    "object trap TR_*",
    "recipe EXTRA 11",
    "recipe EXTRA 12",
    "recipe command END_OF_INTRO",
    "recipe command PLAY_INTRO",
    "recipe command SCALE",
    "script BOSSEGGSPEED",
    "script EDIT",
    "script EDITCH",
    "script FRANKPOWER",
    "script RENEWABLE",
};

// The EXTRA codes the interpreter knows (world/behaviour/extra.h).
constexpr int kExtraCodes[] = {
    kExtraToShootOne,    kExtraChimneyOne,  kExtraChimneyTwo,     kExtraWaitForSlot,  kExtraChimneyDepth,
    kExtraLeaveSlot,     kExtraSantaPoints, kExtraThousandAtSlot, kExtraEggIntoPipe,  kExtraTrapLeft,
    kExtraTrapRight,     kExtraHenHouse1,   kExtraHenHouse2,      kExtraHenHouse3,    kExtraHenHouse4,
    kExtraHenHouse5,     kExtraHenHouse6,   kExtraThousandAtNest, kExtraLevelTwoMark, kExtraCheckCombos,
    kExtraMotherDecides, kExtraMotherHeals, kExtraLevelFive1,     kExtraLevelFive2,   kExtraLevelFive3,
    kExtraLevelSeven3,   kExtraLevelSeven1, kExtraLevelSeven2,    kExtraLevelSeven4,
};

// The [LEVEL] keywords the records keep no trace of, with the word that opens each; they are read from the
// script text (and the members and templates it takes in), first words of lines as the reader meets them.
struct ScriptKeyword {
  // The tail of the feature's name; the constructor and ScanLines both put "script " before it,
  // and the two must agree.
  const char* feature;
  // Must be in upper case, since ScanLines compares it with the upper-cased first word of a line.
  const char* word;
};
// Only the opening word is looked for, so a pair such as NETBEGIN / NETEND counts on its first
// half. The density block counts when "{" stands alone as the first word.
const ScriptKeyword kScriptKeywords[] = {
    {"SINGLEBEGIN / SINGLEEND", "SINGLEBEGIN"},
    {"NETBEGIN / NETEND", "NETBEGIN"},
    {"TEAMBEGIN / TEAMEND", "TEAMBEGIN"},
    {"TEAMRND / TEAMNO", "TEAMRND"},
    {"LAYOUTRND / LAYOUTNO", "LAYOUTRND"},
    {"EXTRABEGIN / EXTRAEND", "EXTRABEGIN"},
    {"INCLUDE / EOI", "INCLUDE"},
    {"density block { }", "{"},
    {"STAGEUP", "STAGEUP"},
    {"TAKEGLOBALOBJECT / EOO", "TAKEGLOBALOBJECT"},
};
// The other keywords of the [LEVEL] reader that no record feature above stands for.
const char* const kLevelWords[] = {
    "KWTMENU1",
    "KWTMENU2",
    "EGGMINTIME",
    "EGGMINTIMEDIFF",
    "GRAVITY",
    "FALL",
    "BOSSEGGSPEED",
    "CHICKEN_ON_CH",
    "SANTA",
    "MAXCHDIST",
    "EGGSPEEDDIFF",
    "CLOCK",
    "CART",
    "WAITSTART",
    "GOCH",
    "GOTIME",
    "KILLERSTART",
    "EGGPOINTS",
    "EGGPOWER",
    "FRANKPOWER",
    "BONUSTIME",
    "MAMAPAR",
    "ACCURACY",
    "TAKEONLYMLT",
    "TAKEONLYDIFF",
    "POSITION",
    "POWER",
    "TAKEALWAYS",
    "TAKENAME",
    "TOKILL",
    "NOTRANSPARENT",
    "TRANSPARENT",
    "EDIT",
    "EDITCH",
    "RENEWABLE",
    "SETSCALE",
    "FDSENS",
    "SETSTARTFRAME",
    "FLYLEVEL",
    "FLYY",
    "DISTANCE",
    "GUNALLOW",
    "CARRYPOS",
    "CARRYMULTI",
    "DUPLICATE",
    "FLAG",
    "SPEEDUP",
    "ANGEL",
    "PERIODMLT",
    "PERIODMLTNEG",
    "PERIODN",
    "PERIODNMLT",
    "PERIODNMLTNEG",
    "PERIODNDIFF",
    "JOINEDANIMA",
    "JOINEDENDANIMA",
    "JOINEDSTARTANIMA",
    "JOINEDSTARTANIMA2",
};

// A member of an open archive as text, as the script reader gets it; empty when it is missing.
std::string MemberText(int pak, const std::string& name) {
  // A missing member and an empty one both give an empty string; callers that need the member
  // assert that the text is not empty.
  const int h = OpenPakFile(pak, name.c_str(), "t");
  if (h < 0) return {};
  const PakFile& f = Paks.PakFiles[h];
  // The bytes are copied before the handle is closed, as f only refers to the open file's record.
  std::string text(reinterpret_cast<const char*>(f.buffer), f.size);
  (void)ClosePakFile(h);
  return text;
}

// Changes only a to z and keeps the length, so a position found in the upper-cased text is also
// right in the original. ScanScript relies on that.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Pairs the word shown in a feature name with the engine value that stands for it in an actor
// record.
struct Named {
  const char* name;
  int value;
};
// BACK is missing because it is no mode of its own: it is FRONT with flyBack set, and ScanActors
// handles it apart.
const Named kFlyModes[] = {
    {"NORMAL", kFlyNormal}, {"UP_DOWN", kFlyUpDown}, {"FRONT", kFlyFront}, {"FALL", kFlyFall}, {"DOWN", kFlyDown}};
// These are bits, tested with &, so one INS recipe can count for several names.
const Named kInsFlags[] = {{"NORMAL", kInsNormal},
                           {"UP_DOWN", kInsUpDown},
                           {"THREGG", kInsThrEgg},
                           {"FALL_DOWN", kInsFallDown},
                           {"FALL_DOWN RND", kInsFallDownRnd},
                           {"CYCLE", kInsCycle},
                           {"ANGEL", kInsAngel},
                           {"UNFEATHER", kInsUnfeather},
                           {"FALL_DOWN UP", kInsFallDownUp}};
// Unlike the INS flags these are whole values compared with ==, so a death recipe counts for one
// kind.
const Named kDedKinds[] = {
    {"NORMAL", kDedNormal}, {"ANGEL", kDedAngel},           {"UNFEATHER", kDedUnfeather}, {"STAY", kDedStay},
    {"CONST", kDedConst},   {"GLASS", kDedGlass},           {"GLIDER", kDedGlider},       {"SHAKEN", kDedShaken},
    {"CONST0", kDedConst0}, {"UNFEATHER0", kDedUnfeather0}, {"SHAKEN0", kDedShaken0},     {"NORMAL0", kDedNormal0},
    {"PLANE", kDedPlane}};
const Named kDedFalls[] = {{"CONST", kDedFallConst}, {"GRAVITY", kDedFallGravity}, {"PLANE", kDedFallPlane}};
const Named kAvoKinds[] = {{"plain", kAvoPlain}, {"UNFEATHER", kAvoUnfeather}};
// The order is that of ActorDef's sounds array: the index of a list there picks its name here.
const char* const kSoundLists[kActorSoundLists] = {"FLY", "HIT", "DED", "SHT", "PERM"};
// The weapons a pick-up gives, by the cartridge value 60..64.
const char* const kWeaponNames[] = {"shotgun", "submachine gun", "minigun", "laser", "flamer"};

// The feature names, from the engine's tables, and which levels use each.
class FeatureTable {
 public:
  // Registers each feature with no levels, so that one nobody uses still shows up in the result. A
  // name built here must match, letter for letter, the one the scanning methods pass to Use.
  FeatureTable() {
    // Codes without a name are skipped, and codes that share a name make one feature.
    for (int a = 0; a < level::kActionNameCount; ++a)
      if (level::kActionNames[a] && !seen_action_.count(level::kActionNames[a])) {
        seen_action_.insert(level::kActionNames[a]);
        Add(std::string("ACTION ") + level::kActionNames[a]);
      }
    // Taken from the engine's own table, so a command added there becomes a feature here and fails
    // the test until a level uses it or the not-yet list names it. The switches and attributes of
    // objects work the same way.
    for (const auto& c : actors::kCommands) Add(std::string("recipe command ") + c.word);
    for (int n : kExtraCodes) Add(Extra(n));
    for (const auto& m : kFlyModes) Add(std::string("RECIPE FLY ") + m.name);
    Add("RECIPE FLY BACK");
    Add("RECIPE FLY SMOKE");
    Add("RECIPE TURN");
    for (const auto& f : kInsFlags) Add(std::string("RECIPE INS ") + f.name);
    for (const char* w : {"WALKTO", "MOVETO", "SHOOT_LIMIT", "SHOOT_JMP", "SHOOT_SPEEDUP", "step sound", "step points"})
      Add(std::string("RECIPE INS ") + w);
    for (const auto& k : kAvoKinds) Add(std::string("RECIPE AVO ") + k.name);
    for (const auto& k : kDedKinds) Add(std::string("RECIPE DED ") + k.name);
    for (const auto& k : kDedFalls) Add(std::string("RECIPE DED FALL ") + k.name);
    for (const char* s : kSoundLists) Add(std::string("SOUND ") + s);
    for (const char* w : {"FRONT banks (MODELFRAMES, MARGEFRAMES)", "EGGPOSITION", "walker (SANTA)", "NOBURN",
                          "frame animation (a frame name ending in X)"})
      Add(std::string("actor ") + w);
    for (const char* w : {"NO_COLLISION", "SKY", "CLOUD", "TO_SHOOT_L", "TO_SHOOT_R", "solid", "SHOOT_SING", "BOTTOM",
                          "WATERMASK", "METALMASK", "shadow mask, row form", "shadow mask, column form"})
      Add(std::string("layer ") + w);
    for (const auto& s : level::kSwitches) Add(std::string("object ") + s.keyword);
    for (const auto& a : level::kIntAttributes) Add(std::string("object ") + a.keyword);
    for (const char* w : {"SCALE", "ENERGY", "GROUP", "CHNR / CHIDX (CH slot)", "CARRY (drop)", "LAYOUT set", "KILLER",
                          "SYNCHRO_TO", "trap TR_*", "egg pool (EGG objects)", "weapon pick-up actor"})
      Add(std::string("object ") + w);
    for (const char* w : {"clip", "time bonus", "clip size", "splash"}) Add(std::string("pick-up ") + w);
    for (const char* w : kWeaponNames) Add(std::string("pick-up weapon ") + w);
    for (const auto& k : kScriptKeywords) Add(std::string("script ") + k.feature);
    for (const char* w : kLevelWords) Add(std::string("script ") + w);
    for (const char* w : {"TAKE", "TAKEONLY", "[COMBO]", "[BKG_RND_SFX]", "EGGLIMIT / EGGSPEED", "second stage"})
      Add(std::string("level ") + w);
  }

  // Records what the level just loaded uses.
  void Scan(int level) {
    // Set first, because Use files each feature under level_.
    level_ = level;
    ScanActors();
    ScanObjects();
    ScanLayers();
    if (ComboDefTables.ComboCount > 0) Use("level [COMBO]");
    if (ComboDefTables.BackgroundSfxCount > 0) Use("level [BKG_RND_SFX]");
    if (LevelObjects.TakeCount > 0) Use("level TAKE");
    if (LevelObjects.TakeOnlyCount > 0) Use("level TAKEONLY");
    if (LevelObjects.TakeCountUp > 0) Use("level second stage");
    // A script that sets the limit or speed to its default value leaves no difference and is not
    // counted.
    const LevelParameterSet defaults{};
    if (LevelObjects.Params.EggLimit != defaults.EggLimit || LevelObjects.Params.EggSpeed != defaults.EggSpeed)
      Use("level EGGLIMIT / EGGSPEED");
  }

  // Records the keywords the level's [LEVEL] text uses: its script, the members it includes and the templates
  // it takes from the global archive. Call it before the load, with the level archive closed.
  void ScanScript(int level, const std::string& stem) {
    // Covers the keywords that leave no trace in the loaded records, which Scan therefore cannot
    // find.
    level_ = level;
    const int pak = OpenPak((stem + ".PAK").c_str(), kPakStreamFlags);
    ASSERT_GE(pak, 0) << stem;
    const std::string script = MemberText(pak, Upper(stem) + ".CFG");
    // The search runs on an upper-cased copy, but the text passed on is the original, so member
    // names keep their case. The 7 skips "[LEVEL]" itself.
    const std::size_t at = Upper(script).find("[LEVEL]");
    ASSERT_NE(at, std::string::npos) << stem;
    ScanLines(pak, script.substr(at + 7), "END");
    (void)ClosePak(pak);
  }

  const std::map<std::string, std::set<int>>& uses() const { return uses_; }

 private:
  // The first word of each line up to `end` (or the text's end); INCLUDE and TAKEGLOBALOBJECT read on in the
  // texts they name.
  void ScanLines(int pak, const std::string& text, const char* end) {
    // Works line by line and looks at the first word, reading further words only for the two
    // keywords that name other texts. It calls itself for those texts, each with its own closing
    // word: END for the script, EOI for an included member, EOO for a template.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream in(line);
      std::string w;
      // Skips blank lines and those that begin with a semicolon.
      if (!(in >> w) || w[0] == ';') continue;
      w = Upper(w);
      // Checked before the keyword tables, so the closing word is not counted and nothing after it
      // is read.
      if (w == end) return;
      for (const auto& k : kScriptKeywords)
        if (w == k.word) Use(std::string("script ") + k.feature);
      for (const char* k : kLevelWords)
        if (w == k) Use(std::string("script ") + k);
      std::string name;
      if (w == "INCLUDE" && in >> name) {
        // Looked up in the archive the including text came from, so an INCLUDE inside a template
        // is searched for in the global archive.
        const std::string member = MemberText(pak, name);
        ASSERT_FALSE(member.empty()) << "no member " << name;
        ScanLines(pak, member, "EOI");
      } else if (w == "TAKEGLOBALOBJECT" && in >> name) {
        // The "=" may be left out; when it stands as a word of its own, the name is the word after
        // it.
        if (name == "=") in >> name;
        std::string dir;
        in >> dir;
        std::vector<std::string> dirs = {dir};
        int k = 0;
        // After RND comes a count, then directories with a name between each two. For "A RND 2 D1
        // B D2" the loop takes D1, reads past B, takes D2 and stops with k at 0. Each listed
        // directory is scanned, so the result does not hang on a random choice.
        if (Upper(dir) == "RND" && in >> k)
          for (dirs.clear(); k > 0 && in >> dir; --k, in >> name) dirs.push_back(dir);
        for (const auto& d : dirs) {
          const std::string object = MemberText(Paks.GlobalPak, d + "\\OBJECT.TXT");
          // ASSERT returns only from this call of ScanLines. The test is marked failed, but the
          // text that named the template is read on.
          ASSERT_FALSE(object.empty()) << "no template " << d;
          ScanLines(Paks.GlobalPak, object, "EOO");
        }
      }
    }
  }

  static std::string Extra(int n) { return "recipe EXTRA " + std::to_string(n); }
  // Creates the entry with an empty set; a second call for the same name changes nothing.
  void Add(const std::string& f) { uses_[f]; }
  void Use(const std::string& f) {
    // Uses find and not [], so a misspelt name fails the test and does not slip in as a new
    // feature.
    auto it = uses_.find(f);
    ASSERT_NE(it, uses_.end()) << "no feature " << f;
    it->second.insert(level_);
  }
  // Shared by the INS, AVO and DED steps. It does not stop at the first match, so words that share
  // a code are all counted.
  void Command(std::int32_t code, std::int32_t arg1) {
    if (code == kCmdNone) return;
    for (const auto& c : actors::kCommands)
      if (c.code == code) Use(std::string("recipe command ") + c.word);
    // EXTRA is also counted by its number, held in the first argument. A number outside
    // kExtraCodes is passed over here and does not trip the assert in Use.
    if (code == kCmdExtra && uses_.count(Extra(arg1))) Use(Extra(arg1));
  }

  void ScanActors() {
    for (int i = 0; i < ActorDefs.ActorDefCount; ++i) {
      const ActorDef& a = ActorDefTable[i];
      // The mode and smoke fields count only for an actor that has a fly recipe; for others they
      // would just show what an unused record holds.
      if (a.flyCount > 0) {
        // FRONT with flyBack set is left out here and counted as BACK on the next check, so one
        // actor does not stand for both.
        for (const auto& m : kFlyModes)
          if (a.flyMode == m.value && !(m.value == kFlyFront && a.flyBack)) Use(std::string("RECIPE FLY ") + m.name);
        if (a.flyMode == kFlyFront && a.flyBack) Use("RECIPE FLY BACK");
        // 10000 is taken as the mark of a recipe without smoke, just as 32000 below marks one
        // without SHOOT_JMP.
        if (a.smokeA != 10000) Use("RECIPE FLY SMOKE");
      }
      if (a.turnCount > 0) Use("RECIPE TURN");
      if (a.modelFrames) Use("actor frame animation (a frame name ending in X)");
      for (int r = 0; r < a.insCount; ++r) {
        for (const auto& f : kInsFlags)
          if (a.insFlags[r] & f.value) Use(std::string("RECIPE INS ") + f.name);
        if (a.insWalkToA[r] || a.insWalkToC[r]) Use("RECIPE INS WALKTO");
        if (a.insMoveToA[r] || a.insMoveToB[r] || a.insMoveToC[r] || a.insMoveToD[r]) Use("RECIPE INS MOVETO");
        if (a.insShootLimit[r] > 0) Use("RECIPE INS SHOOT_LIMIT");
        if (a.insShootJump[r].first != 32000) Use("RECIPE INS SHOOT_JMP");
        if (a.insShootSpeedUp[r]) Use("RECIPE INS SHOOT_SPEEDUP");
        for (int s = 0; s < a.insLength[r]; ++s) {
          // A recipe may lack a whole column, so each pointer is tested before it is indexed; a
          // missing argument column reads as 0.
          if (a.insCommand[r]) Command(a.insCommand[r][s], a.insArg1[r] ? a.insArg1[r][s] : 0);
          // Sound 0 is a real sound and counts, so the test is for a negative index. For points, 0
          // means none.
          if (a.insSound[r] && a.insSound[r][s] >= 0) Use("RECIPE INS step sound");
          if (a.insPoints[r] && a.insPoints[r][s]) Use("RECIPE INS step points");
        }
      }
      for (int r = 0; r < a.avoCount; ++r) {
        for (const auto& k : kAvoKinds)
          if (a.avoKind[r] & k.value) Use(std::string("RECIPE AVO ") + k.name);
        for (int s = 0; s < a.avoLength[r]; ++s)
          if (a.avoCommand[r]) Command(a.avoCommand[r][s], a.avoArg1[r] ? a.avoArg1[r][s] : 0);
      }
      for (int r = 0; r < a.dedCount; ++r) {
        for (const auto& k : kDedKinds)
          if (a.dedKind[r] == k.value) Use(std::string("RECIPE DED ") + k.name);
        for (const auto& k : kDedFalls)
          if (a.dedFallKind[r] == k.value) Use(std::string("RECIPE DED FALL ") + k.name);
        for (int s = 0; s < a.dedLength[r]; ++s)
          if (a.dedCommand[r]) Command(a.dedCommand[r][s], a.dedArg1[r] ? a.dedArg1[r][s] : 0);
      }
      for (int l = 0; l < kActorSoundLists; ++l)
        if (a.sounds[l].count > 0) Use(std::string("SOUND ") + kSoundLists[l]);
      if (a.modelFrameCount > 0) Use("actor FRONT banks (MODELFRAMES, MARGEFRAMES)");
      if (a.eggPosX || a.eggPosY) Use("actor EGGPOSITION");
      // 0 counts as a walker; only a negative value means none.
      if (a.santa >= 0) Use("actor walker (SANTA)");
      if (!a.burnable) Use("actor NOBURN");
    }
  }

  void ScanObjects() {
    // A record as it stands before any keyword. Switches and attributes count only where an object
    // differs from it.
    const LevelObjectDef fresh{};
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) {
      const LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
      // The range is checked before the name table is indexed, and codes without a name are passed
      // over.
      if (o.Action >= 0 && o.Action < level::kActionNameCount && level::kActionNames[o.Action])
        Use(std::string("ACTION ") + level::kActionNames[o.Action]);
      // The table holds pointers to members, so one loop tests fields of many names. The second
      // condition drops a switch whose value a fresh record already has, which would otherwise
      // count for objects that do not use it.
      for (const auto& s : level::kSwitches)
        if (o.*s.field == s.value && fresh.*s.field != s.value) Use(std::string("object ") + s.keyword);
      for (const auto& a : level::kIntAttributes) {
        // An attribute has a wide or a narrow field pointer; when wide is null the narrow one is
        // used.
        const bool set = a.wide ? o.*a.wide != fresh.*a.wide : o.*a.narrow != fresh.*a.narrow;
        // SPEED is every flyer's; an attribute counts where it differs from what OBJECT gives.
        if (set) Use(std::string("object ") + a.keyword);
      }
      if (o.ScaleSet) Use("object SCALE");
      if (o.Energy > 0) Use("object ENERGY");
      // Groups and CH slots start at 0, so these tests use >= 0 and take a negative value as
      // unset.
      if (o.Group >= 0) Use("object GROUP");
      if (o.ChNr >= 0 || o.ChIdx >= 0) Use("object CHNR / CHIDX (CH slot)");
      if (o.CarrierIndex >= 0 || o.CarryMultiIndex >= 0 || o.Carried) Use("object CARRY (drop)");
      if (o.LayoutMaster || o.LayoutCopy) Use("object LAYOUT set");
      if (o.KillerFlag) Use("object KILLER");
      if (o.Action == kActionSynchroTo) Use("object SYNCHRO_TO");
      if (std::strncmp(o.Name, "TR_", 3) == 0) Use("object trap TR_*");
      if (o.Action == kActionEgg) Use("object egg pool (EGG objects)");
      if (o.IsPickup) Use("object weapon pick-up actor");
      // The value's range tells what the pick-up gives: 8 or 41 is a time bonus, 15 a clip size,
      // 35 a splash, and 62 is weapon 62 - 60 = 2, the minigun. Values outside the ranges are not
      // counted.
      const std::int32_t c = o.Cartridge;
      if (c >= kCartridgeClipFirst && c <= kCartridgeClipLast) Use("pick-up clip");
      if ((c >= 7 && c <= 9) || (c >= 40 && c <= 42)) Use("pick-up time bonus");
      if (c >= 10 && c <= 23) Use("pick-up clip size");
      if (c >= 30 && c <= 39) Use("pick-up splash");
      if (c >= kCartridgeWeaponFirst && c <= kCartridgeWeaponLast)
        Use(std::string("pick-up weapon ") + kWeaponNames[c - kCartridgeWeaponFirst]);
    }
  }

  void ScanLayers() {
    for (int i = 0; i < Layers.LayerCount; ++i) {
      const Layer& L = LayerTable[i];
      // One name for each such layer: sky goes before cloud, and plain NO_COLLISION counts only
      // when neither is set.
      if (L.CollisionKind == kLayerNoCollision)
        Use(L.Sky ? "layer SKY" : L.Cloud ? "layer CLOUD" : "layer NO_COLLISION");
      // The sign of Push gives the side: above 0 is L, and 0 or less is R.
      if (L.CollisionKind == kLayerToShoot) Use(L.Push > 0 ? "layer TO_SHOOT_L" : "layer TO_SHOOT_R");
      if (L.CollisionKind == kLayerSolid) Use("layer solid");
      if (L.ShootSing) Use("layer SHOOT_SING");
      if (L.WaterMask) Use("layer WATERMASK");
      if (L.MetalMask) Use("layer METALMASK");
      // The height test leaves out layers with no picture, whose offset would say nothing about
      // BOTTOM.
      if (L.PictureHeight > 0 && L.OffsetY != kLayerOffsetTop) Use("layer BOTTOM");
      // The picture's kind asks for its whole image to be drawn as the layer's shadow mask.
      if (L.WholeImageOffset > 0 && L.PictureKind == kLayerMaskRows) Use("layer shadow mask, row form");
      if (L.WholeImageOffset > 0 && L.PictureKind == kLayerMaskColumns) Use("layer shadow mask, column form");
    }
  }

  std::set<std::string> seen_action_;
  // Feature name to the numbers of the levels that use it. Both containers are sorted, so the
  // printed table comes out in the same order on each run, and a feature used twice in a level is
  // listed once.
  std::map<std::string, std::set<int>> uses_;
  // The level being scanned; set by Scan and ScanScript and read by Use.
  int level_ = 0;
};

class DemoFeatures : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
};

TEST_F(DemoFeatures, EveryFeatureIsUsedByADemoLevelButThoseNotYetInTheDemo) {
  // One table gathers all levels; the verdict comes only after the last of them.
  FeatureTable table;
  for (const auto& l : demo_levels::All()) {
    SCOPED_TRACE(l.stem);
    PlayState.CurrentLevel = l.number;
    // Runs before LoadLevel because it opens and closes the level archive itself.
    table.ScanScript(l.number, l.stem);
    try {
      level::LoadLevel(l.stem.c_str());
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    table.Scan(l.number);
    // Comes after Scan, which reads the loaded records, and clears them so that the next level is
    // not credited with this one's features.
    testlevel::ResetLoadedLevel();
  }
  std::string printed;
  for (const auto& [feature, levels] : table.uses()) {
    std::string line = feature + " ->";
    for (int l : levels) line += " " + std::to_string(l);
    if (levels.empty()) line += kNotYetInTheDemo.count(feature) ? " (not yet)" : " NONE";
    printed += line + "\n";
    // The list is held to both ways: a listed feature must be unused and an unlisted one used, so
    // a level that takes up a new feature needs its entry removed.
    if (kNotYetInTheDemo.count(feature))
      EXPECT_TRUE(levels.empty()) << feature << " is used now: take it off the not-yet list";
    else
      EXPECT_FALSE(levels.empty()) << feature << " is used by no demo level";
  }
  // Catches an entry that is misspelt or whose feature was renamed; the loop above goes through
  // the table's names and would not notice it.
  for (const auto& f : kNotYetInTheDemo)
    EXPECT_TRUE(table.uses().count(f)) << "the not-yet list names no feature " << f;
  // EXPECT does not end the test, so the whole table is printed even when some features fail.
  std::printf("%s", printed.c_str());
}

}  // namespace

#endif
