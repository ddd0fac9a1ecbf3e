// The [LEVEL] statement loop: parameters, blocks, pick-up lists and objects.
#include "world/level/section.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/process.h"
#include "os/rand.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/trace.h"
#include "world/actors/def.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/level/section_links.h"
#include "world/play/game_options.h"
#include "world/spawning/element.h"

// Turns the [LEVEL] section of a level script into level parameters, pick-up lists, object
// records, groups and layouts, all kept in the shared LevelObjects tables. LoadLevelSection finds
// the section and runs a LevelReader, which takes one keyword at a time and offers it to the
// block, parameter, pick-up and object handlers in that order until END. OBJECT opens a record and
// the attribute words after it write to the newest one, so the order of words in the script
// matters. CARRY and JOINED names become indices after END, once the records exist.
// PrepareLevelSectionLoad has to run before a load, because it sets the density factors and zeroes
// counters that loading adds to.
LevelSectionValues LevelSectionState;

namespace level {

// The position of a name is the number stored in an object's Action, so entries may not be moved
// or dropped. BURNED stands at 25 and again at 33; LookUp returns the first, 25, but the second
// still holds its place, and without it SYNCHRO_TO would slide from 34 to 33.
const char* const kActionNames[kActionNameCount] = {
    "NOTHING",
    "FLY",
    "FLY_DOWN",
    "INSERTION",
    "AVOID",
    "FALL_DOWN",
    "ANGEL",
    "TURN_BACK",
    "ESCAPE_BACK",
    "STAY",
    "STAY_CYCLE",
    "BY_SHOOT_ONE",
    "BY_SHOOT_BY_STEP",
    "BY_SHOOT_ONE_CYCLE",
    "BY_SHOOT_CYCLE",
    "BY_SHOOT_FEW_CYCLE_DEC",
    "BY_SHOOT_SPEEDUP_DEC",
    "BOMB",
    "HIT_LAYER",
    "SIGHT",
    "SIGHTMASK",
    "SNOW",
    "EGG",
    "EXPLODE",
    "SPEEDMLT",
    "BURNED",
    "BURNSMOKE",
    "WEAPON",
    "SPECIAL",
    "BY_SHOOT_DEC_GRAVITY",
    "AIMSIGN",
    "INTERFACE",
    "SHOOTED",
    "BURNED",
    "SYNCHRO_TO",
};

// Simple "= n" attributes of the current object.
const IntAttribute kIntAttributes[kIntAttributeCount] = {
    {"SPEED", &LevelObjectDef::Speed, nullptr},
    {"SORT", nullptr, &LevelObjectDef::Sort},
    {"LOOPS", &LevelObjectDef::Loops, nullptr},
    {"KILL", nullptr, &LevelObjectDef::Kill},
    {"STARTREPEATFRAME", &LevelObjectDef::StartRepeatFrame, nullptr},
    {"RNDDESTROYABLE", &LevelObjectDef::RndDestroyable, nullptr},
    {"MAXN", nullptr, &LevelObjectDef::MaxN},
    {"HEN", nullptr, &LevelObjectDef::Hen},
    {"EGGTEMPO", nullptr, &LevelObjectDef::Hen},
    {"DISTANCEADD", &LevelObjectDef::DistanceAdd, nullptr},
    {"PERIOD", &LevelObjectDef::Period, nullptr},
};

// Switches without values: the field and what it becomes.
const Switch kSwitches[kSwitchCount] = {
    {"FLIP", &LevelObjectDef::Flip, 1},
    {"OBJUP", &LevelObjectDef::ObjUp, 1},
    {"BOMBGO", &LevelObjectDef::BombGo, 1},
    {"MUSTBEKILL", &LevelObjectDef::MustBeKill, 1},
    {"NOSHOW", &LevelObjectDef::Show, 0},
    {"NOSMOOTHEDGE", &LevelObjectDef::SmoothEdge, 0},
    {"NODESTROYABLE", &LevelObjectDef::Destroyable, 0},
    {"LOOPRECIPES", &LevelObjectDef::RecipesOnce, 0},
    {"ISWATER", &LevelObjectDef::IsWater, 1},
    {"HIDEAFTERUSE", &LevelObjectDef::HideAfterUse, 1},
    {"SHOOTS_CNT", &LevelObjectDef::ShootsCount, 0},
    {"NOPOINTS", &LevelObjectDef::GivesPoints, 0},
    {"KILLCHICKENX", &LevelObjectDef::KillerFlag, 1},
};

namespace {

// Lies outside 1 to 127, so a program ended with this code exits with kContentErrorStatus, 100.
constexpr int kBeyondTableCode = 1010;
// A little below 1 because the accumulator is a float sum. With a factor of 1.4, five blocks add
// up to about 7, and rounding could leave 0.9999999 where one more pass is due; comparing with
// exactly 1 would lose that pass.
constexpr double kDensityThreshold = 0.999999;
// More rewinds than any script needs: a runaway block ends the section.
constexpr int kMaxDensityRewinds = 10000;

// Five names in ten slots. The other slots are null, which LookUp has to step over before it
// compares.
const char* const kPositionNames[10] = {"RND", "MAX_POS", "MIN_POS", "ACTOR_POS", "NEW_POS"};

// The first match wins and the comparison is exact, case included. Returns -1 when the name is not
// in the table; Action() and Position() treat that as a fatal content error.
int LookUp(const char* const* table, int size, const char* name) {
  for (int i = 0; i < size; ++i)
    if (table[i] && std::strcmp(table[i], name) == 0) return i;
  return -1;
}

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void Trace(const char* what, const char* word) { DebugTrace("[LEVEL] %s: %.60s", what, word); }

// A name copied into a fixed field; a name the field cannot hold ends the program.
template <std::size_t N>
void StoreName(char (&field)[N], const char* name) {
  // The test is n >= N, not n > N, since the terminating zero needs a place too: a field of 16
  // holds names of up to 15 characters. The copy of n + 1 bytes then brings the zero along.
  const std::size_t n = std::strlen(name);
  if (n >= N) FatalContentError(name, "Za dluga nazwa", kBeyondTableCode);
  std::memcpy(field, name, n + 1);
}

// Picks the value of the current difficulty; false (nothing to store) outside 0..2.
template <class T>
bool ByDifficulty(const T (&v)[3], T& out) {
  if (WorldOptions.Difficulty < 0 || WorldOptions.Difficulty > 2) return false;
  out = v[WorldOptions.Difficulty];
  return true;
}

// The integer of a word, 0 when it holds none.
std::int32_t WordValue(const char* word) { return static_cast<std::int32_t>(std::strtol(word, nullptr, 10)); }

// (2n + 1) / 3, n, (3n + 1) / 2 by difficulty; `negative` takes them in reverse.
bool PeriodByDifficulty(std::int32_t n, bool negative, std::int32_t& out) {
  // Wide arithmetic: a script number near the limits must not overflow.
  const std::int64_t wide = n;
  // Integer division makes these whole numbers: n = 10 gives 21 / 3 = 7 and 31 / 2 = 15, so the
  // values by difficulty are 7, 10, 15, or 15, 10, 7 when negative is set.
  const auto lower = static_cast<std::int32_t>((2 * wide + 1) / 3),
             higher = static_cast<std::int32_t>((3 * wide + 1) / 2);
  const std::int32_t v[3] = {negative ? higher : lower, n, negative ? lower : higher};
  return ByDifficulty(v, out);
}

// Holds the state of one pass over the section and is made anew for a load. Handlers take their
// operands straight from r_, so each must read exactly the words that belong to its statement; a
// word left over would be taken for the next keyword.
class LevelReader {
 public:
  explicit LevelReader(int member) : r_(member) {}

  // END finishes the section in whichever source it is met. Sources still open then are closed by
  // the destructor of r_.
  void Run() {
    // This flag is shared state that outlives the reader, and it chooses the density accumulator,
    // so a value left by an earlier load must not leak in.
    LevelSectionState.InNetBlock = 0;
    while (!stop_) {
      if (!r_.Keyword(word_)) EndOfSource();
      if (Is(word_, "END")) break;
      // A header or EOF before END: the section would read on into the next one.
      if (ScriptReader::EndsSection(word_)) EndOfSource();
      Statement();
    }
    // A block read on whose end word never came would hold to the end of the level.
    for (const OpenBlock& b : {single_, net_, team_, density_})
      if (b.open()) MissingBlockEnd(b.end, b.opener, b.line, "[LEVEL]");
    // Has to come before Resolve(), whose loop and whose FindObject() both run up to this count.
    // With no OBJECT in the section last_ is still -1 and the count is 0.
    LevelObjects.LevelObjectCount = last_ + 1;
    Resolve();
  }

 private:
  // --- Sources and skipping --------------------------------------------------

  // A block that is read on rather than skipped: where it began while it is open.
  struct OpenBlock {
    const char* end;
    const char* opener;
    int line = 0;
    bool open() const { return line > 0; }
  };

  // An include, template or the section itself that ends before its end word.
  [[noreturn]] void EndOfSource() { r_.MissingEnd("[LEVEL]", "TAKEGLOBALOBJECT", "EOO"); }

  // Drops words (no comments known) up to `end`. The end of the section or of
  // the member first is a content error naming `opener` and its line (by
  // default the keyword being handled, on the line of the last word read).
  bool SkipTo(const char* end, const char* opener = nullptr, int line = 0) {
    // The default points at word_ itself, not at a copy. That holds because the skipped words go
    // to the separate buffer w, so word_ still names the opener when the error is raised.
    if (!opener) opener = word_;
    if (line <= 0) line = r_.Line();
    char w[kScriptTokenSize];
    while (r_.UpperWord(w)) {
      // Blocks are not nested here: the first matching end word finishes the skip, whatever was
      // opened in between. The words of a comment are compared as well, so an end word or END
      // inside a comment counts.
      if (Is(w, end)) return true;
      if (Is(w, "END") || ScriptReader::EndsSection(w)) break;
    }
    MissingBlockEnd(end, opener, line, "[LEVEL]");
  }

  // Pop comes first, so reading goes on in the outer source behind the INCLUDE statement. An
  // include without objects leaves IncludeLastObject one below IncludeFirstObject.
  void EndInclude() {
    r_.Pop();
    LevelObjects.IncludeLastObject = last_;
    NormalStage();
  }

  // Clears the flag but leaves template_scale_ and the template name and number as they are; the
  // flag decides whether Object() and Power() use the name and the number.
  void EndTemplate() {
    r_.Pop();
    in_template_ = false;
  }

  // Undoes STAGEUP. The three values belong together: stage_up_ directs the egg and wait
  // parameters, the two pointers direct TAKE lines. It is called from EndInclude(), so EOI is what
  // ends a stage-up part.
  void NormalStage() {
    stage_up_ = false;
    LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
    LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
  }

  // Numbers name the statement's keyword when they do not fit their field.
  std::int32_t Int() {
    // The start value matters, as r_.Int leaves its target alone when the word holds no number;
    // such an operand counts as 0.
    std::int32_t v = 0;
    r_.Int(v, word_);
    return v;
  }
  std::int16_t Int16() {
    std::int16_t v = 0;
    r_.Int(v, word_);
    return v;
  }
  // For amounts that may not be negative: a value below 0 is a content error naming the
  // statement's keyword, so callers can use the result as a loop bound or a list amount without a
  // check of their own.
  std::int32_t Count() {
    std::int32_t v = 0;
    r_.IntAtLeast(v, 0, word_);
    return v;
  }
  std::int16_t Narrow(std::int64_t v) { return FitI16(v, word_); }
  float Float() {
    float v = 0.0f;
    r_.Float(v);
    return v;
  }
  void Ints(std::int32_t* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = Int();
  }

  // --- The statement dispatch -------------------------------------------------

  void Statement() {
    // Short-circuit evaluation stops at the first handler that knows the word. A handler must not
    // read from r_ before it has recognised the word, or the operands would be gone for the
    // handlers after it.
    const bool known = Block() || Parameter() || TakeLine() || ObjectStatement();
    // Any other word is no keyword and is ignored; the first of a run is worth a warning, but for the marks that
    // a skip looks for (an alternative's number), read past where no skip was made.
    const bool mark = Is(word_, "TEAMNO") || Is(word_, "LAYOUTNO");
    if (!known && !mark && !skipping_) {
      char text[kScriptTokenSize + 32];
      std::snprintf(text, sizeof text, "unknown keyword %.200s skipped", word_);
      ContentWarning(text);
    }
    // Set for marks as well, so the number behind a TEAMNO passes without a warning. For an
    // unknown "FOO = 3" the warning names FOO, while "=" and "3" stay silent; the next known
    // keyword clears the flag.
    skipping_ = !known;
  }

  // A block for the other kind of game is dropped at once by SkipTo. A block for this kind is read
  // on, and its OpenBlock keeps the starting line so that Run() can report a missing end word.
  bool Block() {
    const bool net = !WorldOptions.SinglePlayer;
    if (Is(word_, "SINGLEBEGIN")) {
      if (net)
        SkipTo("SINGLEEND");
      else
        single_.line = r_.Line();
    } else if (Is(word_, "SINGLEEND")) {
      single_.line = 0;
    } else if (Is(word_, "NETBEGIN")) {
      if (net) {
        // From here to NETEND the density blocks use the network accumulator and factor, through
        // Accumulator().
        LevelSectionState.InNetBlock = 1;
        net_.line = r_.Line();
      } else {
        SkipTo("NETEND");
      }
    } else if (Is(word_, "NETEND")) {
      LevelSectionState.InNetBlock = 0;
      net_.line = 0;
    } else if (Is(word_, "TEAMBEGIN")) {
      if (net) {
        SkipTo("TEAMEND");
        team_.line = 0;
      } else {
        // An open team block also changes objects: Actor() then clears the pick-up mark and draws
        // nothing from the take list.
        team_.line = r_.Line();
      }
    } else if (Is(word_, "TEAMEND")) {
      team_.line = 0;
    } else if (Is(word_, "EXTRABEGIN")) {
      // While this is set, Actor() still marks pick-ups but does not draw them from the take list.
      extra_ = true;
    } else if (Is(word_, "EXTRAEND")) {
      extra_ = false;
    } else if (Is(word_, "TEAMRND")) {
      Choose("TEAMRND", "TEAMNO");
    } else if (Is(word_, "LAYOUTRND")) {
      Choose("LAYOUTRND", "LAYOUTNO");
    } else if (Is(word_, "INCLUDE")) {
      char name[kScriptTokenSize];
      r_.Word(name);
      // Names resolve inside the level archive only, never on the host's disk.
      if (r_.Push(Paks.LevelPak, name, ScriptReader::Source::Include)) LevelObjects.IncludeFirstObject = last_ + 1;
    } else if (Is(word_, "EOI")) {
      // The source is checked first because EndInclude() pops whatever is on top; a stray EOI
      // would otherwise close a template.
      if (r_.source() == ScriptReader::Source::Include)
        EndInclude();
      else
        Trace("EOI outside an include ignored", word_);
    } else if (Is(word_, "STAGEUP")) {
      // Affects the statements that follow, not those already read: parameters with an Up variant
      // and TAKE lines go to the second set from here on.
      stage_up_ = true;
      LevelObjects.CurrentTakeSet = LevelObjects.TakeSetUp;
      LevelObjects.CurrentTakeCount = &LevelObjects.TakeCountUp;
    } else if (Is(word_, "{")) {
      OpenDensityBlock();
    } else if (Is(word_, "}")) {
      CloseDensityBlock();
    } else if (Is(word_, "TAKEGLOBALOBJECT")) {
      Template();
    } else if (Is(word_, "EOO")) {
      if (r_.source() == ScriptReader::Source::Template)
        EndTemplate();
      else
        Trace("EOO outside a template ignored", word_);
    } else {
      return false;
    }
    return true;
  }

  // TEAMRND n / LAYOUTRND n: reads on after the alternative "mark k". A network
  // game takes alternative 0, so that every peer builds the same level.
  void Choose(const char* keyword, const char* mark) {
    // Checked before use because n is the divisor in the draw below; a missing number reads as 0
    // and ends here too.
    const std::int32_t n = Int();
    if (n < 1) {
      char text[32];
      std::snprintf(text, sizeof text, "%.12s %d", keyword, n);
      FatalContentError(text, "Zla liczba wariantow", kBeyondTableCode);
    }
    // With n = 3 the draw gives 0, 1 or 2, so the marks in a script count from 0. The network case
    // makes no draw at all.
    const std::int32_t k = WorldOptions.SinglePlayer ? os::Rand() % n : 0;
    // Kept before the loop, since Line() moves on with the words read. An alternative that is
    // missing is then reported at the line of this statement and not at the last mark passed.
    const int line = r_.Line();
    char opener[48];
    std::snprintf(opener, sizeof opener, "%s %d", keyword, n);
    // SkipTo does not come back without the mark, so the loop ends by the return below or by the
    // content error. Nothing here marks the end of the chosen alternative; Layout() is what skips
    // from it to TEAMEND.
    while (SkipTo(mark, opener, line)) {
      std::int32_t got = 0;
      r_.Int(got, mark);
      if (got == k) return;
    }
  }

  // Returns a reference so that the opening and the closing brace work on the same sum. The
  // fraction left after a block stays in it and counts towards the next block of the same kind.
  float& Accumulator() {
    return LevelSectionState.InNetBlock ? LevelSectionState.NetDensityAccumulator
                                        : LevelSectionState.DensityAccumulator;
  }

  // A block is played as often as the accumulator holds whole units. With a factor of 2.1 from an
  // empty sum, the first pass runs at 2.1, the closing brace leaves 1.1 and rewinds for a second
  // pass, then leaves 0.1 and goes on.
  void OpenDensityBlock() {
    density_.line = r_.Line();
    LevelSectionState.DensityRepeat = 0;
    float& acc = Accumulator();
    acc = acc + (LevelSectionState.InNetBlock ? LevelSectionState.NetDensityFactor : LevelSectionState.DensityFactor);
    // Less than one pass is due: the block is dropped but the sum keeps its share, so a later
    // block gets the pass. The line is cleared because SkipTo has already used up the closing
    // brace.
    if (static_cast<double>(acc) <= kDensityThreshold) {
      SkipTo("}");
      density_.line = 0;
      LevelSectionState.DensityRepeat = 0;
      return;
    }
    // The saved file record stands just behind the opening brace, so a rewind does not read the
    // brace again and does not add the factor a second time.
    bookmark_member_ = r_.member();
    bookmark_line_ = density_.line;
    LevelSectionState.DensityBookmark = Paks.PakFiles[bookmark_member_];
  }

  void CloseDensityBlock() {
    float& acc = Accumulator();
    // Pays for the pass that has just ended, before the test whether another one is due.
    acc = acc - 1.0f;
    density_.line = 0;
    if (static_cast<double>(acc) <= kDensityThreshold) {
      LevelSectionState.DensityRepeat = 0;
      return;
    }
    // Only the member the bookmark was taken from may be rewound.
    const int m = r_.member();
    // The buffer is compared as well as the member number: an include closed and another opened in
    // the same slot would have the same number but other contents, and the saved record would then
    // point into the wrong data.
    if (m != bookmark_member_ || Paks.PakFiles[m].buffer != LevelSectionState.DensityBookmark.buffer ||
        Paks.PakFiles[m].mode != 2) {
      Trace("script error: \"}\" without its \"{\"", "}");
      LevelSectionState.DensityRepeat = 0;
      return;
    }
    // Counts the rewinds of the whole section, not of one block. Past the limit stop_ ends the
    // loop in Run(), which still stores the object count and resolves the names read so far.
    if (++rewinds_ > kMaxDensityRewinds) {
      Trace("script error: density block repeats without end", "}");
      stop_ = true;
      return;
    }
    // Restoring the saved record moves the read position back to the start of the block.
    Paks.PakFiles[m] = LevelSectionState.DensityBookmark;
    // Tells the passes apart: 0 in the first, 1 in the second. Group() adds it, so the objects of
    // each pass go to a group of their own.
    ++LevelSectionState.DensityRepeat;
    // The opening brace is not read again, so its line must be put back by hand; otherwise a block
    // cut off during a repeat would look closed to Run().
    density_.line = bookmark_line_;
  }

  // TAKEGLOBALOBJECT [=] name dir number, or [=] name RND k dir1 n1 .. dirk nk.
  void Template() {
    char name[kScriptTokenSize];
    r_.Word(name);
    // The equals sign is optional, so it may turn up where the name is expected; the name is then
    // the word after it.
    if (Is(name, "=")) r_.UpperWord(name);
    char dir[kScriptTokenSize];
    r_.UpperWord(dir);
    std::int32_t number = 0;
    if (Is(dir, "RND")) {
      const std::int32_t k = Int();
      if (k < 1) FatalContentError(name, "Zla liczba wariantow", kBeyondTableCode);
      // Drawn before the list is read. In a network game this is 0, so the first pair is taken.
      const std::int32_t pick = SingleRandomRange(0, k - 1);
      // Goes on to the end of the list even after the chosen pair, because the pairs left unread
      // would be taken for keywords.
      for (std::int32_t i = 0; i < k; ++i) {
        char d[kScriptTokenSize];
        r_.Word(d);
        const std::int32_t n = Int();
        if (i == pick) {
          std::memcpy(dir, d, sizeof dir);
          number = n;
        }
      }
    } else {
      number = Int();
    }
    // Template number 40 gives 0.8 and number 50 gives 1. The value stays after EOO, so objects
    // that follow get it as SetScale until another TAKEGLOBALOBJECT changes it.
    template_scale_ = static_cast<float>(number / 50.0);
    SetObjectDensity(number);
    char member[kScriptTokenSize + 16];
    std::snprintf(member, sizeof member, "%s\\OBJECT.TXT", dir);
    // When the template cannot be opened, the name, the number text and in_template_ keep their
    // earlier values and reading goes on behind the statement.
    if (!r_.Push(Paks.GlobalPak, member, ScriptReader::Source::Template)) return;
    ActorDefs.TemplateNumber = number;
    // Unlike StoreName, an overlong name is cut to the field here and does not end the program.
    const std::size_t n = std::min(std::strlen(name), sizeof LevelObjects.TemplateName - 1);
    std::memcpy(LevelObjects.TemplateName, name, n);
    LevelObjects.TemplateName[n] = 0;
    std::snprintf(LevelObjects.TemplateNumberText, sizeof LevelObjects.TemplateNumberText, number < 10 ? "0%d" : "%d",
                  number);
    in_template_ = true;
  }

  // --- Level parameters -------------------------------------------------------

  bool Parameter() {
    std::int32_t v[6] = {};
    const std::int32_t mode = GetLevelSectionHooks().gameMode();
    if (Is(word_, "KWTMENU1") || Is(word_, "KWTMENU2")) {
      std::int32_t(&target)[2] = Is(word_, "KWTMENU1") ? LevelObjects.Params.KwtMenu1 : LevelObjects.Params.KwtMenu2;
      r_.DropEquals();
      // One pair for each difficulty: "= 1 2 3 4 5 6" at Difficulty 1 stores 3 and 4. The six
      // numbers are read even when the difficulty is out of range, so that none is left behind as
      // a keyword.
      Ints(v, 6);
      if (WorldOptions.Difficulty >= 0 && WorldOptions.Difficulty <= 2) {
        target[0] = v[2 * WorldOptions.Difficulty];
        target[1] = v[2 * WorldOptions.Difficulty + 1];
      }
    } else if (Is(word_, "EGGMINTIME")) {
      r_.DropEquals();
      (stage_up_ ? LevelObjects.Params.EggMinTimeUp : LevelObjects.Params.EggMinTime) = Float();
    } else if (Is(word_, "EGGMINTIMEDIFF")) {
      r_.DropEquals();
      // The values in a braced list are evaluated from left to right, which keeps the order of the
      // script. As arguments of a function call the three reads could run in another order.
      const float f[3] = {Float(), Float(), Float()};
      ByDifficulty(f, stage_up_ ? LevelObjects.Params.EggMinTimeUp : LevelObjects.Params.EggMinTime);
    } else if (Is(word_, "GRAVITY")) {
      r_.DropEquals();
      LevelObjects.Params.Gravity = Int16();
    } else if (Is(word_, "FALL")) {
      r_.DropEquals();
      LevelObjects.Params.Fall = Int16();
    } else if (Is(word_, "BOSSEGGSPEED")) {
      r_.DropEquals();
      const std::int32_t t[3] = {Int(), Int(), Int()};
      ByDifficulty(t, LevelObjects.Params.BossEggSpeed);
    } else if (Is(word_, "CHICKEN_ON_CH")) {
      r_.DropEquals();
      LevelObjects.Params.ChickenOnCh[0] = Int16();
      LevelObjects.Params.ChickenOnCh[1] = Int16();
    } else if (Is(word_, "SANTA")) {
      r_.DropEquals();
      // Scaled first and rounded after, so the result is a multiple of 5 again: 50 at Difficulty 0
      // becomes 37, then 35.
      for (std::int16_t& s : LevelObjects.Params.SantaPoints)
        s = static_cast<std::int16_t>(NormalizePoints(ScaleByDifficulty(Int())));
    } else if (Is(word_, "MAXCHDIST")) {
      r_.DropEquals();
      const std::int16_t t[3] = {Int16(), Int16(), Int16()};
      ByDifficulty(t, LevelObjects.Params.MaxChDist);
    } else if (Is(word_, "EGGSPEEDDIFF")) {
      r_.DropEquals();
      const std::int32_t t[3] = {Int(), Int(), Int()};
      ByDifficulty(t, stage_up_ ? LevelObjects.Params.EggSpeedUp : LevelObjects.Params.EggSpeed);
    } else if (Is(word_, "EGGSPEED")) {
      r_.DropEquals();
      (stage_up_ ? LevelObjects.Params.EggSpeedUp : LevelObjects.Params.EggSpeed) = Int();
    } else if (Is(word_, "EGGLIMIT")) {
      r_.DropEquals();
      (stage_up_ ? LevelObjects.Params.EggLimitUp : LevelObjects.Params.EggLimit) = Int();
    } else if (Is(word_, "CLOCK")) {
      r_.DropEquals();
      LevelObjects.Params.Clock = Int();
    } else if (Is(word_, "CART")) {
      r_.DropEquals();
      LevelObjects.Params.Cart = Int();
    } else if (Is(word_, "WAITSTART")) {
      r_.DropEquals();
      // Two values, the first for game mode 1 and the second for the other modes; ENERGY chooses
      // in the same way.
      Ints(v, 2);
      (stage_up_ ? LevelObjects.Params.WaitStartUp : LevelObjects.Params.WaitStart) =
          static_cast<std::int16_t>(mode == 1 ? v[0] : v[1]);
    } else if (Is(word_, "GOCH")) {
      r_.DropEquals();
      LevelObjects.Params.GoCh = Int16();
    } else if (Is(word_, "GOTIME")) {
      r_.DropEquals();
      LevelObjects.Params.GoTime = Int16();
    } else if (Is(word_, "KILLERSTART")) {
      r_.DropEquals();
      LevelObjects.Params.KillerStart = Int16();
      LevelObjects.Params.KillerStart2 = Int();
    } else if (Is(word_, "EGGPOINTS") || Is(word_, "EGGPOWER")) {
      std::int16_t(&target)[3] = Is(word_, "EGGPOINTS") ? LevelObjects.Params.EggPoints : LevelObjects.Params.EggPower;
      r_.DropEquals();
      for (std::int16_t& t : target) t = Int16();
    } else if (Is(word_, "FRANKPOWER")) {
      r_.DropEquals();
      // Read and dropped, so that the number is not taken for an unknown keyword.
      Int();
    } else if (Is(word_, "BONUSTIME")) {
      r_.DropEquals();
      LevelObjects.Params.BonusTime = Int16();
    } else if (Is(word_, "MAMAPAR")) {
      r_.DropEquals();
      Ints(LevelObjects.Params.MamaPar, 5);
    } else if (Is(word_, "ACCURACY")) {
      r_.DropEquals();
      const float f[3] = {Float(), Float(), Float()};
      float chosen;
      // The script gives tenths: 15 is stored as 1.5. Outside difficulties 0 to 2 chosen is not
      // set, so it may be read only after a true result.
      if (ByDifficulty(f, chosen)) LevelObjects.Params.Accuracy = static_cast<float>(chosen / 10.0);
    } else {
      return false;
    }
    return true;
  }

  // --- Pick-up lists ----------------------------------------------------------

  bool TakeLine() {
    if (Is(word_, "TAKE")) {
      char name[kScriptTokenSize];
      r_.UpperWord(name);
      const std::int32_t n = Count();
      // A reference to the counter of the current list, plain or stage-up. The list pointer and
      // this counter are switched together, so the entry and the increment below belong to the
      // same list.
      std::int32_t& count = *LevelObjects.CurrentTakeCount;
      if (count >= kTakeEntryCount) FatalContentError(name, "Za duzo TAKE", kBeyondTableCode);
      TakeEntry& e = LevelObjects.CurrentTakeSet[count];
      StoreName(e.Name, name);
      e.Count = e.Remaining = ScaleByDifficulty(n);
      ++count;
      return true;
    }
    const bool mlt = Is(word_, "TAKEONLYMLT"), diff = Is(word_, "TAKEONLYDIFF");
    if (!mlt && !diff && !Is(word_, "TAKEONLY")) return false;
    char name[kScriptTokenSize];
    r_.Word(name);
    if (LevelObjects.TakeOnlyCount >= kTakeOnlyCount) FatalContentError(name, "Za duzo TAKEONLY", kBeyondTableCode);
    TakeOnlyEntry& e = LevelObjects.TakeOnlyList[LevelObjects.TakeOnlyCount];
    StoreName(e.Name, name);
    // The start value is what TAKEONLY and TAKEONLYDIFF store as the spread; TAKEONLYMLT replaces
    // it with the gap between its two amounts.
    std::int32_t first, second, spread = 32000;
    if (mlt) {
      first = Count();
      second = Count();
      // At Difficulty 0 the amounts 8 and 12 become 6 and 9, at Difficulty 2 they become 10 and
      // 15. Network scaling applies at Difficulty 1, and there the player count raises the second
      // amount but not the first.
      if (WorldOptions.Difficulty == 0) {
        first = ScaleThreeQuarters(first);
        second = ScaleThreeQuarters(second);
      } else if (WorldOptions.Difficulty == 1) {
        first = ScaleByNetSetting(first);
        second = ScaleByPlayerCount(ScaleByNetSetting(second));
      } else if (WorldOptions.Difficulty == 2) {
        first = ScaleFiveQuarters(first);
        second = ScaleFiveQuarters(second);
      }
      // Worked out from the scaled amounts, so 6 and 9 give 3. A second amount below the first
      // gives 0 and not a negative spread.
      spread = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(second) - first, 0));
      if (Is(name, "KRGB_UP")) LevelObjects.Params.KrgbUp = static_cast<std::int16_t>(second);
    } else if (diff) {
      const std::int32_t t[3] = {Count(), Count(), Count()};
      first = WorldOptions.Difficulty == 0 ? t[0] : WorldOptions.Difficulty == 1 ? ScaleByNetSetting(t[1]) : t[2];
      second = first;
    } else {
      first = second = ScaleByNetSetting(Count());
    }
    // The values pass through a range check before they reach the 16-bit fields; one that does not
    // fit is a content error naming the TAKEONLY keyword in use.
    e.First = Narrow(first);
    e.Second = Narrow(second);
    e.Spread = Narrow(spread);
    e.MustKillSeen = 0;
    ++LevelObjects.TakeOnlyCount;
    return true;
  }

  // --- Objects ----------------------------------------------------------------

  // The current object; an attribute before the first OBJECT ends the program.
  LevelObjectDef& Obj() {
    // Handlers call this before they read operands, so the error comes before anything is stored.
    // The reference stands for the current record and no longer for the newest one once
    // NewRecord() has run.
    if (last_ < 0) FatalContentError(word_, "Atrybut przed OBJECT", kBeyondTableCode);
    return LevelObjects.LevelObjectDefs[last_];
  }

  // The next record, a copy of the current one when `copy`.
  LevelObjectDef& NewRecord(bool copy) {
    // The limit is tested before last_ moves, so last_ is a valid index afterwards. Without copy
    // the record keeps its old contents, which is why Object() resets it.
    if (last_ + 1 >= kLevelObjectDefCount) FatalContentError(word_, "Za duzo obiektow", kBeyondTableCode);
    ++last_;
    if (copy) LevelObjects.LevelObjectDefs[last_] = LevelObjects.LevelObjectDefs[last_ - 1];
    return LevelObjects.LevelObjectDefs[last_];
  }

  bool ObjectStatement() {
    // In the table either the wide or the narrow member pointer is set, which picks the 32-bit or
    // the 16-bit read. HEN and EGGTEMPO share one field, so the later word wins.
    for (const IntAttribute& a : kIntAttributes) {
      if (!Is(word_, a.keyword)) continue;
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      if (a.wide)
        o.*a.wide = Int();
      else
        o.*a.narrow = Int16();
      return true;
    }
    for (const Switch& s : kSwitches) {
      if (!Is(word_, s.keyword)) continue;
      Obj().*s.field = s.value;
      return true;
    }
    if (Is(word_, "OBJECT")) {
      Object();
    } else if (Is(word_, "ACTOR")) {
      Actor();
    } else if (Is(word_, "ACTION")) {
      Action();
    } else if (Is(word_, "POSITION")) {
      Position();
    } else if (Is(word_, "POWER")) {
      Power();
    } else if (Is(word_, "TAKEALWAYS")) {
      // ACTOR writes TakeName, so this word has an effect only when it comes after ACTOR in the
      // object.
      Obj().TakeName[0] = 0;
    } else if (Is(word_, "TAKENAME")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      char name[kScriptTokenSize];
      r_.Word(name);
      StoreName(o.TakeName, name);
    } else if (Is(word_, "TOKILL")) {
      LevelObjectDef& o = Obj();
      // Cuts the name to three characters before it is looked up in the take list. ACTOR has to
      // come first, as it would overwrite both the name and the index.
      o.TakeName[3] = 0;
      o.TakeIndex = static_cast<std::int16_t>(TakeListConsume(o.TakeName));
    } else if (Is(word_, "KILLER")) {
      Obj().KillerFlag = 1;
      // The switch KILLCHICKENX sets the same flag but does not count; this total rises for KILLER
      // alone.
      ++LevelObjects.KillerCount;
    } else if (Is(word_, "NOTRANSPARENT") || Is(word_, "TRANSPARENT")) {
      Obj().Transparency = Is(word_, "TRANSPARENT") ? 2 : 1;
    } else if (Is(word_, "EDIT") || Is(word_, "EDITCH") || Is(word_, "RENEWABLE")) {
      // accepted, no effect
    } else if (Is(word_, "ENERGY")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      std::int32_t v[3];
      Ints(v, 3);
      o.Energy = GetLevelSectionHooks().gameMode() == 1 ? v[0] : v[1];
      o.EnergyKind = static_cast<std::int16_t>(v[2]);
    } else if (Is(word_, "SCALE")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.Scale = Float();
      o.ScaleSet = 1;
    } else if (Is(word_, "SETSCALE")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.SetScale = Float();
    } else if (Is(word_, "FDSENS")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.FdSens = Float();
    } else if (Is(word_, "CHNR") || Is(word_, "CHIDX")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      const std::int32_t n = Int();
      // -1 is accepted beside the valid table indices, so code that uses these fields as an index
      // has to test for it.
      if (n < -1 || n >= kChElementTableSize) {
        char text[48];
        std::snprintf(text, sizeof text, "%.20s %d", word_, n);
        FatalContentError(text, "Zly numer CH", kBeyondTableCode);
      }
      (Is(word_, "CHNR") ? o.ChNr : o.ChIdx) = static_cast<std::int16_t>(n);
    } else if (Is(word_, "SETSTARTFRAME")) {
      LevelObjectDef& o = Obj();
      char kind[kScriptTokenSize];
      r_.UpperWord(kind);
      const std::int32_t n = Int();
      // Other kinds are accepted without effect; their number has been read, so it does not become
      // a keyword.
      if (Is(kind, "FLY")) o.StartFrameFly = static_cast<std::int16_t>(n);
    } else if (Is(word_, "GROUP")) {
      Group();
    } else if (Is(word_, "FLYLEVEL")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      const std::int32_t n = Int();
      // -1 leaves the record's value as it was and is not stored.
      if (n != -1) o.FlyLevel = n;
    } else if (Is(word_, "FLYY")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      char w[kScriptTokenSize];
      r_.UpperWord(w);
      o.FlyY = static_cast<std::int16_t>(Is(w, "CURRENT") ? kFlyYCurrent : WordValue(w));
    } else if (Is(word_, "DISTANCE")) {
      Distance();
    } else if (Is(word_, "GUNALLOW")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      char w[kScriptTokenSize];
      r_.UpperWord(w);
      if (Is(w, "LASER")) o.GunAllow = kGunLaser;
    } else if (Is(word_, "CARRY") || Is(word_, "CARRYPOS")) {
      LevelObjectDef& o = Obj();
      char name[kScriptTokenSize];
      r_.Word(name);
      StoreName(o.CarryName, name);
      o.Carried = 1;
      if (Is(word_, "CARRYPOS")) {
        // CARRYPOS and SPEEDUP write the same two fields, so an object that has both keeps the
        // values of the later word.
        o.SpeedUpA = Int16();
        o.SpeedUpB = Int16();
      }
    } else if (Is(word_, "CARRYMULTI")) {
      CarryMulti();
    } else if (Is(word_, "DUPLICATE")) {
      // Called for its check alone: without an object there would be nothing to copy.
      Obj();
      r_.DropEquals();
      const std::int32_t n = Count();
      // The number counts the copies, not the total: 3 gives four records. The last copy is then
      // the current object, so attributes that follow change that copy and not the others.
      for (std::int32_t i = 0; i < n; ++i) NewRecord(true);
    } else if (Is(word_, "LAYOUT")) {
      Layout();
    } else if (Is(word_, "CARTRIDGE")) {
      Obj().Cartridge = Int16();
    } else if (Is(word_, "FLAG")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      // Bits are added to those already set, so several FLAG words combine, and one cannot clear a
      // bit set by another.
      o.Flags |= static_cast<std::uint32_t>(Int());
    } else if (Is(word_, "SPEEDUP")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.SpeedUpA = Int16();
      o.SpeedUpB = Int16();
    } else if (Is(word_, "ANGEL")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      // 45 is stored as 360. The product is formed in 64 bits because eight times a 32-bit script
      // number may not fit in 32.
      o.Angel = static_cast<std::int16_t>(8 * std::int64_t(Int()));
    } else if (Is(word_, "PERIODMLT") || Is(word_, "PERIODMLTNEG")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      PeriodByDifficulty(Int(), Is(word_, "PERIODMLTNEG"), o.Period);
    } else if (Is(word_, "PERIODN")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.Period = Int();
      o.MaxN = Int16();
    } else if (Is(word_, "PERIODNMLT") || Is(word_, "PERIODNMLTNEG")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      o.Period = Int();
      std::int32_t m;
      if (PeriodByDifficulty(Int(), Is(word_, "PERIODNMLTNEG"), m)) o.MaxN = static_cast<std::int16_t>(m);
    } else if (Is(word_, "PERIODNDIFF")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      std::int32_t v[4];
      Ints(v, 4);
      // The four numbers change their roles with the kind of game. With "= 20 5 6 7", a
      // single-player game at Difficulty 2 gets Period 20 and MaxN 7, while a network game with
      // NetPlayerCount 1 gets MaxN 20 and Period 6. A NetPlayerCount above 2 leaves Period as it
      // was.
      if (!WorldOptions.SinglePlayer) {
        o.MaxN = static_cast<std::int16_t>(v[0]);
        if (WorldOptions.NetPlayerCount <= 2) o.Period = v[1 + WorldOptions.NetPlayerCount];
      } else {
        o.Period = v[0];
        const std::int32_t t[3] = {v[1], v[2], v[3]};
        std::int32_t m;
        if (ByDifficulty(t, m)) o.MaxN = static_cast<std::int16_t>(m);
      }
    } else if (Is(word_, "JOINEDSTARTANIMA") || Is(word_, "JOINEDSTARTANIMA2") || Is(word_, "JOINEDENDANIMA")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      char name[kScriptTokenSize];
      r_.UpperWord(name);
      if (Is(word_, "JOINEDSTARTANIMA")) {
        StoreName(o.JoinedStartName, name);
        // A count above 0 tells Resolve() that there is a name to look up; with the word given
        // twice the later name stays.
        ++o.JoinedStartCount;
      } else if (Is(word_, "JOINEDSTARTANIMA2")) {
        StoreName(o.JoinedStart2Name, name);
        ++o.JoinedStart2Count;
      } else {
        StoreName(o.JoinedEndName, name);
        ++o.JoinedEndCount;
      }
    } else if (Is(word_, "JOINEDANIMA")) {
      LevelObjectDef& o = Obj();
      r_.DropEquals();
      // Here the number stands before the name, unlike the other JOINED words, which have a name
      // alone.
      o.JoinedAnimaValue = Int();
      char name[kScriptTokenSize];
      r_.UpperWord(name);
      StoreName(o.JoinedAnimaName, name);
      ++o.JoinedAnimaCount;
    } else {
      return false;
    }
    return true;
  }

  void Object() {
    char name[kScriptTokenSize];
    r_.Word(name);
    LevelObjectDef& o = NewRecord(false);
    o = LevelObjectDef{};  // every field from its default, never from an earlier level
    // Inside a template the object gets the name given by TAKEGLOBALOBJECT, unless that name is
    // ORYGINAL, which keeps the template's own.
    const char* given = in_template_ && !Is(LevelObjects.TemplateName, "ORYGINAL") ? LevelObjects.TemplateName : name;
    char upper[kScriptTokenSize];
    (void)os::AsciiUpperCopy(upper, sizeof upper, given);
    // Stored in upper case because CARRYMULTI and the JOINED words read their names that way and
    // compare exactly.
    StoreName(o.Name, upper);
    SetContentRecord("object", o.Name);
    o.SetScale = template_scale_;
    o.Density = in_template_ ? LevelObjects.ObjectDensity : 1.0f;
  }

  void Actor() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    char name[kScriptTokenSize];
    r_.Word(name);
    char take[kScriptTokenSize];
    if (char* q = std::strstr(name, "??")) {
      const std::size_t digits = std::min<std::size_t>(std::strlen(LevelObjects.TemplateNumberText), 2);
      char rest[kScriptTokenSize];
      // The tail behind the marks is saved first, since the print below writes over it in the same
      // buffer.
      os::CopyText(rest, sizeof rest, q + 2);
      std::snprintf(q, sizeof name - static_cast<std::size_t>(q - name), "%.*s%s", static_cast<int>(digits),
                    LevelObjects.TemplateNumberText, rest);
      const std::size_t n = std::strlen(name);
      std::snprintf(take, sizeof take, "%.*s", static_cast<int>(n >= 2 ? n - 2 : 0), name);
    } else {
      std::memcpy(take, name, sizeof take);
    }
    static const char* const kPickups[][2] = {{"KC_P", "KCP"}, {"KS_P", "KS_P"}, {"KG_P", "KGP"}, {"KC_A", "KCA"},
                                              {"KS_A", "KSA"}, {"KG_A", "KGA"},  {"KS_T", "KST"}, {"KG_T", "KGT"}};
    bool pickup = false;
    for (const auto& p : kPickups) {
      // Four characters are compared, so a numbered name such as "KC_P05" matches too and is
      // reduced to the short name.
      if (std::strncmp(take, p[0], 4) == 0) {
        os::CopyText(take, sizeof take, p[1]);
        pickup = true;
        break;
      }
    }
    const std::size_t len = std::strlen(take);
    // Other names lose a trailing "_P". Names from the table are left out, or "KS_P" would be cut
    // to "KS".
    if (!pickup && len >= 2 && Is(take + len - 2, "_P")) take[len - 2] = 0;
    if (team_.open()) pickup = false;
    o.IsPickup = pickup ? 1 : 0;
    StoreName(o.TakeName, take);
    // Must come after the name is final, since the take list is drawn from by that name. Objects
    // that are no pick-ups, and those inside EXTRABEGIN, draw nothing.
    if (pickup && !extra_) o.TakeIndex = static_cast<std::int16_t>(TakeListConsume(o.TakeName));
    // The new names are shorter than those they replace, so they fit the field that has just held
    // the longer one.
    if (Is(o.TakeName, "L_ROAST") || Is(o.TakeName, "L_FRUITS") || Is(o.TakeName, "L_COLA"))
      std::strcpy(o.TakeName, "LIVE");
    else if (Is(o.TakeName, "DYNAMIT"))
      std::strcpy(o.TakeName, "BOMB");
    StoreName(o.ActorName, name);
  }

  void Action() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    char name[kScriptTokenSize];
    // Read as written and compared exactly, so an action in lower case is a content error.
    r_.Word(name);
    const int a = LookUp(kActionNames, kActionNameCount, name);
    if (a < 0) FatalContentError(name, "No action", -1);
    o.Action = a;
    if (a == kActionSynchroTo) {
      char target[kScriptTokenSize];
      r_.Word(target);
      StoreName(o.SynchroName, target);
    }
  }

  void Position() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    char name[kScriptTokenSize];
    r_.Word(name);
    const int p = LookUp(kPositionNames, 10, name);
    if (p < 0) FatalContentError(name, "No Position", -1);
    o.PositionKind = p;
    if (p == kPositionNew) {
      o.NewPosSet = 1;
      o.NewPosX = Int16();
      o.NewPosY = Int16();
    }
  }

  void Power() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    char w[kScriptTokenSize];
    r_.Word(w);
    const std::int32_t v = in_template_ && Is(w, "??") ? ActorDefs.TemplateNumber : WordValue(w);
    // Negative values, values above 299 and 102 are stored unscaled. Others are scaled and rounded
    // down to fives: 40 becomes 30 at Difficulty 0 and 50 at Difficulty 2, and a small value such
    // as 3 is raised to 5.
    o.Power = v < 0 || v > 299 || v == 102 ? v : NormalizePoints(ScaleByDifficulty(v));
  }

  void Group() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    // "GROUP = 4" in a density block played three times fills groups 4, 5 and 6. The sum is formed
    // in 64 bits, so it cannot overflow before the range check below.
    const std::int64_t g = std::int64_t(Int()) + LevelSectionState.DensityRepeat;
    if (g < 0 || g >= kObjectGroupCount) {
      char text[32];
      std::snprintf(text, sizeof text, "GROUP %lld", static_cast<long long>(g));
      FatalContentError(text, "Zly numer grupy", kBeyondTableCode);
    }
    ObjectGroup& group = LevelObjects.ObjectGroups[g];
    if (group.MemberCount >= kObjectGroupMembers) FatalContentError(o.Name, "Za duzo w grupie", kBeyondTableCode);
    o.Group = static_cast<std::int32_t>(g);
    group.Members[group.MemberCount++] = static_cast<std::int16_t>(last_);
  }

  void Distance() {
    LevelObjectDef& o = Obj();
    r_.DropEquals();
    char w[kScriptTokenSize];
    r_.UpperWord(w);
    const LevelSectionHooks& links = GetLevelSectionHooks();
    if (Is(w, "LAYER3")) {
      o.DistanceKind = kDistanceLayer3;
      // The layer is fixed through the hooks while the section is read, so the hooks have to be
      // set and the layers known by then.
      o.DistanceLayer = static_cast<std::int16_t>(links.mainLayer());
    } else if (Is(w, "LAYER")) {
      r_.UpperWord(w);
      o.DistanceKind = kDistanceNamedLayer;
      o.DistanceLayer = static_cast<std::int16_t>(links.findLayer(w));
    } else {
      const std::int32_t n = WordValue(w);
      // A word without a number gives kind 0; -1 leaves the record's kind alone.
      if (n != -1) o.DistanceKind = static_cast<std::int16_t>(n);
    }
  }

  void CarryMulti() {
    LevelObjectDef& o = Obj();
    const std::int32_t n = Int();
    if (LevelObjects.CarryMultiCount >= kCarryMultiListCount)
      FatalContentError(o.Name, "Za duzo list CARRYMULTI", kBeyondTableCode);
    if (n < 0 || n > kCarryMultiMembers) FatalContentError(o.Name, "Za duzo w CARRYMULTI", kBeyondTableCode);
    CarryMultiList& list = LevelObjects.CarryMultiLists[LevelObjects.CarryMultiCount];
    // CarrierIndex holds the number of the list here, whereas Resolve() puts an object index there
    // for a plain CARRY. Resolve() tells the two apart by CarryMultiIndex, which is -1 for the
    // plain kind.
    o.CarryMultiIndex = o.CarrierIndex = LevelObjects.CarryMultiCount;
    o.Carried = 1;
    list.Count = static_cast<std::uint16_t>(n);
    for (std::int32_t k = 0; k < n; ++k) {
      char name[kScriptTokenSize];
      r_.UpperWord(name);
      int found = -1;
      // Names are resolved at once and among earlier records only, so the objects must stand in
      // the script before the CARRYMULTI that lists them.
      for (int i = 0; i < last_ && found < 0; ++i)
        if (Is(LevelObjects.LevelObjectDefs[i].Name, name)) found = i;
      if (found < 0) FatalContentError(name, "Brak rzeczy do 'Carry' w Multi", 1234);
      list.Objects[k] = static_cast<std::uint16_t>(found);
      // The object is renamed so that it cannot be found twice: a list with "EGG" two times takes
      // the first EGG, now "XGG", and then the next one.
      LevelObjects.LevelObjectDefs[found].Name[0] = 'X';
    }
    ++LevelObjects.CarryMultiCount;
  }

  void Layout() {
    // Taken before the operands and the grid are read, so that a missing LAYOUTEND is reported at
    // the line where the layout began.
    const int opened = r_.Line();
    LevelObjectDef& o = Obj();
    // Declarators in one declaration are evaluated in order, so the script gives the x step, the y
    // step, the grid value and the speed.
    const float fx = Float(), fy = Float();
    const std::int32_t g = Int(), s = Int();
    if (LevelObjects.LayoutCount >= kLayoutDefCount) FatalContentError(o.Name, "Za duzo LAYOUT", kBeyondTableCode);
    LayoutDef& l = LevelObjects.LayoutDefs[LevelObjects.LayoutCount];
    // The slot may still hold cells of an earlier level, and CellCount has to start from its
    // default for the cells to be appended.
    l = LayoutDef{};
    o.LayoutMaster = 1;
    o.LayoutIndex = LevelObjects.LayoutCount;
    o.Speed = s;
    l.StepX = fx;
    l.StepY = fy;
    l.GridValue = g;
    char line[kScriptTokenSize];
    for (std::int32_t row = 0;; ++row) {
      if (r_.AtEnd()) MissingBlockEnd("LAYOUTEND", "LAYOUT", opened, "[LEVEL]");
      r_.RestOfLine(line);
      os::AsciiUpperInPlace(line);
      // Blanks at the end are cut so that LAYOUTEND is recognised. Those at the start are columns
      // of the grid and stay, so LAYOUTEND has to begin its line.
      std::size_t len = std::strlen(line);
      while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) line[--len] = 0;
      if (Is(line, "LAYOUTEND")) break;
      // The section's end or the next section's header: the grid would eat them.
      if (Is(line, "END") || ScriptReader::EndsSection(line)) MissingBlockEnd("LAYOUTEND", "LAYOUT", opened, "[LEVEL]");
      for (std::int32_t col = 0; line[col]; ++col) {
        // A star makes one cell; X marks the reference point, and if there are several the last
        // one read counts. Other characters just take up a column.
        if (line[col] == '*') {
          if (l.CellCount >= kLayoutCells) FatalContentError(o.Name, "Za duzo komorek LAYOUT", kBeyondTableCode);
          l.CellColumn[l.CellCount] = col;
          l.CellRow[l.CellCount] = row;
          ++l.CellCount;
        } else if (line[col] == 'X') {
          l.RefColumn = col;
          l.RefRow = row;
        }
      }
    }
    // Done after the whole grid has been read, because X may stand below or behind a star. With X
    // in column 3, a star in column 1, a step of 1.5 and template number 40, the offset is 2 * 1.5
    // * 0.8 * 50 = 120.
    for (std::int32_t c = 0; c < l.CellCount; ++c) {
      l.CellOffsetX[c] = static_cast<float>(l.RefColumn - l.CellColumn[c]) * l.StepX * template_scale_ * 50.0f;
      l.CellOffsetY[c] = static_cast<float>(l.RefRow - l.CellRow[c]) * l.StepY * template_scale_ * 50.0f;
    }
    // Five stars give the master and five copies, six records. After the first, a copy is made
    // from the copy before it, so the master mark is cleared and the cell number set each time;
    // LayoutIndex is inherited.
    for (std::int32_t c = 0; c < l.CellCount; ++c) {
      LevelObjectDef& copy = NewRecord(true);
      copy.LayoutMaster = 0;
      copy.LayoutCopy = 1;
      copy.LayoutCell = c;
    }
    ++LevelObjects.LayoutCount;
    // Drops what follows up to TEAMEND, including alternatives that were not chosen. A layout
    // therefore needs a TEAMEND after it, or the load ends with a content error. SkipTo uses up
    // that word, so the team block is closed by hand.
    SkipTo("TEAMEND", "LAYOUT");
    team_.line = 0;
  }

  // --- End of the section -----------------------------------------------------

  static int FindObject(const char* name) {
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i)
      if (Is(LevelObjects.LevelObjectDefs[i].Name, name)) return i;
    return -1;
  }

  void Resolve() {
    // Goes in record order, and each carrier found is renamed on the way, so lookups of later
    // records see the changed names. Exchanging records can change which objects are paired.
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) {
      LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
      // Objects from CARRYMULTI are left out, as they already have their list number in
      // CarrierIndex.
      if (o.Carried && o.CarryMultiIndex == -1) {
        const int carrier = FindObject(o.CarryName);
        if (carrier >= 0) {
          o.CarrierIndex = carrier;
          // Renamed so that the next CARRY of the same name finds the next object.
          LevelObjects.LevelObjectDefs[carrier].Name[0] = 'X';
        } else {
          // A missing carrier is reported but does not end the load; CarrierIndex keeps its
          // earlier value.
          ShowMessage(o.CarryName, "Brak rzeczy do 'Carry'");
        }
      }
      if (o.JoinedStartCount > 0) o.JoinedStartObject = FindObject(o.JoinedStartName);
      if (o.JoinedStart2Count > 0) o.JoinedStart2Object = FindObject(o.JoinedStart2Name);
      if (o.JoinedEndCount > 0) o.JoinedEndObject = FindObject(o.JoinedEndName);
      if (o.JoinedAnimaCount > 0) o.JoinedAnimaObject = FindObject(o.JoinedAnimaName);
    }
  }

  ScriptReader r_;
  // The keyword being handled. Operands go to local buffers, because handlers compare this word
  // again after reading them and number errors quote it.
  char word_[kScriptTokenSize] = {};
  int last_ = -1;  // index of the current object
  bool stop_ = false;
  bool extra_ = false;
  // TEAMBEGIN's flag: a team block's objects are no pick-ups.
  OpenBlock single_{"SINGLEEND", "SINGLEBEGIN"}, net_{"NETEND", "NETBEGIN"}, team_{"TEAMEND", "TEAMBEGIN"},
      density_{"}", "{"};
  bool stage_up_ = false;
  bool in_template_ = false;
  bool skipping_ = false;  // the last word was no keyword
  float template_scale_ = 1.0f;
  int bookmark_member_ = -1;
  int bookmark_line_ = 0;
  int rewinds_ = 0;
};

}  // namespace

// Sets up one load. The density sums carry fractions from block to block, so they have to start
// from 0 here for the same script to give the same objects again.
void PrepareLevelSectionLoad() {
  static constexpr float kBySetting[] = {0.5f, 0.7f, 1.0f};
  static constexpr float kByPlayers[] = {2.0f, 3.0f, 4.0f};
  static constexpr float kByBlock[] = {1.0f, 2.0f, 3.0f};
  // A setting outside the table counts as 0.7 and a player count outside 1 to 3 as factor 3.
  // Setting 1 with NetPlayerCount 2 gives 0.7 * 3 = 2.1, about two passes for a density block.
  const float setting = WorldOptions.NetDensitySetting < 3 ? kBySetting[WorldOptions.NetDensitySetting] : kBySetting[1];
  const float players = WorldOptions.NetPlayerCount >= 1 && WorldOptions.NetPlayerCount <= 3
                            ? kByPlayers[WorldOptions.NetPlayerCount - 1]
                            : 3.0f;
  LevelSectionState.DensityFactor = setting * players;
  LevelSectionState.NetDensityFactor = WorldOptions.NetBlockSetting < 3 ? kByBlock[WorldOptions.NetBlockSetting] : 2.0f;
  LevelSectionState.DensityAccumulator = LevelSectionState.NetDensityAccumulator = 0.0f;
  LevelSectionState.DensityRepeat = 0;
  LevelObjects.KillerCount = 0;
  LevelObjects.CarryMultiCount = 0;
  // Emptying the groups means setting their counts to 0; the old member numbers stay but are
  // overwritten as Group() appends.
  for (ObjectGroup& g : LevelObjects.ObjectGroups) g.MemberCount = 0;
}

void LoadLevelSection(int member) {
  // A level without the section has no objects, never the last level's.
  LevelObjects.LevelObjectCount = 0;
  // A successful search leaves the read position just behind the header, where the reader starts,
  // so nothing may read from this member in between.
  if (!SeekScriptSection(member, "[LEVEL]")) return;
  LevelReader(member).Run();
}

void RenewLevelSection() {
  RebuildInPlace(LevelSectionState);
  SetLevelSectionHooks(nullptr);
}

}  // namespace level
