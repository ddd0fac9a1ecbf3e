// The [COMBO] and [BKG_RND_SFX] readers and their tables.
#include "world/level/combo_def.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os/process.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/pak.h"
#include "world/level/script.h"
#include "world/level/section.h"
#include "world/level/section_links.h"

// Fills ComboDefTables from two sections of the open level script. Each loader sets its count to
// zero, seeks its header and reads until END, so an absent section leaves an empty table. Combo
// lines apply to the record that the latest NAME opened. OBJECTS also writes the combo's index
// back into its elements through the section hooks, which is why the elements must be there first.
ComboDefValues ComboDefTables;

namespace level {

namespace {

constexpr int kBeyondTableCode = 1010;

// The current record, or the end of the program when no NAME opened one.
ComboDef& Current(int index, const char* keyword) {
  if (index < 0) FatalContentError(keyword, "COMBO line before NAME", kBeyondTableCode);
  return ComboDefTables.ComboDefs[index];
}

void ReadMembers(ScriptReader& r, int index) {
  ComboDef& c = Current(index, "OBJECTS");
  r.DropEquals();
  char word[kScriptTokenSize];
  // A second OBJECTS line in the same entry fills the list from slot 0 again.
  c.MemberCount = 0;
  // Kept from before the loop so that a missing END is reported with the line where the block
  // began.
  const int opened = r.Line();
  while (true) {
    if (!r.UpperWord(word) || ScriptReader::EndsSection(word)) MissingBlockEnd("END", "OBJECTS", opened, "[COMBO]");
    if (std::strcmp(word, "END") == 0) return;
    const std::int32_t element = GetLevelSectionHooks().findElement(word);
    if (element < 0) FatalContentError(word, "BAD NAME OF OBJECT IN COMBO", 1006);
    // Tested before the write: with ten members stored, an eleventh name would land past the end
    // of Members.
    if (c.MemberCount >= kComboMembers) FatalContentError(word, "Too many objects in COMBO", kBeyondTableCode);
    c.Members[c.MemberCount++] = static_cast<std::int16_t>(element);
    // The element holds a single combo index, so one listed in two combos keeps the later.
    GetLevelSectionHooks().setElementCombo(element, static_cast<std::int16_t>(index));
  }
}

}  // namespace

void LoadComboSection(int member) {
  ComboDefTables.ComboCount = 0;
  if (!SeekScriptSection(member, "[COMBO]")) return;
  const LevelSectionHooks& links = GetLevelSectionHooks();
  ScriptReader r(member);
  char keyword[kScriptTokenSize];
  // Slot of the record being filled; -1 until the first NAME.
  int index = -1;
  while (true) {
    if (!r.Keyword(keyword) || ScriptReader::EndsSection(keyword)) r.MissingEnd("[COMBO]", "", "");
    if (std::strcmp(keyword, "END") == 0) break;
    if (std::strcmp(keyword, "NAME") == 0) {
      r.DropEquals();
      char name[kScriptTokenSize];
      r.UpperWord(name);
      // The slot about to open is index + 1: after ten entries index is 9, and 10 is refused.
      if (index + 1 >= kComboDefCount) FatalContentError(name, "Too many COMBO entries", kBeyondTableCode);
      ComboDef& c = ComboDefTables.ComboDefs[++index];
      c = ComboDef{};  // a line the entry leaves out never keeps an older level's value
      // At most 31 characters are copied; the record was just zeroed, so the terminator is already
      // there.
      const std::size_t n = std::min(std::strlen(name), sizeof c.Name - 1);
      std::memcpy(c.Name, name, n);
    } else if (std::strcmp(keyword, "OBJECTS") == 0) {
      ReadMembers(r, index);
    } else if (std::strcmp(keyword, "DISTANCE") == 0) {
      ComboDef& c = Current(index, keyword);
      r.DropEquals();
      char word[kScriptTokenSize];
      r.UpperWord(word);
      // LAYER3 stands for the main layer, while LAYER takes a picture name from the next word.
      if (std::strcmp(word, "LAYER3") == 0) {
        c.LayerIndex = static_cast<std::uint16_t>(links.mainLayer());
      } else if (std::strcmp(word, "LAYER") == 0) {
        r.UpperWord(word);
        c.LayerIndex = static_cast<std::uint16_t>(links.findLayer(word));
      }
    } else if (std::strcmp(keyword, "POSITION") == 0) {
      ComboDef& c = Current(index, keyword);
      r.DropEquals();
      // Read as 32-bit numbers so that FitU16 gets the full value, not one already cut to 16 bits.
      std::int32_t x = 0, y = 0;
      r.Int(x);
      r.Int(y);
      c.PosX = FitU16(x, keyword);
      c.PosY = FitU16(y, keyword);
    } else if (std::strcmp(keyword, "POINTS") == 0) {
      ComboDef& c = Current(index, keyword);
      r.DropEquals();
      std::int32_t n = 0;
      r.Int(n);
      // The fit comes last because scaling and rounding can change the size of the number.
      c.Points = FitU16(NormalizePoints(ScaleByDifficulty(n)), keyword);
    } else if (std::strcmp(keyword, "SOUND") == 0) {
      ComboDef& c = Current(index, keyword);
      r.DropEquals();
      char wav[kScriptTokenSize];
      r.Word(wav);
      std::int32_t a = 0, b = 0;
      r.Int(a);
      r.Int(b);
      // Combo sounds come from the global archive, background sounds from the level's own.
      c.SoundId = links.loadSound(Paks.GlobalPak, wav);
      c.SoundParam1 = FitU16(a, keyword);
      c.SoundParam2 = FitU16(b, keyword);
    }
  }
  // Turns the last slot into a count; with no NAME read, -1 gives 0.
  ComboDefTables.ComboCount = index + 1;
}

void LoadBackgroundSfxSection(int member) {
  ComboDefTables.BackgroundSfxCount = 0;
  if (!SeekScriptSection(member, "[BKG_RND_SFX]")) return;
  ScriptReader r(member);
  char word[kScriptTokenSize];
  while (true) {
    // The end word is compared as written: a lower-case "end" names a sound.
    if (!r.KeywordAsWritten(word) || ScriptReader::EndsSection(word)) r.MissingEnd("[BKG_RND_SFX]", "", "");
    if (std::strcmp(word, "END") == 0) return;
    std::int32_t volume = 0, x = 0, width = 0;
    r.Int(volume);
    r.Int(x);
    r.Int(width);
    if (ComboDefTables.BackgroundSfxCount >= kBackgroundSfxCount)
      FatalContentError(word, "Too many background sounds", kBeyondTableCode);
    // Waits until after the END test, which depends on the case as written.
    os::AsciiUpperInPlace(word);
    BackgroundSfxRecord& s = ComboDefTables.BackgroundSfx[ComboDefTables.BackgroundSfxCount];
    s.SoundId = GetLevelSectionHooks().loadSound(Paks.LevelPak, word);
    s.Volume = FitI16(volume, word);
    s.PosX = FitI16(x, word);
    s.Width = FitI16(width, word);
    // Raised last, so the count covers only filled records.
    ++ComboDefTables.BackgroundSfxCount;
  }
}

// Start values come from the initialisers in ComboDefValues, so a field added there needs no line
// here.
void RenewComboDefs() { RebuildInPlace(ComboDefTables); }

}  // namespace level
