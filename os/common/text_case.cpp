// Upper-casing texts of a language's code page without the C locale.
#include <iconv.h>

#include <cstring>

#include "os/text.h"

namespace os {
namespace {
// Upper-cases a code-page string by converting it with iconv to 32-bit code points, mapping each
// one through fixed ranges and converting back. UpperCaseInCodePage runs these steps and
// overwrites the caller's text only once both conversions and the size check succeed. This
// constant caps a text at 1024 code points; a longer one fails in the first conversion.
constexpr std::size_t kMaxChars = 1024;

// One iconv pass of the whole input, with the final flush; false on any failure.
bool Convert(const char* to, const char* from, const char* in, std::size_t inLen, char* out, std::size_t outCap,
             std::size_t* outLen) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  char* src = const_cast<char*>(in);
  std::size_t srcLeft = inLen;
  char* dst = out;
  std::size_t dstLeft = outCap;
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != std::size_t(-1) && srcLeft == 0;
  // A null input makes iconv write any closing shift sequence a stateful encoding needs.
  if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &dstLeft) != std::size_t(-1);
  iconv_close(cd);
  *outLen = outCap - dstLeft;
  return ok;
}
}  // namespace

char32_t UnicodeUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Here capitals are even, so 0x101 becomes 0x100; in the next ranges they are odd, so 0x13A
  // becomes 0x139.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c == 0x1A1 || c == 0x1B0) return c - 1;
  if (c >= 0x1EA0 && c <= 0x1EFF) return (c & 1) ? c - 1 : c;
  // Final sigma, 0x3C2, is left as it is, because no capital sits 0x20 below it.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x490 && c <= 0x4BF) return (c & 1) ? c - 1 : c;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

bool UpperCaseInCodePage(char* text, std::size_t cap, const char* codePage) {
  if (!text || cap == 0 || !codePage) return false;
  const std::size_t len = strnlen(text, cap);
  // No terminator within cap.
  if (len == cap) return false;
  // Static, so calls share these arrays and must not overlap.
  static char32_t wide[kMaxChars];
  static char narrow[kMaxChars * 4];
  std::size_t wideBytes = 0;
  if (!Convert(kCodePointsCharset, codePage, text, len, reinterpret_cast<char*>(wide), sizeof wide, &wideBytes))
    return false;
  const std::size_t n = wideBytes / 4;
  for (std::size_t i = 0; i < n; ++i) wide[i] = UnicodeUpper(wide[i]);
  std::size_t outLen = 0;
  if (!Convert(codePage, kCodePointsCharset, reinterpret_cast<const char*>(wide), n * 4, narrow, sizeof narrow,
               &outLen))
    return false;
  if (outLen + 1 > cap) return false;
  std::memcpy(text, narrow, outLen);
  text[outLen] = 0;
  return true;
}

}  // namespace os
