// ASCII case rules: the game never depends on the C locale for upper-casing or comparing.
#pragma once
#include <cstddef>

namespace os {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Upper-cases a zero-terminated string in place.
void AsciiUpperInPlace(char* s);
// Copies src upper-cased into dst (capacity cap, always terminated when cap > 0).
// Returns false when src did not fit.
bool AsciiUpperCopy(char* dst, std::size_t cap, const char* src);
// strcmp without regard to ASCII case.
int AsciiCompareNoCase(const char* a, const char* b);

}  // namespace os
