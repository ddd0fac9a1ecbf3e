// Level-script conventions: value rules, random ranges, content errors, the reader.
#include "world/level/script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os/message_box.h"
#include "os/process.h"
#include "os/rand.h"
#include "os/text.h"
#include "platform/pak.h"
#include "platform/token_reader.h"
#include "platform/trace.h"
#include "world/play/game_options.h"

namespace level {

namespace {

// Applies (k * v + 2) / 4 to the unmarked amount and marks the result again.
std::int32_t ScaleMarked(std::int32_t x, std::int32_t quarters) {
  // A marked amount has kPointMark added to it. The mark is taken off before scaling, or it would
  // be scaled too; a value equal to kPointMark counts as unmarked.
  const bool marked = x > kPointMark;
  // In 64 bits, so the product below cannot overflow.
  const std::int64_t v = marked ? std::int64_t(x) - kPointMark : x;
  // The 2 rounds halves up for positive amounts: 10 at 3 quarters gives 32 / 4 = 8, at 5 quarters
  // 52 / 4 = 13. A negative -10 at 3 quarters gives -28 / 4 = -7.
  const std::int64_t scaled = (quarters * v + 2) / 4;  // truncates toward zero
  return static_cast<std::int32_t>(marked ? scaled + kPointMark : scaled);
}

// The innermost reader alive, the section it sought last and the record it reads.
const ScriptReader* g_reader = nullptr;
// These three are filled with snprintf, so longer names are cut. An empty string means there is
// nothing to report.
char g_section[32] = "";
char g_record_kind[16] = "";
char g_record_name[32] = "";

// Used when no other hook is set. It reports and returns; FatalContentError ends the program
// afterwards.
void DefaultFatal(const char* text, const char* caption, int code) {
  // The status cannot carry the code; stderr does, whatever the trace shows.
  char line[200];
  // The limits of 60 characters keep both texts and the codes within the 200 bytes.
  std::snprintf(line, sizeof line, "content error %d: %.60s / %.60s (exit status %d)", code, caption, text,
                ContentErrorStatus(code));
  const std::string place = ContentPlace();
  // Written before the box opens, and the only one of the two outputs that names the place in the
  // script.
  os::DebugOutput((std::string(line) + (place.empty() ? "" : ", at " + place) + "\n").c_str());
  ShowMessage(text, caption);
}

FatalErrorHookFn g_fatal_hook = DefaultFatal;

}  // namespace

std::int32_t ScaleThreeQuarters(std::int32_t x) { return ScaleMarked(x, 3); }
std::int32_t ScaleFiveQuarters(std::int32_t x) { return ScaleMarked(x, 5); }

// One, two or three network players scale by 5, 7 or 9 quarters: 100 becomes 125, 175 or 225. Any
// other count leaves the amount as it is.
std::int32_t ScaleByPlayerCount(std::int32_t x) {
  if (WorldOptions.SinglePlayer) return x;
  switch (WorldOptions.NetPlayerCount) {
    case 1: return ScaleMarked(x, 5);
    case 2: return ScaleMarked(x, 7);
    case 3: return ScaleMarked(x, 9);
    default: return x;
  }
}

// Setting 0 gives three quarters and setting 2 gives nine quarters; 1 and unknown settings change
// nothing.
std::int32_t ScaleByNetSetting(std::int32_t x) {
  if (WorldOptions.SinglePlayer) return x;
  switch (WorldOptions.NetDensitySetting) {
    case 0: return ScaleMarked(x, 3);
    case 2: return ScaleMarked(x, 9);
    default: return x;
  }
}

std::int32_t ScaleByDifficulty(std::int32_t x) {
  if (WorldOptions.Difficulty == 0) return ScaleThreeQuarters(x);
  if (WorldOptions.Difficulty == 2) return ScaleFiveQuarters(x);
  return x;
}

// Rounds down to a multiple of 5 with a floor of 5, and keeps the mark: 13 becomes 10, while 4, 0
// and negative amounts become 5.
std::int32_t NormalizePoints(std::int32_t value) {
  const bool marked = value > kPointMark;
  std::int32_t v = marked ? value - kPointMark : value;
  v = v / 5 * 5;
  if (v < 1) v = 5;
  return marked ? v + kPointMark : v;
}

// Takes the bounds in either order and includes both: (5, 2) gives 2 to 5. The width is worked out
// in 64 bits because hi - lo + 1 can exceed 32.
std::int32_t RandomRange(std::int32_t a, std::int32_t b) {
  const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
  return static_cast<std::int32_t>(os::Rand() % (hi - lo + 1) + lo);
}

std::int32_t SingleRandomRange(std::int32_t a, std::int32_t b) {
  // A network game takes the lower bound without a draw, so the result does not depend on any
  // peer's generator.
  if (!WorldOptions.SinglePlayer) return std::min(a, b);
  return RandomRange(a, b);
}

void ShowMessage(const char* text, const char* caption) {
  os::MessageBox(text, caption, os::BoxStyle{os::BoxButtons::Ok, os::BoxIcon::None, nullptr, false});
}

// Null brings the default hook back, so g_fatal_hook can be called without a test.
void SetFatalErrorHook(FatalErrorHookFn hook) { g_fatal_hook = hook ? hook : DefaultFatal; }

// Null empties a field. ContentPlace names the record only when both kind and name are set.
void SetContentRecord(const char* kind, const char* name) {
  std::snprintf(g_record_kind, sizeof g_record_kind, "%s", kind ? kind : "");
  std::snprintf(g_record_name, sizeof g_record_name, "%s", name ? name : "");
}

std::string ContentPlace() {
  if (!g_reader) return {};
  const int m = g_reader->member();
  char out[160];
  std::snprintf(out, sizeof out, "%.40s line %d", m >= 0 && m < kPakFileCount ? Paks.PakFiles[m].name : "?",
                g_reader->Line());
  std::string place = out;
  if (g_section[0]) place += std::string(", ") + g_section;
  if (g_record_kind[0] && g_record_name[0]) place += std::string(", ") + g_record_kind + " " + g_record_name;
  return place;
}

void ContentWarning(const char* text) {
  const std::string place = ContentPlace();
  os::DebugOutput(("warning: " + (place.empty() ? "" : place + ": ") + (text ? text : "") + "\n").c_str());
}

// Exits even when the hook returns. Callers such as ScriptNumber and FitI16 go on without a test
// and count on that.
void FatalContentError(const char* text, const char* caption, int code) {
  g_fatal_hook(text ? text : "", caption ? caption : "", code);
  os::Exit(ContentErrorStatus(code));
}

// Codes 1 to 127 pass through as the exit status. Others are replaced, including 0, which would
// read as success.
int ContentErrorStatus(int code) { return code >= 1 && code <= 127 ? code : kContentErrorStatus; }

// False means the word does not start with a number, and out then keeps its value. A number
// outside lo..hi does not return false but ends the program. Text after the digits is ignored:
// "12abc" gives 12.
bool ScriptNumber(const char* word, const char* keyword, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  const char* s = word ? word : "";
  const bool negative = *s == '-';
  if (*s == '+' || *s == '-') ++s;
  if (*s < '0' || *s > '9') return false;
  // Past the largest field the digits need not be added up any further.
  constexpr std::int64_t kBeyond = std::int64_t(1) << 40;
  std::int64_t v = 0;
  // The cap keeps the sum from overflowing on a long run of digits and still lies outside any
  // 32-bit range, so the check below catches it.
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min(v * 10 + (*s - '0'), kBeyond);
  if (negative) v = -v;
  // Names the keyword when there is one, otherwise the word itself.
  if (v < lo || v > hi) FatalContentError(keyword && *keyword ? keyword : word, kNumberRangeCaption, kNumberRangeCode);
  out = v;
  return true;
}

std::int16_t FitI16(std::int64_t v, const char* keyword) {
  // A plain cast would wrap: 40000 would become -25536.
  if (v < INT16_MIN || v > INT16_MAX) FatalContentError(keyword, kNumberRangeCaption, kNumberRangeCode);
  return static_cast<std::int16_t>(v);
}

std::uint16_t FitU16(std::int64_t v, const char* keyword) {
  if (v < 0 || v > UINT16_MAX) FatalContentError(keyword, kNumberRangeCaption, kNumberRangeCode);
  return static_cast<std::uint16_t>(v);
}

// A word that is no number gives 0, because ScriptNumber then leaves v alone.
std::int32_t ScriptInt(const char* word, const char* keyword) {
  std::int64_t v = 0;
  ScriptNumber(word, keyword, INT32_MIN, INT32_MAX, v);
  return static_cast<std::int32_t>(v);
}

// Searches from the top of the file, so sections may come in any order. Words are put in upper
// case before the comparison, so header must be passed in upper case. On success the file stands
// just behind the header.
bool SeekScriptSection(int member, const char* header) {
  if (SeekPakFile(member, 0, 0) != 0) return false;
  char token[kScriptTokenSize];
  while (EofPakFile(member, 1) == 0) {
    token[0] = 0;
    ScanPakToken(member, token, sizeof token, 0, TokenDelims::Word);
    os::AsciiUpperInPlace(token);
    if (std::strcmp(token, header) == 0) {
      std::snprintf(g_section, sizeof g_section, "%s", header);
      // Forgets the old record, or an error early in the new section would name one from the
      // section before.
      SetContentRecord(nullptr, nullptr);
      return true;
    }
    // The word EOF ends the script even when more text follows.
    if (std::strcmp(token, "EOF") == 0) return false;
  }
  return false;
}

// Looks for any known header in the same way but leaves the section name for error messages alone.
// It moves the file's position, so a reader must seek again afterwards.
bool ScriptHasASection(int member) {
  static const char* const kHeaders[] = {"[LAYERS]", "[ACTORS]", "[LEVEL]", "[COMBO]", "[BKG_RND_SFX]"};
  if (SeekPakFile(member, 0, 0) != 0) return false;
  char token[kScriptTokenSize];
  while (EofPakFile(member, 1) == 0) {
    token[0] = 0;
    ScanPakToken(member, token, sizeof token, 0, TokenDelims::Word);
    os::AsciiUpperInPlace(token);
    for (const char* h : kHeaders)
      if (std::strcmp(token, h) == 0) return true;
    if (std::strcmp(token, "EOF") == 0) return false;
  }
  return false;
}

void MissingBlockEnd(const char* endWord, const char* opener, int line, const char* section) {
  char text[160];
  // The Polish text says that the end word is missing after the opener from the given line.
  std::snprintf(text, sizeof text, "Brak %.32s po %.40s z linii %d", endWord, opener, line);
  FatalContentError(text, section, kMissingEndCode);
}

}  // namespace level

// Saves the previous innermost reader before taking its place. Readers must therefore end in the
// reverse order of their creation.
ScriptReader::ScriptReader(int member) : stack_{{member, Source::Script, 0}}, outer_(level::g_reader) {
  // Set in the body because Line works on the stack entry, which must exist first.
  stack_[0].openedAt = Line();
  level::g_reader = this;
}

int ScriptReader::Line() const {
  const int m = member();
  // Lines can be counted only in a file held in memory; for others the line is 0.
  if (m < 0 || m >= kPakFileCount || Paks.PakFiles[m].mode != 2 || !Paks.PakFiles[m].buffer) return 0;
  const PakFile& f = Paks.PakFiles[m];
  std::uint32_t pos = std::min(f.memoryPosition, f.size);
  // Back over the delimiters behind the last word, to the word itself.
  while (pos > 0 && (f.buffer[pos - 1] == ' ' || f.buffer[pos - 1] == '\t' || f.buffer[pos - 1] == '\r' ||
                     f.buffer[pos - 1] == '\n'))
    --pos;
  return 1 + static_cast<int>(std::count(f.buffer, f.buffer + pos, '\n'));
}

// Reports the block still open at the top of the stack, with the line it was opened on. The cases
// need no break, since MissingBlockEnd ends the program.
void ScriptReader::MissingEnd(const char* section, const char* templateOpener, const char* templateEnd) const {
  const Entry& e = stack_[depth_ - 1];
  switch (e.kind) {
    case Source::Include: level::MissingBlockEnd("EOI", "INCLUDE", e.openedAt, section);
    case Source::Template: level::MissingBlockEnd(templateEnd, templateOpener, e.openedAt, section);
    case Source::Script: break;
  }
  level::MissingBlockEnd("END", section, e.openedAt, section);
}

ScriptReader::~ScriptReader() {
  while (depth_ > 1) Pop();
  // The includes and templates still open are closed above; the script's own file is not closed
  // here. The outer reader then becomes the source of error places again.
  level::g_reader = outer_;
  // An inner reader leaves the record name alone, as the outer one may still be in the middle of
  // that record.
  if (!outer_) level::SetContentRecord(nullptr, nullptr);
}

bool ScriptReader::AtEnd() const { return EofPakFile(member(), 1) != 0; }

// At the end of the file out is set to an empty string, so callers do not see the word from the
// read before.
bool ScriptReader::Word(std::span<char> out) {
  if (out.empty()) return false;
  out[0] = 0;
  if (AtEnd()) return false;
  ScanPakToken(member(), out.data(), out.size(), 0, TokenDelims::Word, &crossed_line_end_);
  return true;
}

bool ScriptReader::UpperWord(std::span<char> out) {
  const bool ok = Word(out);
  os::AsciiUpperInPlace(out.data());
  return ok;
}

bool ScriptReader::Keyword(std::span<char> out) {
  const bool ok = KeywordAsWritten(out);
  os::AsciiUpperInPlace(out.data());
  return ok;
}

// A word that begins with ';' starts a comment, and reading goes on behind that line. The caller
// gets the spelling of the script, while last_keyword_ keeps an upper-case copy for number errors.
bool ScriptReader::KeywordAsWritten(std::span<char> out) {
  while (Word(out)) {
    if (out[0] != ';') {
      os::CopyText(last_keyword_, sizeof last_keyword_, out.data());
      os::AsciiUpperInPlace(last_keyword_);
      return true;
    }
    // The flag from the last read goes along because that read may already have passed the end of
    // the comment's line.
    SkipRestOfLine(member(), crossed_line_end_);
  }
  return false;
}

// Drops the next word whatever it is; it is not checked to be an equals sign.
void ScriptReader::DropEquals() {
  char dropped[kScriptTokenSize];
  Word(dropped);
}

// The value stays as it was at the end of the file or when the word is no number, so defaults set
// beforehand survive. The word is used up either way.
void ScriptReader::IntIn(std::int64_t lo, std::int64_t hi, std::int64_t& value, const char* keyword) {
  char word[kScriptTokenSize];
  if (!Word(word)) return;
  level::ScriptNumber(word, keyword ? keyword : last_keyword_, lo, hi, value);
}

void ScriptReader::Int(std::int32_t& value, const char* keyword) {
  std::int64_t v = value;
  IntIn(INT32_MIN, INT32_MAX, v, keyword);
  value = static_cast<std::int32_t>(v);
}

// The bound applies to a number that was read; a starting value below lo is kept when there is
// none.
void ScriptReader::IntAtLeast(std::int32_t& value, std::int32_t lo, const char* keyword) {
  std::int64_t v = value;
  IntIn(lo, INT32_MAX, v, keyword);
  value = static_cast<std::int32_t>(v);
}

void ScriptReader::Int(std::int16_t& value, const char* keyword) {
  std::int64_t v = value;
  IntIn(INT16_MIN, INT16_MAX, v, keyword);
  value = static_cast<std::int16_t>(v);
}

// Unlike the integer readers, this makes no range check.
void ScriptReader::Float(float& value) { ScanPakFile(member(), "%f", &value); }

void ScriptReader::RestOfLine(std::span<char> out) {
  if (out.empty()) return;
  out[0] = 0;
  // Passes null for the line-end flag, so crossed_line_end_ still describes the last word read.
  ScanPakToken(member(), out.data(), out.size(), 0, TokenDelims::Line, nullptr);
}

// Opens a file on top of the current one. Each kind can be open once, so an include may stand in a
// template, but a file that includes itself cannot recurse.
bool ScriptReader::Push(int pak, const char* name, Source kind) {
  for (int i = 0; i < depth_; ++i) {
    if (stack_[i].kind == kind) {
      DebugTrace("nested %s ignored: %.40s", kind == Source::Include ? "INCLUDE" : "template", name);
      return false;
    }
  }
  // Taken before the new file opens, so it is the line in the outer file that MissingEnd reports.
  const int at = Line();
  const int h = OpenPakFile(pak, name, "t");
  if (h < 0) return false;
  stack_[depth_++] = {h, kind, at};
  return true;
}

void ScriptReader::Pop() {
  // The script's own entry stays, so the stack does not become empty.
  if (depth_ <= 1) return;
  (void)ClosePakFile(stack_[--depth_].member);
}
