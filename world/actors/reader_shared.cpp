// The helpers the [ACTORS] reader and its frame-list and recipe readers share.
#include "world/actors/reader_shared.h"

#include <cstdio>
#include <cstring>

#include "platform/pak.h"
#include "world/actors/def.h"
#include "world/level/script.h"

namespace actors {

ReaderPlace Place;

void Next(ScriptReader& r, std::span<char> out, bool keyword, bool upper) {
  const bool ok = keyword ? r.Keyword(out) : (upper ? r.UpperWord(out) : r.Word(out));
  if (ok) return;
  // A list or section that runs off the end of its text would never end.
  r.MissingEnd("[ACTORS]", "TAKEGLOBALACTOR", "EOA");
}

std::int32_t Scaled(std::int32_t v) {
  const float f = v * ActorDefs.ScaleFactor + 0.5f;
  // A script number times the scale may not fit 32 bits (and the conversion would be undefined).
  if (!(f > -2147483648.0f && f < 2147483648.0f))
    level::FatalContentError("TAKESCALE", kNumberRangeCaption, kNumberRangeCode);
  return static_cast<std::int32_t>(f);
}

bool FillDigits(char* name, const char* digits) {
  char* q = std::strstr(name, "??");
  if (!q) return false;
  const std::size_t n = std::strlen(digits);
  if (n >= 2) {
    q[0] = digits[0];
    q[1] = digits[1];
  } else if (n == 1) {
    q[0] = digits[0];
    q[1] = 0;
  } else {
    q[0] = 0;
  }
  return true;
}

void FormatDigits(char (&out)[3], std::int32_t n) {
  char wide[16];
  std::snprintf(wide, sizeof wide, n < 10 ? "0%d" : "%d", n);
  out[0] = wide[0];
  out[1] = wide[1];
  out[2] = 0;
}

std::int16_t RecipePoints(std::int32_t a) {
  const std::int32_t v = level::ScaleByDifficulty(a);
  return static_cast<std::int16_t>(v >= 0 ? level::NormalizePoints(v) : -level::NormalizePoints(-v));
}

int FramePak() { return ActorDefs.FrameDirectory.global ? Paks.GlobalPak : Paks.LevelPak; }

}  // namespace actors
