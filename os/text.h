// ASCII case rules and the bounded text copy: the game never depends on the C
// locale for upper-casing or comparing, and never copies a text without a bound.
#pragma once
#include <cstddef>
#include <string_view>

namespace os {

// Copies src into dst of capacity cap, cut to cap - 1 characters and always
// terminated when cap > 0 (a null dst or a zero cap writes nothing). A null
// src copies as the empty text.
void CopyText(char* dst, std::size_t cap, const char* src);
// The same for a counted text, which needs no terminator.
void CopyText(char* dst, std::size_t cap, std::string_view src);

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A text as a box shows it: bytes outside printable ASCII as \\xNN, cut to fit
// cap and always terminated (cap > 0).
void EscapeUnprintable(const char* text, char* out, std::size_t cap);

// Upper-cases a zero-terminated string in place.
void AsciiUpperInPlace(char* s);
// Copies src upper-cased into dst (capacity cap, always terminated when cap > 0).
// Returns false when src did not fit.
[[nodiscard]] bool AsciiUpperCopy(char* dst, std::size_t cap, const char* src);
// strcmp without regard to ASCII case.
int AsciiCompareNoCase(const char* a, const char* b);

}  // namespace os

namespace os {
// Upper-cases a text held in a code page (an iconv name such as "CP1251") by
// character, so multi-byte pages keep their trail bytes. A text the page cannot
// decode or re-encode, or that would not fit cap, is left as it was. Returns
// whether the text was converted.
[[nodiscard]] bool UpperCaseInCodePage(char* text, std::size_t cap, const char* codePage);
// The iconv name of code points as 32-bit little-endian words: glibc converts
// UCS-4 itself, where UTF-32 would load a converter module at the first text.
constexpr const char* kCodePointsCharset = "UCS-4LE";
// The upper case of one Unicode character (Latin, Greek, Cyrillic, Vietnamese, full-width).
char32_t UnicodeUpper(char32_t c);
}  // namespace os
