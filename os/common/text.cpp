// ASCII case rules shared by every layer.
#include "os/text.h"

namespace os {

void AsciiUpperInPlace(char* s) {
  for (; *s; ++s) *s = AsciiUpper(*s);
}

bool AsciiUpperCopy(char* dst, std::size_t cap, const char* src) {
  if (cap == 0) return false;
  std::size_t i = 0;
  for (; src[i] && i + 1 < cap; ++i) dst[i] = AsciiUpper(src[i]);
  dst[i] = 0;
  return src[i] == 0;
}

int AsciiCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(AsciiUpper(*a));
    const unsigned char cb = static_cast<unsigned char>(AsciiUpper(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace os
