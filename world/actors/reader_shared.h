// What the [ACTORS] reader and its frame-list and recipe readers share: the
// section's content errors, the reader's place and the word helpers.
#pragma once
#include <cstdint>
#include <span>

#include "world/level/script.h"

// Content errors of the section (besides the resource loaders').
constexpr int kTooManyActorsCode = 123;        // no message
constexpr int kBadCommandCode = 763;           // "Zła komenda: '%s'" / actor name
constexpr int kFrameTooBigCode = 1004;         // "Numer klatki za duzy" / "Analiza recepty"
constexpr int kTooManyInsCode = 385;           // "Za duzo recept INS" / actor name
constexpr int kNoModelDigitsCode = 3;          // "brak ?? w klatkach modelowych" / "... dolaczanych"
constexpr int kTooManyRecipesCode = 386;       // "Za duzo recept TBK|AVO|DED" / actor name
constexpr int kTooManySoundsCode = 387;        // "Za duzo dzwiekow" / actor name
constexpr int kTooManySequencesCode = 388;     // "Za duzo sekwencji" / actor name
constexpr int kRecipeTooLongCode = 389;        // "Za dluga recepta" / actor name
constexpr int kCommandWithoutFrameCode = 390;  // "Komenda bez klatki: '%s'" / actor name
constexpr int kCommandTableFullCode = 391;     // "Za duzo wpisow: '%s'" / actor name
constexpr int kTooManyFramesCode = 392;        // "Za duzo klatek" / actor name
constexpr int kScriptEndedCode = 1009;         // "Brak END" / the section or member

namespace actors {

// Whether the reader is inside an INCLUDE member or a template member.
struct ReaderPlace {
  bool inInclude = false;
  bool inTemplate = false;
  bool skipping = false;  // the last word was no keyword: it was warned of
};
extern ReaderPlace Place;

// The next word (keyword rules when `keyword`, else as written; upper-cased when
// `upper`); the end of the source before the list's end word is a content error.
void Next(ScriptReader& r, std::span<char> out, bool keyword, bool upper);
// v * ScaleFactor + 0.5, truncated toward zero.
std::int32_t Scaled(std::int32_t v);
// Overwrites the first "??" of name with the two characters of digits; an empty
// digits string cuts the name there. False when the name holds no "??".
bool FillDigits(char* name, const char* digits);
// n as "0n" below 10, else as "%d", cut to two characters.
void FormatDigits(char (&out)[3], std::int32_t n);
// A point value of a recipe: difficulty-scaled, then rounded, the sign kept.
std::int16_t RecipePoints(std::int32_t a);
// The archive frames come from.
int FramePak();

}  // namespace actors
