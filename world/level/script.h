// The conventions every level-script loader shares: sections, keywords and
// comments, "=" words, marked and scaled values, the network-safe random
// ranges and the fatal content-error path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// --- Values ---------------------------------------------------------------

constexpr std::int32_t kPointMark = 10000;  // a value above it means minus (value - 10000)

namespace level {

std::int32_t ScaleThreeQuarters(std::int32_t x);
std::int32_t ScaleFiveQuarters(std::int32_t x);
std::int32_t ScaleByPlayerCount(std::int32_t x);  // network games only
std::int32_t ScaleByNetSetting(std::int32_t x);   // network games only
// x3/4 at Difficulty 0, x5/4 at Difficulty 2, unchanged at 1.
std::int32_t ScaleByDifficulty(std::int32_t x);
// Rounded down to a multiple of 5, at least 5, the mark kept.
std::int32_t NormalizePoints(std::int32_t value);

// rand() % (hi - lo + 1) + lo, with the bounds in either order.
std::int32_t RandomRange(std::int32_t a, std::int32_t b);
// The same in a single-player game; lo in a network game, so every peer agrees.
std::int32_t SingleRandomRange(std::int32_t a, std::int32_t b);

}  // namespace level

// --- Messages and fatal content errors --------------------------------------

// The content-error path: ShowMessage, then exit(code). Tests replace it; a
// replacement that returns still ends the program.
using FatalErrorHookFn = void (*)(const char* text, const char* caption, int code);

// The exit status of a content error: a code of 1 to 127 is its own status,
// every other code (negative, or 128 and above, which the 8-bit status would
// cut or confuse with a death by a signal) exits with kContentErrorStatus.
constexpr int kContentErrorStatus = 100;

constexpr int kNumberRangeCode = 1075;  // the keyword / "Liczba poza zakresem"
constexpr const char* kNumberRangeCaption = "Liczba poza zakresem";

namespace level {

// A modal box with no owner and an OK button.
void ShowMessage(const char* text, const char* caption);

void SetFatalErrorHook(FatalErrorHookFn hook);  // null restores the default
[[noreturn]] void FatalContentError(const char* text, const char* caption, int code);
int ContentErrorStatus(int code);

// The number of a word as "%d" reads it (sign, digits up to the first other
// character; false when there is none). A number outside lo..hi is a content
// error naming `keyword`.
bool ScriptNumber(const char* word, const char* keyword, std::int64_t lo, std::int64_t hi, std::int64_t& out);
std::int32_t ScriptInt(const char* word, const char* keyword);  // 0 when the word holds no number
// A value worked out from script numbers, held to the i16 field that stores it.
std::int16_t FitI16(std::int64_t v, const char* keyword);
std::uint16_t FitU16(std::int64_t v, const char* keyword);

}  // namespace level

// --- Reading scripts --------------------------------------------------------

constexpr int kMissingEndCode = 1009;  // "Brak <end word> po <opener> z linii <n>" / the section
constexpr int kNoSectionCode = 1077;   // the script's name / "Brak sekcji"
constexpr const char* kNoSectionCaption = "Brak sekcji";
constexpr std::size_t kScriptTokenSize = 256;

namespace level {

// A block whose end word never came before the end of its section: names the
// word that opened it and the line it stands on.
[[noreturn]] void MissingBlockEnd(const char* endWord, const char* opener, int line, const char* section);
// Rewinds the text member and reads upper-cased words until `header` (found,
// the position just behind it) or "EOF" or the end of the text (not found).
bool SeekScriptSection(int member, const char* header);
// Whether the script holds any section header the level load reads.
bool ScriptHasASection(int member);

// Where the readers stand, for the author: a content error's line on stderr and
// every warning name the member, its line, the section and the record being read
// ("LEVEL05.CFG line 12, [ACTORS], actor HEN"); the box keeps its own text. Empty
// while no script is read.
void SetContentRecord(const char* kind, const char* name);
std::string ContentPlace();
// A line on stderr for the author: a script the game reads on from, but not as it was meant.
void ContentWarning(const char* text);

}  // namespace level

// Reads the words of one script through the token reader, with the loaders'
// rules. It reads from a stack of sources: the script, an INCLUDE member of the
// level archive inside it, and a template of the global archive; each kind at
// most once at a time.
class ScriptReader {
 public:
  enum class Source { Script, Include, Template };

  explicit ScriptReader(int member);
  ~ScriptReader();  // closes every include and template still open
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  int member() const { return stack_[depth_ - 1].member; }
  Source source() const { return stack_[depth_ - 1].kind; }

  // The next word where a keyword is expected, upper-cased. A word beginning
  // with ';' is a comment: the rest of its own line is skipped and the next
  // word read. False at the end of the current source (out is then "").
  bool Keyword(std::span<char> out);
  // The same word as written, comments skipped alike (end words compared as written).
  bool KeywordAsWritten(std::span<char> out);
  // The next word as written (no comment rule). False at the end of the source.
  bool Word(std::span<char> out);
  // The same, upper-cased.
  bool UpperWord(std::span<char> out);
  // Reads the "=" word (or whatever stands there) and drops it.
  void DropEquals();
  // A number word; the target keeps its value when the word does not convert.
  // A number its field cannot hold is a content error naming `keyword`, by
  // default the last keyword read.
  void Int(std::int32_t& value, const char* keyword = nullptr);
  void Int(std::int16_t& value, const char* keyword = nullptr);
  // The same for a count or value that may not fall below `lo`.
  void IntAtLeast(std::int32_t& value, std::int32_t lo, const char* keyword);
  void Float(float& value);
  // The rest of the current line, spaces kept.
  void RestOfLine(std::span<char> out);

  bool AtEnd() const;

  // The line of the current source that holds the last word read (1-based).
  int Line() const;
  // The section, include or template being read ended before its end word
  // (END, EOI, or `templateEnd` of a template opened by `templateOpener`): a
  // content error naming where it began.
  [[noreturn]] void MissingEnd(const char* section, const char* templateOpener, const char* templateEnd) const;
  // A word that ends a section from outside it: "EOF" or a section header.
  static bool EndsSection(const char* word) { return word[0] == '[' || std::strcmp(word, "EOF") == 0; }

  // Opens `name` of the archive in text form and reads from it until Pop. A
  // second source of a kind already open is refused (false) with a trace line.
  bool Push(int pak, const char* name, Source kind);
  void Pop();

 private:
  struct Entry {
    int member;
    Source kind;
    int openedAt;  // the section header's line, or the line of the word that opened the source
  };
  Entry stack_[3];
  int depth_ = 1;
  const ScriptReader* outer_ = nullptr;  // the reader alive before this one
  bool crossed_line_end_ = true;         // whether the last word read ended its line
  char last_keyword_[32] = "";
  void IntIn(std::int64_t lo, std::int64_t hi, std::int64_t& value, const char* keyword);
};
