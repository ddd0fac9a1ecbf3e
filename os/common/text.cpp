// ASCII case rules and the bounded text copy shared by every layer.
#include "os/text.h"

#include <cstring>

namespace os {

// A plain loop: the crash reporter copies from its signal handler too.
void CopyText(char* dst, std::size_t cap, const char* src) {
  if (!dst || cap == 0) return;
  std::size_t n = 0;
  // Stops one short of cap to leave room for the terminator; a null source gives an empty string.
  for (; src && src[n] && n + 1 < cap; ++n) dst[n] = src[n];
  dst[n] = 0;
}

void CopyText(char* dst, std::size_t cap, std::string_view src) {
  if (!dst || cap == 0) return;
  const std::size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

void EscapeUnprintable(const char* text, char* out, std::size_t cap) {
  if (!out || cap == 0) return;
  std::size_t n = 0;
  // Keeps room for a four-character escape and the terminator, so no escape is cut in half. Plain
  // characters obey the same limit: a cap of 6 holds just one.
  for (const char* p = text ? text : ""; *p && n + 5 < cap; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = "0123456789ABCDEF"[c >> 4];
      out[n++] = "0123456789ABCDEF"[c & 15];
    }
  }
  out[n] = 0;
}

void AsciiUpperInPlace(char* s) {
  for (; *s; ++s) *s = AsciiUpper(*s);
}

bool AsciiUpperCopy(char* dst, std::size_t cap, const char* src) {
  if (cap == 0) return false;
  std::size_t i = 0;
  for (; src[i] && i + 1 < cap; ++i) dst[i] = AsciiUpper(src[i]);
  dst[i] = 0;
  // False means the copy was cut short, though it is still terminated.
  return src[i] == 0;
}

int AsciiCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII.
    const unsigned char ca = static_cast<unsigned char>(AsciiUpper(*a));
    const unsigned char cb = static_cast<unsigned char>(AsciiUpper(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace os
