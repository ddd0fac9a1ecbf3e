// The [ACTORS] reader: definitions, their keywords, includes and templates, sound lists.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/process.h"
#include "os/text.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "world/actors/def.h"
#include "world/actors/reader.h"
#include "world/actors/reader_frames.h"
#include "world/actors/reader_recipes.h"
#include "world/actors/reader_shared.h"
#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace actors {

namespace {

// Both words of "= v" or "= x y" forms.
std::int32_t ReadValue(ScriptReader& r) {
  std::int32_t v = 0;
  r.DropEquals();
  r.Int(v);
  return v;
}

// NAME: the next record, cleared, with the defaults of a new definition.
void OpenRecord(ScriptReader& r) {
  char name[kScriptTokenSize];
  r.DropEquals();
  Next(r, name, false, false);
  // The template's digits go in before the name is upper-cased and stored, so ReadTakeGlobalActor
  // must have set TemplateDigits by now.
  if (Place.inTemplate) FillDigits(name, ActorDefs.TemplateDigits);
  os::AsciiUpperInPlace(name);
  // The new record goes into the slot at the old count; the count itself rises at the end of this
  // function. Clearing the slot just drops its step array pointers, because the arrays belong to
  // the level's blocks and are freed with them.
  ActorDef& a = ActorDefTable[ActorDefs.ActorDefCount];
  // Every field starts from its default, never from an earlier definition.
  a = ActorDef{};
  std::snprintf(a.name, sizeof a.name, "%.31s", name);
  level::SetContentRecord("actor", a.name);
  Place.skipping = false;
  // The name is already upper-cased here, so "Adam" in the script matches too. Each new record
  // sets the flag again, so it holds for the current actor alone.
  ActorDefs.AdamPoints = level::LevelTraits().adamPointsByDifficulty && std::strcmp(a.name, "ADAM") == 0;
  ActorDefs.CurrentActorDef = ActorDefs.ActorDefCount;
  // Directory, scale, frame count and model frame names are reading state of one actor. Without
  // this reset a DIR or TAKESCALE of the previous record would act on this one. TemplateNumber is
  // left alone, since it belongs to the template.
  ActorDefs.FrameDirectory = FrameDirectoryState{};
  ActorDefs.ScaleFactor = 1.0f;
  ActorDefs.ScaleDigits[0] = 0;
  ActorDefs.ActorFrameCount = 0;
  for (auto& n : ActorDefs.ModelFrameNames) n[0] = 0;
  a.flySpeed = 100;
  a.smokeA = 10000;
  for (auto& s : a.turnSpeed) s = 100;
  a.power = -1;
  // All slots get their defaults now, before it is known how many recipes follow. Zero would not
  // do for these fields: -1 stands for no sound and 32000 for an absent jump.
  for (int k = 0; k < kInsRecipeSlots; ++k) {
    a.insShootLimit[k] = 32000;
    a.insSpeed[k] = 100;
    a.insHitSound[k] = -1;
    a.insShootJump[k].first = 32000;
    a.insSoundOn[k] = 1;
  }
  for (int k = 0; k < kAvoRecipeCount; ++k) {
    a.avoKind[k] = kAvoPlain;
    a.avoSpeed[k] = 100;
  }
  for (int k = 0; k < kDedRecipeCount; ++k) {
    a.dedKind[k] = kDedNormal;
    a.dedSoundOn[k] = 1;
    a.dedSpeed[k] = 100;
  }
  a.distance = 40;
  a.countShots = 1;
  a.burnable = 1;
  a.santa = -1;
  // The check comes after the record is written, which is why the table has one slot more than may
  // be used. The 449th actor fills index 448 and passes; a 450th is written to index 449, still
  // inside the array, and then ends the program.
  if (++ActorDefs.ActorDefCount > kActorDefUsable) {
    DebugTrace("more than 449 actors");
    os::Exit(kTooManyActorsCode);
  }
}

// Reads entries of a sound name and two numbers until END stands where a name is due. Each sound
// is loaded from the global archive as soon as its name is read.
void ReadSoundList(ScriptReader& r, SoundList& out) {
  out = SoundList{};
  char word[kScriptTokenSize];
  for (;;) {
    Next(r, word, false, true);
    if (std::strcmp(word, "END") == 0) return;
    // Tested after END and before the write, so ten entries followed by END pass and an eleventh
    // name is fatal.
    if (out.count >= 10)
      level::FatalContentError("Za duzo dzwiekow", ActorDefTable[ActorDefs.CurrentActorDef].name, kTooManySoundsCode);
    const int i = out.count++;
    out.ids[i] = static_cast<std::uint16_t>(level::LoadScriptSound(Paks.GlobalPak, word));
    std::int32_t p1 = 0, p2 = 0;
    r.Int(p1);
    r.Int(p2);
    out.param1[i] = level::FitI16(p1, "SOUND");
    out.param2[i] = level::FitI16(p2, "SOUND");
  }
}

void ReadSound(ScriptReader& r, ActorDef& a) {
  char kind[kScriptTokenSize];
  Next(r, kind, false, true);
  int list = -1;
  // FLY and AVO share one list, so the one read later replaces the count and the leading entries
  // of the other.
  if (std::strcmp(kind, "FLY") == 0 || std::strcmp(kind, "AVO") == 0) list = kSoundListFly;
  if (std::strcmp(kind, "HIT") == 0) list = kSoundListHit;
  if (std::strcmp(kind, "DED") == 0) list = kSoundListDed;
  if (std::strcmp(kind, "SHT") == 0) list = kSoundListSht;
  if (std::strcmp(kind, "PERM") == 0) list = kSoundListPerm;
  if (list < 0) return;
  r.DropEquals();
  SoundList s;
  ReadSoundList(r, s);
  // SoundList has room for ten entries but an actor's list for five. Six to ten entries get
  // through ReadSoundList and must be stopped here, before the copy below runs past the actor's
  // arrays.
  if (s.count > kActorSoundEntries) level::FatalContentError("Za duzo dzwiekow", a.name, kTooManySoundsCode);
  for (int i = 0; i < s.count; ++i) {
    a.sounds[list].ids[i] = static_cast<std::int16_t>(s.ids[i]);
    a.soundParams[list].param1[i] = s.param1[i];
    a.soundParams[list].param2[i] = s.param2[i];
  }
  a.sounds[list].count = static_cast<std::int16_t>(s.count);
}

void ReadDistance(ScriptReader& r, ActorDef& a) {
  char word[kScriptTokenSize];
  r.DropEquals();
  Next(r, word, false, true);
  if (std::strcmp(word, "LAYER1") == 0) {
    a.distance = kDistanceLayer1;
  } else if (std::strcmp(word, "LAYER2") == 0) {
    a.distance = kDistanceLayer2;
  } else if (std::strcmp(word, "LAYER3") == 0) {
    a.distance = kDistanceLayer3;
    // Only LAYER3 and the named LAYER form store a layer index; the other layer words are told
    // apart by the distance code alone.
    a.layerIndex = static_cast<std::uint32_t>(Layers.MainLayer);
  } else if (std::strcmp(word, "LAYER4") == 0) {
    a.distance = kDistanceLayer4;
  } else if (std::strcmp(word, "LAYER") == 0) {
    Next(r, word, false, true);
    a.distance = kDistanceNamedLayer;
    a.layerIndex = static_cast<std::uint32_t>(level::FindLayerByName(word));
  } else {
    const std::int32_t v = std::atoi(word);
    // A value of -1 derives the distance from the last template number, capped at 80: number 10
    // gives 75, while number 3 gives 82 and so 80. A word that is not a number becomes 0 through
    // atoi.
    a.distance = static_cast<std::int16_t>(v == -1 ? std::min(85 - ActorDefs.TemplateNumber, 80) : v);
  }
}

// Opens a global actor's text as a nested source: a directory, then a number. The main loop goes
// on reading from that text until its EOA.
void ReadTakeGlobalActor(ScriptReader& r) {
  char dir[kScriptTokenSize];
  std::int32_t n = 0;
  Next(r, dir, false, false);
  if (std::strcmp(dir, "=") == 0) Next(r, dir, false, false);
  r.Int(n);
  os::AsciiUpperInPlace(dir);
  char member[kScriptTokenSize + 16];
  std::snprintf(member, sizeof member, "%s\\actor.txt", dir);
  // Number and digits are set before the template's first word is read, because its NAME,
  // TAKESCALE, DISTANCE and FLYLEVEL lines may depend on them.
  ActorDefs.TemplateNumber = n;
  FormatDigits(ActorDefs.TemplateDigits, n);
  if (r.Push(Paks.GlobalPak, member, ScriptReader::Source::Template)) Place.inTemplate = true;
}

bool Is(const char* w, const char* k) { return std::strcmp(w, k) == 0; }

// Keywords that switch a property of the actor on or off.
bool SwitchKeyword(const char* w, ActorDef& a) {
  if (Is(w, "SHTTRANSP")) {
    a.shotsPass = 1;
  } else if (Is(w, "NOBURN")) {
    a.burnable = 0;
  } else if (Is(w, "SHOOTS_CNT")) {
    a.countShots = 0;
  } else if (Is(w, "BOMBGO")) {
    a.bombGo = 1;
  } else {
    return false;
  }
  return true;
}

// Keywords of the frames and where they come from, the recipes and the sounds.
bool ContentKeyword(ScriptReader& r, const char* w, ActorDef& a) {
  if (Is(w, "DIR") || Is(w, "DIRGLOBAL")) {
    char dir[kScriptTokenSize];
    r.DropEquals();
    Next(r, dir, false, false);
    const std::size_t n = std::strlen(dir);
    // The last character is cut whatever it is, so the script has to end the directory with a
    // separator: "birds\" is kept as "birds". The test on n keeps an empty word from indexing
    // before the buffer.
    if (n > 0) dir[n - 1] = 0;
    std::snprintf(ActorDefs.FrameDirectory.dir, sizeof ActorDefs.FrameDirectory.dir, "%.63s", dir);
    ActorDefs.FrameDirectory.global = Is(w, "DIRGLOBAL");
  } else if (Is(w, "RECIPE")) {
    ReadRecipe(r, a);
  } else if (Is(w, "SOUND")) {
    ReadSound(r, a);
  } else if (Is(w, "CUTFRAMES")) {
    a.cutFrames = 1;
    r.Int(a.cutDivisor);
  } else if (Is(w, "FRAMES")) {
    ReadFrames(r, a);
  } else if (Is(w, "MODELFRAMES")) {
    ReadModelFrames(r, a);
  } else if (Is(w, "MARGEFRAMES")) {
    ReadMargeFrames(r, a);
  } else {
    return false;
  }
  return true;
}

// EGGPOSITION, CENTER and POSITION: two numbers each, the first two scaled.
void ReadPoint(ScriptReader& r, const char* w, ActorDef& a) {
  std::int32_t x = 0, y = 0;
  r.DropEquals();
  r.Int(x);
  r.Int(y);
  if (Is(w, "EGGPOSITION")) {
    a.eggPosX = level::FitI16(Scaled(x), w);
    a.eggPosY = level::FitI16(Scaled(y), w);
  } else if (Is(w, "CENTER")) {
    // The centre fields are 32 bits wide, so they take the scaled value without the 16-bit fit
    // that the other two points need.
    a.centerX = Scaled(x);
    a.centerY = Scaled(y);
  } else {
    a.positionX = level::FitI16(x, w);
    a.positionY = level::FitI16(y, w);
  }
}

void ReadTakeScale(ScriptReader& r, const char* w, ActorDef& a) {
  std::int32_t x = 0, y = 0;
  r.DropEquals();
  r.Int(x);
  r.Int(y);
  // Both numbers are read even in a template, so that neither is left over as a keyword; then the
  // template number takes the place of the first. With template number 50, "100 100" gives a scale
  // of 0.5.
  if (Place.inTemplate) x = ActorDefs.TemplateNumber;
  a.takeScale = level::FitI16(x, w);
  FormatDigits(ActorDefs.ScaleDigits, x);
  // A scale of b = 0 would divide by zero: the scale stays.
  if (y != 0) ActorDefs.ScaleFactor = static_cast<float>(x) / static_cast<float>(y);
}

// Keywords of the actor's place, size and depth in the scene.
bool PlaceKeyword(ScriptReader& r, const char* w, ActorDef& a) {
  if (Is(w, "EGGPOSITION") || Is(w, "CENTER") || Is(w, "POSITION")) {
    ReadPoint(r, w, a);
  } else if (Is(w, "TAKESCALE")) {
    ReadTakeScale(r, w, a);
  } else if (Is(w, "DISTANCEADD")) {
    a.distanceAdd = ReadValue(r);
  } else if (Is(w, "DISTANCE")) {
    ReadDistance(r, a);
  } else if (Is(w, "FLYLEVEL")) {
    const std::int32_t v = ReadValue(r);
    // A value of -1 derives the level from the template number, with 1 as the floor: number 20
    // gives 20, while number 10 gives -20 and so 1.
    a.flyLevel = level::FitI16(v == -1 ? std::max(4 * ActorDefs.TemplateNumber - 60, 1) : v, w);
  } else {
    return false;
  }
  return true;
}

void ReadBgColour(ScriptReader& r) {
  std::int32_t cr = 0, cg = 0, cb = 0, ca = 0;
  r.DropEquals();
  r.Int(cr);
  r.Int(cg);
  r.Int(cb);
  r.Int(ca);
  // Packs the colour as 5-6-5 bits by dropping the low bits of each part: 255, 128, 0 becomes
  // 0xF800 + 0x0400 = 0xFC00.
  ActorDefs.BgColour = static_cast<std::uint16_t>(((cr & 0xF8) << 8) | ((cg & 0xFC) << 3) | ((cb >> 3) & 0x1F));
  // Black packs to 0, so a separate flag has to tell a colour that was given from none.
  ActorDefs.BgColourSet = 1;
  ActorDefs.BgTintLevel = static_cast<std::uint16_t>(ca);
}

// Keywords of the actor's values in play and its look; RENEWABLE and COLOR are read and dropped.
bool ValueKeyword(ScriptReader& r, const char* w, ActorDef& a) {
  if (Is(w, "POWER")) {
    const std::int32_t v = ReadValue(r);
    // Negative values, values above 299 and 102 are stored as written. The rest are scaled by
    // difficulty first and then normalised, so 50 may change while 300 stays 300.
    a.power = level::FitI16((v < 0 || v > 299 || v == 102) ? v : level::NormalizePoints(level::ScaleByDifficulty(v)),
                            "POWER");
  } else if (Is(w, "SANTA")) {
    const std::int32_t v = ReadValue(r);
    // Clamped, so that no value wraps into a walker index.
    a.santa = static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
    // The walker tables have two rows: any other index leaves the walker rules out for this actor.
    if (v < -1 || v > 1) DebugTrace("[ACTORS] %.40s: SANTA %d is no walker (0 or 1)", a.name, v);
  } else if (Is(w, "TRANSPARENT")) {
    a.transparent = level::FitI16(ReadValue(r), w);
  } else if (Is(w, "TRANSPARENTTYPE")) {
    a.transparentType = level::FitI16(ReadValue(r), w);
  } else if (Is(w, "BGCOLOR")) {
    ReadBgColour(r);
  } else if (Is(w, "RENEWABLE")) {
    // The values are still taken off the reader; left there, they would come back to the main loop
    // as unknown keywords.
    char word[kScriptTokenSize];
    r.Word(word);
    r.Word(word);
  } else if (Is(w, "COLOR")) {
    char word[kScriptTokenSize];
    for (int i = 0; i < 5; ++i) r.Word(word);
  } else {
    return false;
  }
  return true;
}

// One keyword of the current record; a word that is no keyword is skipped, with a warning for the first of a run
// (a misspelt keyword's values follow it, and an END among them would end the section).
void CarryOut(ScriptReader& r, const char* w, ActorDef& a) {
  // The groups are tried in order until one knows the word. A group that returns false must not
  // have read anything, or the next one would start at the wrong word.
  const bool known = SwitchKeyword(w, a) || ContentKeyword(r, w, a) || PlaceKeyword(r, w, a) || ValueKeyword(r, w, a);
  // For a misspelt "POWR = 50" the warning names POWR, and "=" and "50" pass silently. The next
  // known keyword or NAME clears the flag, so a later run warns again.
  if (!known && !Place.skipping) {
    char text[kScriptTokenSize + 32];
    std::snprintf(text, sizeof text, "unknown keyword %.200s skipped", w);
    level::ContentWarning(text);
  }
  Place.skipping = !known;
}

}  // namespace

// Source switches and NAME are handled in the loop itself; other words go to the current record
// through CarryOut. The count is cleared before the section is sought, so a script without
// [ACTORS] leaves no actors from the level before.
void LoadActorsSection(int script) {
  ActorDefs.ActorDefCount = 0;
  if (!level::SeekScriptSection(script, "[ACTORS]")) return;
  ScriptReader r(script);
  Place = ReaderPlace{};
  char w[kScriptTokenSize];
  for (;;) {
    Next(r, w, true, true);
    if (std::strcmp(w, "END") == 0) break;
    // Read on, the next section's lines would change the last actor.
    if (ScriptReader::EndsSection(w)) r.MissingEnd("[ACTORS]", "TAKEGLOBALACTOR", "EOA");
    if (std::strcmp(w, "INCLUDE") == 0) {
      char member[kScriptTokenSize];
      Next(r, member, false, false);
      // The flag follows the push: if the member can't be opened, reading goes on in the present
      // source with the flag unchanged.
      if (r.Push(Paks.LevelPak, member, ScriptReader::Source::Include)) Place.inInclude = true;
    } else if (std::strcmp(w, "EOI") == 0) {
      // An EOI counts only while an include is the current source. Anywhere else it is swallowed
      // without a warning, so it can't pop the script or a template.
      if (r.source() == ScriptReader::Source::Include) {
        r.Pop();
        Place.inInclude = false;
      }
    } else if (std::strcmp(w, "TAKEGLOBALACTOR") == 0) {
      ReadTakeGlobalActor(r);
    } else if (std::strcmp(w, "EOA") == 0) {
      if (r.source() == ScriptReader::Source::Template) {
        r.Pop();
        // Names are no longer filled with digits from here on, but TemplateNumber stays, so a
        // later -1 in DISTANCE or FLYLEVEL still uses it.
        Place.inTemplate = false;
      }
    } else if (std::strcmp(w, "NAME") == 0) {
      OpenRecord(r);
    } else {
      CarryOut(r, w, ActorDefTable[ActorDefs.CurrentActorDef]);
    }
  }
  Place = ReaderPlace{};
}

}  // namespace actors
