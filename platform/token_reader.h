// The scanf-like token reader of every text script. It reads a text member of
// an archive (or a memory file slot) and moves that member's position; it keeps
// no state of its own. Every destination carries its capacity: a longer token
// is consumed whole and stored cut, so the following tokens stay aligned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// One output of a scan. Build it from a pointer to a number or from a buffer:
//   char word[32]; int n; float f;  ScanPakFile(h, "%s %d %f", word, &n, &f);
// %d and %ld store into int (32 bits), %x and %lx into unsigned, %f into float,
// %s %ls %c into char buffers, %w %lw into 16-bit buffers.
struct ScanArg {
  enum class Kind { Int, UInt, Float, Text, Wide };
  Kind kind;
  void* ptr;
  std::size_t capacity;  // in units, terminator included

  ScanArg(int* p) : kind(Kind::Int), ptr(p), capacity(0) {}
  ScanArg(unsigned* p) : kind(Kind::UInt), ptr(p), capacity(0) {}
  ScanArg(float* p) : kind(Kind::Float), ptr(p), capacity(0) {}
  ScanArg(std::span<char> s) : kind(Kind::Text), ptr(s.data()), capacity(s.size()) {}
  ScanArg(std::span<std::uint16_t> s) : kind(Kind::Wide), ptr(s.data()), capacity(s.size()) {}
  template <std::size_t N>
  ScanArg(char (&a)[N]) : ScanArg(std::span<char>(a, N)) {}
  template <std::size_t N>
  ScanArg(std::uint16_t (&a)[N]) : ScanArg(std::span<std::uint16_t>(a, N)) {}
};

// Returns -1 when the position is already at the end (and reads nothing), else 0.
// A letter whose argument has the wrong kind is skipped with a trace line.
int ScanPakFileArgs(int member, const char* format, std::span<const ScanArg> args);
int ScanFileArgs(int file, const char* format, std::span<const ScanArg> args);

template <class... A>
int ScanPakFile(int member, const char* format, A&&... args) {
  const ScanArg list[] = {ScanArg(args)..., ScanArg(static_cast<int*>(nullptr))};
  return ScanPakFileArgs(member, format, std::span<const ScanArg>(list, sizeof...(A)));
}
template <class... A>
int ScanFile(int file, const char* format, A&&... args) {
  const ScanArg list[] = {ScanArg(args)..., ScanArg(static_cast<int*>(nullptr))};
  return ScanFileArgs(file, format, std::span<const ScanArg>(list, sizeof...(A)));
}

// The delimiter sets of a token pass.
enum class TokenDelims { Word, Line, Char };

// One token pass: skip delimiters, copy up to `max` characters (0 = no limit)
// into dst (capacity cap; null = drop), skip the following delimiters. Never fails.
// `crossed_line_end` (optional) tells whether the trailing skip passed a line end.
void ScanPakToken(int member, char* dst, std::size_t cap, std::size_t max, TokenDelims delims,
                  bool* crossed_line_end = nullptr);
void ScanToken(int file, char* dst, std::size_t cap, std::size_t max, TokenDelims delims,
               bool* crossed_line_end = nullptr);
void ScanPakWideToken(int member, std::uint16_t* dst, std::size_t cap, std::size_t max, TokenDelims delims);
void ScanWideToken(int file, std::uint16_t* dst, std::size_t cap, std::size_t max, TokenDelims delims);

// Skips the rest of the current line of a text member: nothing when the last
// token pass already crossed a line end, else up to and including the next one.
void SkipRestOfLine(int member, bool last_token_crossed_line_end);
