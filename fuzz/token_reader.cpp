// Fuzz target: the token reader over arbitrary text with formats drawn from the input.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pak.h"
#include "platform/token_reader.h"

// Sets up stream slot 0 by hand over the input's text, with no archive opened, and scans it with a
// rotating list of formats. The first byte picks the starting format, and each round moves to the
// next one while the read position carries on. Between formats, a token scan with a varying limit
// and a line skip work on the same stream. The slot is cleared at the end because its buffer
// belongs to a local vector.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kFormats[] = {"%s",    "%d",         "%f",    "%ls",  "%s %d %d",  "%s %f %f %f", "%s%d",
                                         "%d%ls", "%c%x%lx%ld", "%w%lw", "\n%s", "%i%5d%%%l", "%S%LS%C"};
  if (size < 1) return 0;
  const std::size_t pick = data[0];
  std::vector<std::uint8_t> text(data + 1, data + size);
  PakFile& f = Paks.PakFiles[0];
  f = PakFile{};
  f.mode = 2;
  f.size = static_cast<std::uint32_t>(text.size());
  f.buffer = text.empty() ? nullptr : text.data();
  char word[8], line[12], c[2];
  std::uint16_t wide[6], wide2[3];
  int n = 0, m = 0;
  unsigned x = 0, y = 0;
  float a = 0, b = 0, d = 0;
  for (int round = 0; round < 4096; ++round) {
    const char* fmt = kFormats[(pick + round) % (sizeof kFormats / sizeof *kFormats)];
    int rc;
    // The case number is the index into kFormats, so 13 must stay equal to the table's length, or
    // pointers and conversions stop matching. A first byte of 250 starts at 250 % 13 = 3, "%ls"
    // with line.
    switch ((pick + round) % 13) {
      case 0: rc = ScanPakFile(0, fmt, word); break;
      case 1: rc = ScanPakFile(0, fmt, &n); break;
      case 2: rc = ScanPakFile(0, fmt, &a); break;
      case 3: rc = ScanPakFile(0, fmt, line); break;
      case 4: rc = ScanPakFile(0, fmt, word, &n, &m); break;
      case 5: rc = ScanPakFile(0, fmt, word, &a, &b, &d); break;
      case 6: rc = ScanPakFile(0, fmt, word, &n); break;
      case 7: rc = ScanPakFile(0, fmt, &n, line); break;
      case 8: rc = ScanPakFile(0, fmt, c, &x, &y, &n); break;
      case 9: rc = ScanPakFile(0, fmt, wide, wide2); break;
      case 10: rc = ScanPakFile(0, fmt, word); break;
      case 11: rc = ScanPakFile(0, fmt, &n); break;
      default: rc = ScanPakFile(0, fmt, word, line, c); break;
    }
    bool crossed = false;
    ScanPakToken(0, word, sizeof word, round % 5, TokenDelims::Word, &crossed);
    SkipRestOfLine(0, crossed);
    if (rc < 0 || f.memoryPosition > f.size) break;
  }
  f = PakFile{};
  return 0;
}
