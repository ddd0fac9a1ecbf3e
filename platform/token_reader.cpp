// The token reader: scanf-like reading of text members and memory file slots.
#include "platform/token_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/pak.h"
#include "platform/trace.h"

namespace {

// A view of a text in memory and its read position (in bytes, or in 16-bit
// units for the wide readings).
struct Cursor {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;  // bytes
  // Points into the member's or file slot's own record, so a read through a const Cursor still
  // advances it and the next call goes on from there.
  std::uint32_t* position = nullptr;
};

bool PakCursor(int member, Cursor& c) {
  if (member < 0 || member >= kPakFileCount) return false;
  PakFile& f = Paks.PakFiles[member];
  // Only the text form has a buffer to scan and uses memoryPosition as a cursor; in a stream the
  // same field counts the bytes left during a load.
  if (f.mode != 2 || !f.buffer) return false;
  c = {f.buffer, f.size, &f.memoryPosition};
  return true;
}

bool FileCursor(int file, Cursor& c) {
  if (file < 0 || file >= kFileSlotCount) return false;
  FileSlot& s = FileLayer.FileSlots[file];
  if (s.mode != 2 || !s.buffer) return false;
  c = {s.buffer, s.size, &s.position};
  return true;
}

bool IsDelim(std::uint32_t ch, TokenDelims set) {
  switch (set) {
    case TokenDelims::Word: return ch == '\n' || ch == ' ' || ch == '\t' || ch == '\r';
    // A zero ends a line token here, yet IsLineEnd does not accept it, so a zero alone never
    // reports a line end as crossed.
    case TokenDelims::Line: return ch == '\n' || ch == '\r' || ch == 0;
    case TokenDelims::Char: return ch == 0;
  }
  return false;
}

bool IsLineEnd(std::uint32_t ch) { return ch == '\n' || ch == '\r'; }

// One pass over units of type U. dst may be null (the token is dropped); at most
// cap - 1 units are stored, but the whole token (up to max) is consumed.
template <class U>
void TokenPass(const Cursor& c, U* dst, std::size_t cap, std::size_t max, TokenDelims set, bool* crossed) {
  const U* text = reinterpret_cast<const U*>(c.data);
  // Rounds down, so an odd last byte is never read as half of a wide unit.
  const std::uint32_t end = c.size / sizeof(U);
  std::uint32_t pos = *c.position;
  std::size_t stored = 0, copied = 0;
  bool line_end = false;
  while (pos < end && IsDelim(text[pos], set)) ++pos;
  // A max of 0 means no limit. A token longer than max is split: the rest stays at the cursor for
  // the next read.
  while (pos < end && (max == 0 || copied < max)) {
    const U ch = text[pos++];
    if (IsDelim(ch, set)) {
      line_end |= IsLineEnd(ch);
      break;
    }
    // Keeps one unit for the terminator: with cap 4, "abcdef" stores "abc" while all six
    // characters are consumed.
    if (dst && stored + 1 < cap) dst[stored++] = ch;
    ++copied;
  }
  while (pos < end && IsDelim(text[pos], set)) line_end |= IsLineEnd(text[pos++]);
  // At the end of the text this leaves an empty string, which the number conversions take as no
  // value.
  if (dst && cap > 0) dst[stored] = 0;
  *c.position = pos;
  if (crossed) *crossed = line_end;
}

// Number conversions with sscanf's syntax; values wrap at 32 bits.
bool ParseInt(const char* s, int base, std::uint32_t& out) {
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    const char d = s[2];
    const bool hex = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
    s += hex ? 2 : 1;  // "0x" with no digit after it reads the zero
    if (!hex) {
      out = 0;
      return true;
    }
  }
  std::uint32_t v = 0;
  bool any = false;
  for (;; ++s) {
    int digit;
    if (*s >= '0' && *s <= '9')
      digit = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f')
      digit = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F')
      digit = *s - 'A' + 10;
    else
      break;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    any = true;
  }
  if (!any) return false;
  // Unsigned negation wraps: "-12" becomes 4294967284, which the cast for %d turns back into -12.
  out = negative ? 0u - v : v;
  return true;
}

void Trace(const char* what, char letter) { DebugTrace("token reader: %s for letter '%c'", what, letter); }

// Returns -1 when the cursor is already at the end, otherwise 0. It does not count conversions, so
// a target whose token did not convert simply keeps its old value.
int Scan(const Cursor& c, const char* format, std::span<const ScanArg> args) {
  if (*c.position >= c.size) return -1;
  std::size_t next = 0;
  // Takes the next argument if it has the kind this letter stores; a letter
  // without a fitting argument still consumes its token.
  auto take = [&](ScanArg::Kind kind, char letter) -> const ScanArg* {
    if (next >= args.size()) {
      Trace("no argument", letter);
      return nullptr;
    }
    // The argument is used up even when its kind does not fit, which keeps later letters paired
    // with their own arguments.
    const ScanArg* a = &args[next++];
    if (a->kind != kind || !a->ptr) {
      if (a->ptr) Trace("argument of the wrong kind", letter);
      return nullptr;
    }
    return a;
  };
  char word[256];
  for (const char* f = format; *f; ++f) {
    if (*f == '\n') {
      // Reads a whole line token and drops it: line ends at the cursor first, then the text up to
      // the next line end. A preceding %d or %s has already consumed the line end after its token.
      TokenPass<std::uint8_t>(c, nullptr, 0, 0, TokenDelims::Line, nullptr);
      continue;
    }
    if (*f != '%') continue;
    ++f;
    if (!*f) return 0;
    bool wide_long = false;
    if (*f == 'l' || *f == 'L') {
      wide_long = true;
      ++f;
      if (!*f) return 0;
    }
    // Folds the letter to lower case, so %D and %d are the same.
    const char letter = static_cast<char>(*f | 0x20);
    switch (letter) {
      case 'c': {
        if (wide_long) break;
        const ScanArg* a = take(ScanArg::Kind::Text, 'c');
        char* dst = a ? static_cast<char*>(a->ptr) : nullptr;
        // Only zeros are delimiters here, so spaces and line ends are read as characters.
        TokenPass<std::uint8_t>(c, reinterpret_cast<std::uint8_t*>(dst), a ? a->capacity : 0, 1, TokenDelims::Char,
                                nullptr);
        break;
      }
      case 'd':
      case 'x': {
        const bool hex = letter == 'x';
        const ScanArg* a = take(hex ? ScanArg::Kind::UInt : ScanArg::Kind::Int, letter);
        // Both limits fit in word with its terminator, so the digits are never cut by the buffer.
        TokenPass<std::uint8_t>(c, reinterpret_cast<std::uint8_t*>(word), sizeof word, wide_long ? 64 : 32,
                                TokenDelims::Word, nullptr);
        std::uint32_t v;
        if (a && ParseInt(word, hex ? 16 : 10, v)) {
          if (hex)
            *static_cast<unsigned*>(a->ptr) = v;
          else
            *static_cast<int*>(a->ptr) = static_cast<int>(v);
        }
        break;
      }
      case 'f': {
        if (wide_long) break;
        const ScanArg* a = take(ScanArg::Kind::Float, 'f');
        TokenPass<std::uint8_t>(c, reinterpret_cast<std::uint8_t*>(word), sizeof word, 32, TokenDelims::Word, nullptr);
        char* end = nullptr;
        const float v = std::strtof(word, &end);
        // strtof leaves end at word when it finds no number, and the target is then not written.
        if (a && end != word) *static_cast<float*>(a->ptr) = v;
        break;
      }
      case 's': {
        const ScanArg* a = take(ScanArg::Kind::Text, 's');
        // %ls takes the rest of the line with its spaces, %s a single word.
        TokenPass<std::uint8_t>(c, a ? static_cast<std::uint8_t*>(a->ptr) : nullptr, a ? a->capacity : 0, 0,
                                wide_long ? TokenDelims::Line : TokenDelims::Word, nullptr);
        break;
      }
      case 'w': {
        const ScanArg* a = take(ScanArg::Kind::Wide, 'w');
        // The position counts 16-bit units for this letter and bytes for the others, with no
        // conversion between them, so one text must be read in one way throughout.
        std::uint32_t units = *c.position;
        Cursor wide = c;
        wide.position = &units;
        TokenPass<std::uint16_t>(wide, a ? static_cast<std::uint16_t*>(a->ptr) : nullptr, a ? a->capacity : 0, 0,
                                 TokenDelims::Word, nullptr);
        *c.position = units;
        break;
      }
      default: break;  // skipped: no argument, nothing read
    }
  }
  return 0;
}

}  // namespace

int ScanPakFileArgs(int member, const char* format, std::span<const ScanArg> args) {
  Cursor c;
  if (!format || !PakCursor(member, c)) return -1;
  return Scan(c, format, args);
}

int ScanFileArgs(int file, const char* format, std::span<const ScanArg> args) {
  Cursor c;
  if (!format || !FileCursor(file, c)) return -1;
  return Scan(c, format, args);
}

// Without an open text member dst becomes an empty string and crossed is not written, so the
// caller sets it beforehand.
void ScanPakToken(int member, char* dst, std::size_t cap, std::size_t max, TokenDelims delims, bool* crossed) {
  Cursor c;
  if (!PakCursor(member, c)) {
    if (dst && cap) dst[0] = 0;
    return;
  }
  TokenPass<std::uint8_t>(c, reinterpret_cast<std::uint8_t*>(dst), dst ? cap : 0, max, delims, crossed);
}

void ScanToken(int file, char* dst, std::size_t cap, std::size_t max, TokenDelims delims, bool* crossed) {
  Cursor c;
  if (!FileCursor(file, c)) {
    if (dst && cap) dst[0] = 0;
    return;
  }
  TokenPass<std::uint8_t>(c, reinterpret_cast<std::uint8_t*>(dst), dst ? cap : 0, max, delims, crossed);
}

void ScanPakWideToken(int member, std::uint16_t* dst, std::size_t cap, std::size_t max, TokenDelims delims) {
  Cursor c;
  if (!PakCursor(member, c)) {
    if (dst && cap) dst[0] = 0;
    return;
  }
  TokenPass<std::uint16_t>(c, dst, dst ? cap : 0, max, delims, nullptr);
}

void ScanWideToken(int file, std::uint16_t* dst, std::size_t cap, std::size_t max, TokenDelims delims) {
  Cursor c;
  if (!FileCursor(file, c)) {
    if (dst && cap) dst[0] = 0;
    return;
  }
  TokenPass<std::uint16_t>(c, dst, dst ? cap : 0, max, delims, nullptr);
}

void SkipRestOfLine(int member, bool last_token_crossed_line_end) {
  Cursor c;
  // A token that crossed the line end has left the cursor on a later line, and skipping again
  // would lose that line.
  if (last_token_crossed_line_end || !PakCursor(member, c)) return;
  std::uint32_t pos = *c.position;
  while (pos < c.size && !IsLineEnd(c.data[pos])) ++pos;
  // Takes "\r\n", "\r" or "\n" as one line end and no more, so a blank line that follows is kept.
  // From position 1 in "ab\r\ncd" the cursor moves to 4, the 'c'.
  if (pos < c.size && c.data[pos] == '\r') ++pos;
  if (pos < c.size && c.data[pos] == '\n') ++pos;
  *c.position = pos;
}
