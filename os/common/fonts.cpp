// The character-set tables and result texts shared by both font backends.
#include "os/fonts.h"

namespace os {
namespace {
// Maps a font character-set number to a code page name and a language tag through one table, and a
// font result to its text. Both lookups scan the same rows and differ on a miss: the code page
// falls back to CP1252, the language to null, which callers must expect.
struct CharsetInfo {
  std::uint32_t charset;
  const char* codePage;
  const char* language;
};
constexpr CharsetInfo kCharsets[] = {
    {0x80, "CP932", "ja"},  {0x86, "CP936", "zh-cn"}, {0x88, "CP950", "zh-tw"}, {0xB2, "CP1256", "ar"},
    {0xA1, "CP1253", "el"}, {0xB1, "CP1255", "he"},   {0x82, "CP1361", "ko"},   {0xDE, "CP874", "th"},
    {0xA3, "CP1258", "vi"}, {0xA2, "CP1254", "tr"},   {0xEE, "CP1250", "pl"},
};
}  // namespace

const char* FontResultText(FontResult r) {
  switch (r) {
    case FontResult::Ok: return "FONT_OK";
    case FontResult::NotStarted: return "FONT_NOT_STARTED";
    case FontResult::NoFont: return "FONT_NO_FONT";
    case FontResult::BadArgument: return "FONT_BAD_ARGUMENT";
  }
  // Reached only by a value outside the cases above.
  return "FONT_UNKNOWN";
}

const char* CodePageOfCharset(std::uint32_t charset) {
  for (const auto& c : kCharsets)
    if (c.charset == charset) return c.codePage;
  return "CP1252";  // the default and the Western sets
}

const char* LanguageOfCharset(std::uint32_t charset) {
  for (const auto& c : kCharsets)
    if (c.charset == charset) return c.language;
  return nullptr;
}

}  // namespace os
