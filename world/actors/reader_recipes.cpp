// Recipes of the [ACTORS] reader: headers, bodies into steps, the command tables, filing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pak.h"
#include "world/actors/def.h"
#include "world/actors/reader_recipes.h"
#include "world/actors/reader_shared.h"
#include "world/actors/recipe_commands.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/play/game_options.h"

namespace actors {

// Turns the recipes of the script into step arrays of an actor. ReadRecipe picks the kind and its
// free slot, reads the header words, lets ParseRecipe fill the shared RecipeScratch and then files
// the columns that kind keeps. This table gives each command word of a body the code stored in the
// step and the shape of its arguments, which ReadCommand follows. Frame numbers become sprite
// slots on filing, so an actor's frames must be loaded before its recipes.
const CommandKeyword kCommands[kRecipeCommandKeywords] = {
    {"SEQ", kCmdSeq, CommandArgs::A},
    {"SEQ_RND", kCmdSeqRnd, CommandArgs::AB},
    {"SEQ_CHOOSE_RND", kCmdSeqChooseRnd, CommandArgs::Choose},
    {"SEQ_CHOOSE_RND_DED", kCmdSeqChooseRndDed, CommandArgs::Choose},
    {"ACTIVE", kCmdActive, CommandArgs::WordAB},
    {"IF_SHOOT_SEQ", kCmdIfShootSeq, CommandArgs::AB},
    {"ZERO_SHOOTS", kCmdZeroShoots, CommandArgs::None},
    {"RESET", kCmdReset, CommandArgs::None},
    {"RESETSEQ", kCmdResetSeq, CommandArgs::A},
    {"IF_SHOOT_SEQ_SYNC", kCmdIfShootSeqSync, CommandArgs::AB},
    {"RUN", kCmdRun, CommandArgs::Word},
    {"RUN_REC", kCmdRunRec, CommandArgs::WordA},
    {"RUN_REC_IFL", kCmdRunRecIfl, CommandArgs::WordA},
    {"RUN_AT", kCmdRunAt, CommandArgs::RunAt},
    {"MULTI_RUN_REC", kCmdMultiRunRec, CommandArgs::MultiRun},
    {"IF_SHOOT_SEQ_SYNC_RUN", kCmdIfShootSeqSyncRun, CommandArgs::ABWord},
    {"EARTHQUAKE", kCmdEarthquake, CommandArgs::None},
    {"JMP", kCmdJmp, CommandArgs::A},
    {"THREGG", kCmdThrEgg, CommandArgs::AB},
    {"DEDALL", kCmdDedAll, CommandArgs::None},
    {"DEDAREA", kCmdDedArea, CommandArgs::None},
    {"HIDE", kCmdHide, CommandArgs::None},
    {"IS_DEAD", kCmdIsDead, CommandArgs::None},
    {"STAY", kCmdStay, CommandArgs::None},
    {"UNFEATHER", kCmdUnfeather, CommandArgs::None},
    {"SCALE", kCmdScale, CommandArgs::A},
    {"SHIFT", kCmdShift, CommandArgs::AB},
    {"CONST", kCmdConst, CommandArgs::None},
    {"SETDESTROYABLE", kCmdSetDestroyable, CommandArgs::Word},
    {"SCRR", kCmdScrr, CommandArgs::None},
    {"END_OF_INTRO", kCmdEndOfIntro, CommandArgs::None},
    {"EXTRA", kCmdExtra, CommandArgs::A},
    {"CLASSIC_OVER", kCmdClassicOver, CommandArgs::None},
    {"ARCADE_OVER", kCmdArcadeOver, CommandArgs::None},
    {"DEC_ENERGY", kCmdDecEnergy, CommandArgs::None},
    {"CHBUSY", kCmdChBusy, CommandArgs::None},
    {"CHFREE", kCmdChFree, CommandArgs::None},
    {"CHBUSY2", kCmdChBusy2, CommandArgs::None},
    {"CHFREE2", kCmdChFree2, CommandArgs::None},
    {"FLIP", kCmdFlip, CommandArgs::None},
    {"FLIP|SEQ", kCmdFlipSeq, CommandArgs::A},
    {"FLIP|SHIFT", kCmdFlipShift, CommandArgs::AB},
    {"IF_FLIP|SEQ", kCmdIfFlipSeq, CommandArgs::AB},
    {"DIST", kCmdDist, CommandArgs::A},
    {"SETDIST", kCmdSetDist, CommandArgs::AB},
    {"SETBASEDIST", kCmdSetBaseDist, CommandArgs::A},
    {"SETSORT", kCmdSetSort, CommandArgs::A},
    {"SETDY", kCmdSetDy, CommandArgs::A},
    {"BONUS_OVER", kCmdBonusOver, CommandArgs::None},
    {"PLAY_INTRO", kCmdPlayIntro, CommandArgs::None},
    {"BOSS_DEAD", kCmdBossDead, CommandArgs::None},
    {"SETPOS", kCmdSetPos, CommandArgs::AB},
    {"POINTSXY", kCmdPointsXY, CommandArgs::PointsABC},
    {"POINTSXYABS", kCmdPointsXYAbs, CommandArgs::PointsABC},
    {"STARTTIMER1", kCmdStartTimer1, CommandArgs::A},
    {"SEQ_CHOOSE_RND_TIMER1", kCmdSeqChooseRndTimer1, CommandArgs::Choose},
    {"DEDFORCOMBO", kCmdDedForCombo, CommandArgs::None},
    {"RUN_REC_AT", kCmdRunRecAt, CommandArgs::RunRecAt},
    {"STARS", kCmdStars, CommandArgs::ABC},
    {"HIDE_INTERFACE", kCmdHideInterface, CommandArgs::None},
    {"ANGEL", kCmdAngel, CommandArgs::A},
};

namespace {

// One body's steps, overwritten by every body.
struct RecipeScratchSteps {
  // Frame numbers as the script wrote them, negative for mirrored; FiledFrame turns them into
  // slots only when the recipe is filed.
  std::int16_t frame[kRecipeScratchSteps];
  std::int16_t sound[kRecipeScratchSteps];
  std::int16_t points[kRecipeScratchSteps];
  // The number of steps that have their frame. POINTS and SOUND write to the step at this index,
  // before its frame arrives, while commands write to the one below it.
  std::int16_t count;
  std::int16_t soundParam1[kRecipeScratchSteps];
  std::int16_t soundParam2[kRecipeScratchSteps];
  std::int16_t command[kRecipeScratchSteps];
  // What the three arguments hold depends on the command: plain numbers, an index into one of the
  // ActorDefs tables, or two numbers packed into one.
  std::int16_t arg1[kRecipeScratchSteps];
  std::int16_t arg2[kRecipeScratchSteps];
  std::int16_t arg3[kRecipeScratchSteps];
};
// There is only one, so a body must be filed before the next is parsed.
RecipeScratchSteps RecipeScratch;

const char* ActorName() { return ActorDefTable[ActorDefs.CurrentActorDef].name; }

// Used for every full side table and also for a list length that is negative or too long. Callers
// rely on it not returning, as they write to the table right after the test.
[[noreturn]] void TableFull(const char* word) {
  char text[80];
  std::snprintf(text, sizeof text, "Za duzo wpisow: '%.40s'", word);
  level::FatalContentError(text, ActorName(), kCommandTableFullCode);
}

std::int16_t I16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Starting from 0 gives a defined result even if the read leaves `v` untouched.
std::int32_t ReadInt(ScriptReader& r) {
  std::int32_t v = 0;
  r.Int(v);
  return v;
}

// The step keeps an index into RunTargetNames instead of the name, which is cut to 31 characters.
// Names are not compared, so a target named twice takes two entries.
std::int16_t RunTarget(ScriptReader& r, const char* command) {
  char name[kScriptTokenSize];
  Next(r, name, false, false);
  if (ActorDefs.RunTargetCount >= kRunTargetCount) TableFull(command);
  std::snprintf(ActorDefs.RunTargetNames[ActorDefs.RunTargetCount], kRunTargetNameSize, "%.31s", name);
  return I16(ActorDefs.RunTargetCount++);
}

std::int16_t ChooseEntry(ScriptReader& r, const char* command) {
  const std::int32_t n = ReadInt(r);
  // Tested before the entry is touched, so `n` never runs past the choices. A length of 0 is
  // accepted and gives an entry without choices.
  if (n < 0 || n > kChooseListChoices || ActorDefs.ChooseListCount >= kChooseListCount) TableFull(command);
  ChooseListEntry& e = ActorDefs.ChooseList[ActorDefs.ChooseListCount];
  // Cleared first, so choices past `n` do not keep old values. For "3 10 20 30" the entry holds
  // 10, 20, 30 with a count of 3, and the step gets the entry's index.
  e = ChooseListEntry{};
  for (std::int32_t i = 0; i < n; ++i) e.choices[i] = I16(ReadInt(r));
  e.count = I16(n);
  return ActorDefs.ChooseListCount++;
}

// Works like ChooseEntry, but each of the `n` items is a name, cut to 19 characters, followed by a
// number.
std::int16_t MultiRunEntryOf(ScriptReader& r, const char* command) {
  const std::int32_t n = ReadInt(r);
  if (n < 0 || n > kMultiRunEntries || ActorDefs.MultiRunCount >= kMultiRunCount) TableFull(command);
  MultiRunEntry& e = ActorDefs.MultiRunRec[ActorDefs.MultiRunCount];
  e = MultiRunEntry{};
  for (std::int32_t i = 0; i < n; ++i) {
    char name[kScriptTokenSize];
    Next(r, name, false, false);
    std::snprintf(e.names[i], kMultiRunNameSize, "%.19s", name);
    e.values[i] = I16(ReadInt(r));
  }
  e.count = I16(n);
  return I16(ActorDefs.MultiRunCount++);
}

// A command's arguments into the step before it.
void ReadCommand(ScriptReader& r, const CommandKeyword& c) {
  // A command belongs to the frame before it, so one at the start of a body has no step to go to;
  // without this test the index below would be -1.
  if (RecipeScratch.count == 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Komenda bez klatki: '%.40s'", c.word);
    level::FatalContentError(text, ActorName(), kCommandWithoutFrameCode);
  }
  const int s = RecipeScratch.count - 1;
  auto& S = RecipeScratch;
  // A step holds one command: a second one after the same frame overwrites the code of the first.
  S.command[s] = c.code;
  switch (c.args) {
    case CommandArgs::None: break;
    case CommandArgs::A: S.arg1[s] = I16(ReadInt(r)); break;
    case CommandArgs::AB:
      S.arg1[s] = I16(ReadInt(r));
      S.arg2[s] = I16(ReadInt(r));
      // Remembered for the whole body, so that FileInsRecipe can set the matching flag on the
      // recipe.
      if (c.code == kCmdThrEgg) ActorDefs.RecipeThrowsEggs = 1;
      break;
    case CommandArgs::ABC:
      S.arg1[s] = I16(ReadInt(r));
      S.arg2[s] = I16(ReadInt(r));
      S.arg3[s] = I16(ReadInt(r));
      break;
    case CommandArgs::Choose: S.arg1[s] = ChooseEntry(r, c.word); break;
    // The word has to be read to reach the two numbers behind it, but it is not stored.
    case CommandArgs::WordAB: {
      char dropped[kScriptTokenSize];
      Next(r, dropped, false, false);
      S.arg1[s] = I16(ReadInt(r));
      S.arg2[s] = I16(ReadInt(r));
      break;
    }
    case CommandArgs::Word: S.arg1[s] = RunTarget(r, c.word); break;
    case CommandArgs::WordA:
      S.arg1[s] = RunTarget(r, c.word);
      S.arg2[s] = I16(ReadInt(r));
      break;
    case CommandArgs::RunAt: {
      S.arg1[s] = RunTarget(r, c.word);
      // Declarators in one declaration are evaluated left to right, so the numbers are read in
      // script order; two reads inside one expression would not promise that.
      const std::int32_t a = ReadInt(r), b = ReadInt(r);
      // Two numbers share one field: 2 and 10 become 2 * 256 + 10 = 522. They can be told apart
      // again only while the second is within 0 to 255, and a first number above 127 turns the
      // field negative.
      S.arg2[s] = I16(a * 256 + b);
      break;
    }
    case CommandArgs::MultiRun: S.arg1[s] = MultiRunEntryOf(r, c.word); break;
    case CommandArgs::ABWord:
      S.arg1[s] = I16(ReadInt(r));
      S.arg2[s] = I16(ReadInt(r));
      S.arg3[s] = RunTarget(r, c.word);
      break;
    case CommandArgs::PointsABC: {
      // A point value, without the ADAM rule.
      S.arg1[s] = RecipePoints(ReadInt(r));
      S.arg2[s] = I16(ReadInt(r));
      S.arg3[s] = I16(ReadInt(r));
      break;
    }
    case CommandArgs::RunRecAt: {
      S.arg1[s] = RunTarget(r, c.word);
      S.arg2[s] = I16(ReadInt(r));
      const std::int32_t b = ReadInt(r), cc = ReadInt(r);
      // Packed as for RunAt, but in arg3, since arg2 already holds a number of its own.
      S.arg3[s] = I16(b * 256 + cc);
      break;
    }
  }
}

// Reads words up to END. In "SOUND hit.wav 1 2 5 SEQ 3" the sound waits in step 0, frame 5
// completes that step, and SEQ 3 is attached to it. A body with no frames is accepted and leaves a
// count of 0.
void ParseRecipe(ScriptReader& r, std::int32_t frameCount) {
  ActorDefs.RecipeThrowsEggs = 0;
  // Every field of every step starts clean, so no body inherits an earlier one's values.
  RecipeScratch = RecipeScratchSteps{};
  // -1 marks a step without a sound; the 0 left by the clearing would look like a sound id.
  for (auto& s : RecipeScratch.sound) s = -1;
  char w[kScriptTokenSize];
  for (;;) {
    Next(r, w, false, true);
    if (std::strcmp(w, "END") == 0) return;
    const int next = RecipeScratch.count;
    // With the scratch full, POINTS and SOUND are still read to the end but not stored, so the
    // word reader stays in step. Only another frame is an error.
    const bool room = next < kRecipeScratchSteps;
    if (std::strcmp(w, "POINTS") == 0) {
      const std::int32_t a = ReadInt(r);
      std::int16_t p = RecipePoints(a);
      // Under AdamPoints the written number counts only when Difficulty is neither 0 nor 2; those
      // two give 50 and 100. This replaces the result of RecipePoints.
      if (ActorDefs.AdamPoints) p = I16(WorldOptions.Difficulty == 0 ? 50 : WorldOptions.Difficulty == 2 ? 100 : a);
      if (room) RecipeScratch.points[next] = p;
      continue;
    }
    if (std::strcmp(w, "SOUND") == 0) {
      char wav[kScriptTokenSize];
      Next(r, wav, false, false);
      const std::int32_t id = level::LoadScriptSound(Paks.GlobalPak, wav);
      const std::int32_t a = ReadInt(r), b = ReadInt(r);
      if (room) {
        RecipeScratch.sound[next] = I16(id);
        RecipeScratch.soundParam1[next] = I16(a);
        RecipeScratch.soundParam2[next] = I16(b);
      }
      continue;
    }
    const CommandKeyword* command = nullptr;
    for (const auto& c : kCommands) {
      if (std::strcmp(w, c.word) == 0) command = &c;
    }
    // Commands are looked up before the number test, so whatever gets past this point has to be a
    // frame number.
    if (command) {
      ReadCommand(r, *command);
      continue;
    }
    // Lets only digits and minus signs through to ScriptNumber; any other word is reported as an
    // unknown command under its own text.
    for (const char* p = w; *p; ++p) {
      if ((*p < '0' || *p > '9') && *p != '-') {
        char text[kScriptTokenSize + 24];
        std::snprintf(text, sizeof text, "Zła komenda: '%s'", w);
        level::FatalContentError(text, ActorName(), kBadCommandCode);
      }
    }
    // Read wide: 65536 would wrap to frame 0 in 16 bits and pass the check.
    std::int64_t wide = 0;
    level::ScriptNumber(w, "RECIPE", INT64_MIN, INT64_MAX, wide);
    const std::int64_t magnitude = wide < 0 ? -wide : wide;
    // The sign is ignored for the limit: with 40 frames, 39 and -39 pass and 40 is refused. The
    // start of the sequence is not known here, so FiledFrame checks again with it added.
    if (magnitude >= frameCount) level::FatalContentError("Numer klatki za duzy", "Analiza recepty", kFrameTooBigCode);
    const std::int16_t frame = static_cast<std::int16_t>(wide);
    if (!room) level::FatalContentError("Za dluga recepta", ActorName(), kRecipeTooLongCode);
    RecipeScratch.frame[next] = frame;
    // Raising the count closes the step: POINTS and SOUND now go to the next one, and commands to
    // this one.
    RecipeScratch.count = I16(next + 1);
  }
}

// The slot of frame f counted from the sequence start s, negative kept for mirrored frames.
std::int16_t FiledFrame(std::int16_t f, std::int32_t s) {
  // Frame 0 has no mirrored form, as -0 is read as 0.
  const bool mirrored = f < 0;
  const std::int32_t index = mirrored ? -std::int32_t(f) : f;
  // The frame the slot stands for must have been loaded, or the slot names another picture.
  if (index + s >= ActorDefs.ActorFrameCount || index >= kFrameSlotMapSize) {
    level::FatalContentError("Numer klatki za duzy", "Analiza recepty", kFrameTooBigCode);
  }
  // The start is added to the slot, not to the index, so the result is frame index + s only while
  // the actor's frames sit in consecutive slots. With f = -3, s = 10 and slot 103 for frame 3, the
  // result is -(103 + 10) = -113.
  const std::int32_t slot = static_cast<std::int32_t>(LevelResources.FrameSlotMap[index]) + s;
  if (slot >= kSpriteSlotCount) level::FatalContentError("Numer klatki za duzy", "Analiza recepty", kFrameTooBigCode);
  return I16(mirrored ? -slot : slot);
}

// Asks for four elements more than the recipe has steps, so even an empty recipe gets a block. The
// callers here fill only the first `n`.
template <class T>
T* Steps(std::int32_t n) {
  return static_cast<T*>(level::AllocLevelBlock(sizeof(T) * static_cast<std::size_t>(n + 4)));
}

std::int16_t* FramesOf(std::int32_t s) {
  const std::int32_t n = RecipeScratch.count;
  auto* out = Steps<std::int16_t>(n);
  for (std::int32_t i = 0; i < n; ++i) out[i] = FiledFrame(RecipeScratch.frame[i], s);
  return out;
}

// One column of the scratch as a level block. With T = uint8_t only the low 8 bits survive, so 300
// would be filed as 44.
template <class T>
T* Copy(const std::int16_t* from) {
  const std::int32_t n = RecipeScratch.count;
  auto* out = Steps<T>(n);
  for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<T>(from[i]);
  return out;
}

// The 10000 / TEMPO rate; a TEMPO of 0 keeps the rate as it was.
void Tempo(std::int32_t t, std::int16_t& rate) {
  // TEMPO 100 gives 100, the rate most recipes start with, and TEMPO 50 gives 200, so a smaller
  // number means a higher rate.
  if (t != 0) rate = I16(10000 / t);
}

bool Is(const char* w, const char* k) { return std::strcmp(w, k) == 0; }

[[noreturn]] void TooManyRecipes(const char* kind, const ActorDef& a) {
  char text[48];
  std::snprintf(text, sizeof text, "Za duzo recept %s", kind);
  level::FatalContentError(text, a.name, kTooManyRecipesCode);
}

// Header words: each reader returns false on the word that ends the header.
bool FlyHeader(ScriptReader& r, const char* w, ActorDef& a) {
  // The mode is one value, so the last mode word in the header wins. The digits 0, 1 and 2 are
  // other spellings of the first three words.
  if (Is(w, "NORMAL") || Is(w, "0")) {
    a.flyMode = kFlyNormal;
  } else if (Is(w, "UP_DOWN") || Is(w, "1")) {
    a.flyMode = kFlyUpDown;
  } else if (Is(w, "FRONT") || Is(w, "2")) {
    a.flyMode = kFlyFront;
  } else if (Is(w, "DOWN")) {
    a.flyMode = kFlyDown;
  } else if (Is(w, "BACK")) {
    a.flyMode = kFlyFront;
    a.flyBack = 1;
  } else if (Is(w, "FALL")) {
    a.flyMode = kFlyFall;
  } else if (Is(w, "TEMPO")) {
    Tempo(ReadInt(r), a.flySpeed);
  } else if (Is(w, "SMOKE")) {
    const std::int32_t x = ReadInt(r), y = ReadInt(r);
    // Smoke offsets follow the scale only halfway, toward 0.9: scale 0.5 gives a factor of 0.7, so
    // 10 becomes 7.5 and is cut to 7.
    const float f = (ActorDefs.ScaleFactor + 0.9f) / 2;
    a.smokeA = I16(static_cast<std::int32_t>(x * f + 0.5f));
    a.smokeB = I16(static_cast<std::int32_t>(y * f + 0.5f));
  } else {
    return false;
  }
  return true;
}

// In a header SEQ names the sequence whose first frame the body's numbers count from; in a body
// the same word is a command with a number. Without it the start stays 0, the actor's first frame.
bool SeqHeader(ScriptReader& r, const char* w, std::int32_t& seqStart) {
  if (!Is(w, "SEQ")) return false;
  char name[kScriptTokenSize];
  Next(r, name, false, true);
  seqStart = FindActorSequence(ActorDefs.CurrentActorDef, name);
  return true;
}

bool DedHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  // Words with `param` set are followed by one number, which has to be read here or it would be
  // taken for the separator that ends the header.
  static const struct {
    const char* word;
    std::int16_t kind;
    bool param;
  } kKinds[] = {
      {"1", kDedAngel, false},
      {"ANGEL", kDedAngel, false},
      {"UNFEATHER", kDedUnfeather, false},
      {"STAY", kDedStay, false},
      {"CONST", kDedConst, false},
      {"SHAKEN", kDedShaken, false},
      {"GLASS", kDedGlass, true},
      {"GLIDER", kDedGlider, true},
      {"CONST0", kDedConst0, true},
      {"UNFEATHER0", kDedUnfeather0, true},
      {"SHAKEN0", kDedShaken0, true},
      {"NORMAL0", kDedNormal0, true},
      {"PLANE", kDedPlane, true},
  };
  for (const auto& e : kKinds) {
    if (!Is(w, e.word)) continue;
    a.dedKind[k] = e.kind;
    if (e.param) a.dedParam[k] = I16(ReadInt(r));
    return true;
  }
  // Always takes a second word. One that is none of the three leaves the fall kind as
  // StartDedRecipe set it.
  if (Is(w, "FALL")) {
    char kind[kScriptTokenSize];
    Next(r, kind, false, true);
    if (Is(kind, "CONST")) a.dedFallKind[k] = kDedFallConst;
    if (Is(kind, "GRAVITY")) a.dedFallKind[k] = kDedFallGravity;
    if (Is(kind, "PLANE")) a.dedFallKind[k] = kDedFallPlane;
  } else if (Is(w, "GRAVITYADD")) {
    a.dedGravityAdd[k] = I16(ReadInt(r));
  } else if (Is(w, "NOSOUND")) {
    a.dedSoundOn[k] = 0;
  } else if (Is(w, "TEMPO")) {
    Tempo(ReadInt(r), a.dedSpeed[k]);
  } else {
    return false;
  }
  return true;
}

// INS words that choose how the element flies and dies, as bits of insFlags.
bool InsModeHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  // Mode words add up, unlike those of FLY: "UP_DOWN CYCLE" sets both bits. Nothing here clears a
  // bit again.
  std::uint16_t& flags = a.insFlags[k];
  if (Is(w, "0") || Is(w, "NORMAL")) {
    flags |= kInsNormal;
  } else if (Is(w, "1") || Is(w, "UP_DOWN")) {
    flags |= kInsUpDown;
  } else if (Is(w, "2") || Is(w, "THREGG")) {
    flags |= kInsThrEgg;
  } else if (Is(w, "FALL_DOWN")) {
    // The word after FALL_DOWN is read whatever it is; one other than RND and UP selects the plain
    // fall.
    char how[kScriptTokenSize];
    Next(r, how, false, false);
    if (Is(how, "RND")) {
      flags |= kInsFallDownRnd;
    } else if (Is(how, "UP")) {
      flags |= kInsFallDownUp;
      // Kept once per actor, not per recipe, so a later INS recipe with FALL_DOWN UP replaces the
      // number.
      a.fallDownUp = I16(ReadInt(r));
    } else {
      flags |= kInsFallDown;
    }
  } else if (Is(w, "CYCLE")) {
    flags |= kInsCycle;
  } else if (Is(w, "ANGEL")) {
    char dropped[kScriptTokenSize];
    Next(r, dropped, false, false);
    flags |= kInsAngel;
  } else if (Is(w, "UNFEATHER")) {
    flags |= kInsUnfeather;
  } else {
    return false;
  }
  return true;
}

// INS words followed by one number for one field of the recipe.
bool InsValueHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  // Each row pairs a word with a pointer to the array member it fills, so another word of this
  // form needs only a row, provided its field is a 16-bit array of kInsRecipeSlots.
  static const struct {
    const char* word;
    std::int16_t (ActorDef::*field)[kInsRecipeSlots];
  } kValues[] = {
      {"SHOOT_LIMIT", &ActorDef::insShootLimit},
      {"SHOOT_SPEED_UP", &ActorDef::insShootSpeedUp},
      {"SHX", &ActorDef::insShiftX},
      {"SHY", &ActorDef::insShiftY},
      {"SHXD", &ActorDef::insShiftXD},
      {"SHYD", &ActorDef::insShiftYD},
  };
  for (const auto& v : kValues) {
    if (!Is(w, v.word)) continue;
    (a.*v.field)[k] = I16(ReadInt(r));
    return true;
  }
  return false;
}

// INS words of the step sounds: only a HIT sound is kept; the other kinds' words are read and dropped.
bool InsSoundHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  if (Is(w, "NOSOUND")) {
    a.insSoundOn[k] = 0;
    return true;
  }
  if (!Is(w, "SOUND")) return false;
  char kind[kScriptTokenSize], wav[kScriptTokenSize];
  // All four parts are read before the kind is looked at, so a dropped sound takes up as many
  // words as a kept one. Its file is not loaded.
  Next(r, kind, false, true);
  Next(r, wav, false, false);
  const std::int32_t p1 = ReadInt(r), p2 = ReadInt(r);
  if (Is(kind, "HIT")) {
    a.insHitSound[k] = I16(level::LoadScriptSound(Paks.GlobalPak, wav));
    a.insHitSoundParam1[k] = I16(p1);
    a.insHitSoundParam2[k] = I16(p2);
  }
  return true;
}

// INS words of the jumps on a hit, the walks and moves, and the rate.
bool InsMotionHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  if (Is(w, "SHOOT_JMP")) {
    a.insShootJump[k].first = I16(ReadInt(r));
    a.insShootJump[k].second = I16(ReadInt(r));
  } else if (Is(w, "SHOOT_JMP_SYNC")) {
    a.insShootJump[k].first = I16(ReadInt(r));
    const std::int32_t b = ReadInt(r);
    // The sync form is marked by moving the number 1000 away from zero: 5 is stored as 1005 and -5
    // as -1005. A 0 leaves the default 0 in place.
    if (b > 0) a.insShootJump[k].second = I16(b + 1000);
    if (b < 0) a.insShootJump[k].second = I16(b - 1000);
  } else if (Is(w, "WALKTO")) {
    a.insWalkToA[k] = I16(ReadInt(r));
    // The middle number of WALKTO is read only to reach the third.
    ReadInt(r);
    a.insWalkToC[k] = I16(ReadInt(r));
  } else if (Is(w, "MOVETO")) {
    a.insMoveToA[k] = I16(ReadInt(r));
    a.insMoveToB[k] = I16(ReadInt(r));
    a.insMoveToC[k] = I16(ReadInt(r));
    a.insMoveToD[k] = I16(ReadInt(r));
  } else if (Is(w, "TEMPO")) {
    // Above 1000 the excess is the tempo, and the rate is moved up by 1000 as a mark: 1050 gives
    // 10000 / 50 + 1000 = 1200, while plain 50 gives 200. A 0 keeps the rate.
    const std::int32_t t = ReadInt(r);
    if (t > 1000)
      a.insSpeed[k] = I16(10000 / (t - 1000) + 1000);
    else if (t != 0)
      a.insSpeed[k] = I16(10000 / t);
  } else {
    return false;
  }
  return true;
}

bool InsHeader(ScriptReader& r, const char* w, ActorDef& a, int k) {
  // The chain stops at the first reader that knows the word. This works only because a reader
  // takes nothing from the script before it has matched; otherwise the next one would start too
  // late.
  return InsModeHeader(r, w, a, k) || InsValueHeader(r, w, a, k) || InsSoundHeader(r, w, a, k) ||
         InsMotionHeader(r, w, a, k);
}

// An actor has one FLY recipe, stored in the actor itself; Tbk, Avo, Ded and Ins are tables with a
// slot for each recipe.
enum class RecipeKind { None, Fly, Tbk, Avo, Ded, Ins };

// Set before the header is read, since header words write only what they name. Defaults applied
// later would wipe them out.
void StartDedRecipe(ActorDef& a, int k) {
  a.dedKind[k] = kDedNormal;
  a.dedParam[k] = 0;
  a.dedGravityAdd[k] = 0;
  a.dedSoundOn[k] = 1;
  a.dedSpeed[k] = 100;
  a.dedFallKind[k] = 0;
}

// Resets every header field of the slot. The flags matter most, as InsModeHeader only adds bits to
// them.
void StartInsRecipe(ActorDef& a, int k) {
  a.insFlags[k] = 0;
  a.insSpeed[k] = 100;
  a.insHitSound[k] = -1;
  a.insHitSoundParam1[k] = a.insHitSoundParam2[k] = 0;
  a.insShootSpeedUp[k] = 0;
  a.insShootLimit[k] = 32000;
  a.insShootJump[k] = {32000, 0};
  a.insSoundOn[k] = 1;
  a.insShiftX[k] = a.insShiftY[k] = a.insShiftXD[k] = a.insShiftYD[k] = 0;
  a.insWalkToA[k] = a.insWalkToC[k] = 0;
  a.insMoveToA[k] = a.insMoveToB[k] = a.insMoveToC[k] = a.insMoveToD[k] = 0;
}

// The recipe a kind word opens, its slot in `k` with its defaults set; None for a word that opens none.
RecipeKind StartRecipe(const char* kind, ActorDef& a, int& k) {
  k = 0;
  if (Is(kind, "FLY")) return RecipeKind::Fly;
  if (Is(kind, "TBK")) {
    // The count is raised only on filing, so it is the first free slot. The limit is tested before
    // the defaults are written into that slot.
    k = a.turnCount;
    if (k >= kTurnRecipeCount) TooManyRecipes("TBK", a);
    a.turnSpeed[k] = 100;
    return RecipeKind::Tbk;
  }
  if (Is(kind, "AVO")) {
    k = a.avoCount;
    if (k >= kAvoRecipeCount) TooManyRecipes("AVO", a);
    a.avoKind[k] = kAvoPlain;
    a.avoSpeed[k] = 100;
    return RecipeKind::Avo;
  }
  if (Is(kind, "DED")) {
    k = a.dedCount;
    if (k >= kDedRecipeCount) TooManyRecipes("DED", a);
    StartDedRecipe(a, k);
    return RecipeKind::Ded;
  }
  if (Is(kind, "INS")) {
    k = a.insCount;  // below kInsRecipeSlots: a full table ended the previous recipe
    StartInsRecipe(a, k);
    return RecipeKind::Ins;
  }
  return RecipeKind::None;
}

// The header words up to the first word of none of them, the separator, which is dropped; the start of the
// sequence the frames count from into `seqStart`.
void ReadRecipeHeader(ScriptReader& r, RecipeKind which, ActorDef& a, int k, std::int32_t& seqStart) {
  char w[kScriptTokenSize];
  for (;;) {
    Next(r, w, false, false);
    bool header = false;
    switch (which) {
      case RecipeKind::None: break;
      case RecipeKind::Fly: header = FlyHeader(r, w, a); break;
      case RecipeKind::Tbk:
        header = SeqHeader(r, w, seqStart);
        // The comma expression reads the tempo and then yields true, so the word counts as part of
        // the header even when a tempo of 0 changes nothing.
        if (!header && Is(w, "TEMPO")) header = (Tempo(ReadInt(r), a.turnSpeed[k]), true);
        break;
      case RecipeKind::Avo:
        header = SeqHeader(r, w, seqStart);
        if (!header && Is(w, "UNFEATHER")) header = (a.avoKind[k] = kAvoUnfeather, true);
        if (!header && Is(w, "TEMPO")) header = (Tempo(ReadInt(r), a.avoSpeed[k]), true);
        break;
      case RecipeKind::Ded: header = SeqHeader(r, w, seqStart) || DedHeader(r, w, a, k); break;
      case RecipeKind::Ins: header = SeqHeader(r, w, seqStart) || InsHeader(r, w, a, k); break;
    }
    // The separator has been consumed at this point, so ParseRecipe starts on the first word of
    // the body.
    if (!header) return;
  }
}

// Keeps the frames alone; points, sounds and commands in a FLY body are parsed and then dropped.
// The array has a fixed size, hence the length test, and a second FLY recipe replaces the first.
void FileFlyRecipe(ActorDef& a) {
  const std::int32_t n = RecipeScratch.count;
  if (n > kFlyStepCount) level::FatalContentError("Za dluga recepta", a.name, kRecipeTooLongCode);
  for (std::int32_t i = 0; i < n; ++i) a.flyFrames[i] = FiledFrame(RecipeScratch.frame[i], 0);
  a.flyCount = I16(n);
}

// Only frames are kept here as well, but in a level block, so the length is bounded by the scratch
// alone.
void FileTbkRecipe(ActorDef& a, int k, std::int32_t seqStart) {
  a.turnFrames[k] = FramesOf(seqStart);
  a.turnLength[k] = I16(RecipeScratch.count);
  ++a.turnCount;
}

void FileAvoRecipe(ActorDef& a, int k, std::int32_t seqStart) {
  auto& S = RecipeScratch;
  a.avoFrames[k] = FramesOf(seqStart);
  // Stored in 8 bits, so the command codes used in AVO recipes must stay below 256; the same holds
  // for INS below, while DED keeps 16 bits.
  a.avoCommand[k] = Copy<std::uint8_t>(S.command);
  a.avoArg1[k] = Copy<std::int16_t>(S.arg1);
  a.avoArg2[k] = Copy<std::int16_t>(S.arg2);
  a.avoLength[k] = I16(S.count);
  ++a.avoCount;
}

// Points, the second sound parameter and the third argument are not filed, so a command that uses
// arg3 loses it in a DED recipe.
void FileDedRecipe(ActorDef& a, int k, std::int32_t seqStart) {
  auto& S = RecipeScratch;
  a.dedFrames[k] = FramesOf(seqStart);
  a.dedSound[k] = Copy<std::int16_t>(S.sound);
  a.dedSoundParam1[k] = Copy<std::int16_t>(S.soundParam1);
  a.dedCommand[k] = Copy<std::int16_t>(S.command);
  a.dedArg1[k] = Copy<std::int16_t>(S.arg1);
  a.dedArg2[k] = Copy<std::int16_t>(S.arg2);
  a.dedLength[k] = I16(S.count);
  ++a.dedCount;
}

// The one kind that keeps every column of the scratch.
void FileInsRecipe(ActorDef& a, int k, std::int32_t seqStart) {
  auto& S = RecipeScratch;
  a.insFrames[k] = FramesOf(seqStart);
  a.insPoints[k] = Copy<std::int16_t>(S.points);
  a.insSound[k] = Copy<std::int16_t>(S.sound);
  a.insSoundParam1[k] = Copy<std::uint8_t>(S.soundParam1);
  a.insSoundParam2[k] = Copy<std::int16_t>(S.soundParam2);
  a.insCommand[k] = Copy<std::uint8_t>(S.command);
  a.insArg1[k] = Copy<std::int16_t>(S.arg1);
  a.insArg2[k] = Copy<std::int16_t>(S.arg2);
  a.insArg3[k] = Copy<std::int16_t>(S.arg3);
  a.insLength[k] = I16(S.count);
  // A THREGG command in the body sets the same flag as the THREGG word in the header, so either
  // one is enough.
  if (ActorDefs.RecipeThrowsEggs) a.insFlags[k] |= kInsThrEgg;
  // The table is tested after the count rises, so the recipe that goes over the usable number ends
  // the load. That keeps the next slot within bounds for StartRecipe, which does no test of its
  // own for INS.
  if (++a.insCount > kInsRecipeUsable) level::FatalContentError("Za duzo recept INS", a.name, kTooManyInsCode);
}

}  // namespace

// The order is fixed: defaults, header, body, filing. The header must be finished first because
// filing needs the sequence start, and filing has to follow before another body overwrites the
// scratch.
void ReadRecipe(ScriptReader& r, ActorDef& a) {
  char kind[kScriptTokenSize];
  Next(r, kind, false, true);
  int k = 0;
  const RecipeKind which = StartRecipe(kind, a, k);
  if (which == RecipeKind::None) return;  // no recipe: its words are read as keywords of the section

  std::int32_t seqStart = 0;
  ReadRecipeHeader(r, which, a, k, seqStart);
  // The limit is the number of frames loaded so far, so a recipe cannot use frames from a list
  // that comes after it.
  ParseRecipe(r, ActorDefs.ActorFrameCount);
  switch (which) {
    case RecipeKind::None: break;
    case RecipeKind::Fly: FileFlyRecipe(a); break;
    case RecipeKind::Tbk: FileTbkRecipe(a, k, seqStart); break;
    case RecipeKind::Avo: FileAvoRecipe(a, k, seqStart); break;
    case RecipeKind::Ded: FileDedRecipe(a, k, seqStart); break;
    case RecipeKind::Ins: FileInsRecipe(a, k, seqStart); break;
  }
}

}  // namespace actors
