// ConfigFile: reading, value parsing, lookups, setters and saving.
#include "platform/config_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/files.h"
#include "os/text.h"
#include "platform/pak.h"
#include "platform/token_reader.h"

namespace {

// Only a space and a tab count as blank, so the trimming helpers built on this leave a line feed
// or carriage return in place.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The asterisk is a wildcard only on the wanted side; a field that itself holds "*" is compared
// like other text, without regard to ASCII case.
bool Matches(const char* field, const char* wanted) {
  return std::strcmp(wanted, "*") == 0 || os::AsciiCompareNoCase(field, wanted) == 0;
}

// Answers -1 for a character that is no hex digit, and the "#" form in ParseValue turns that into
// a zero byte instead of giving up on the line.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Elements of a comma-separated list: the first at the start, one after each ",".
template <class Store>
int ForEachElement(const char* text, int maximum, Store store) {
  int count = 0;
  const char* p = text;
  // The store runs before the comma is looked for, so even an empty text yields one element, and
  // an empty place between commas keeps its index: the integers "1,,3" are stored as 1, 0, 3.
  // Elements past the maximum are dropped.
  while (count < maximum) {
    store(count, p);
    ++count;
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return count;
}

// The value's first characters alone choose the form, apart from the dot that tells floats from
// integers. Text must therefore be quoted: an unquoted North is taken for a list of yes/no values
// and stored as a single 0, and .5 matches no form because it starts with the dot. The caller
// clears the line's values first, since the forms share the same storage.
void ParseValue(ConfigLine& line, const char* v) {
  const char c = v[0];
  if (c == '0' && (v[1] == 'x' || v[1] == 'X')) {
    line.type = kConfigHexList;
    // The first element's 0x settles the form for the whole list; later ones are read in base 16
    // with or without a prefix, so "0x10,20" gives 16 and 32.
    line.valueCount = ForEachElement(v, kConfigMaxNumbers, [&](int i, const char* p) {
      line.values.u32[i] = static_cast<std::uint32_t>(std::strtoul(p, nullptr, 16));
    });
  } else if (c == 'Y' || c == 'y' || c == 'N' || c == 'n') {
    line.type = kConfigBoolList;
    line.valueCount = ForEachElement(
        v, kConfigMaxBytes, [&](int i, const char* p) { line.values.bytes[i] = (*p == 'Y' || *p == 'y') ? 1 : 0; });
  } else if (c == '"') {
    line.type = kConfigString;
    // The text ends at the next quote, with no escape form. When the closing quote is missing, the
    // rest of the line is still kept as the text, but the value count stays 0.
    const char* start = v + 1;
    const char* close = std::strchr(start, '"');
    const std::size_t length = close ? static_cast<std::size_t>(close - start) : std::strlen(start);
    os::CopyText(line.values.text, kConfigStringMax + 1, std::string_view(start, length));
    line.valueCount = close ? 1 : 0;
  } else if (c == '#') {
    line.type = kConfigBytes;
    const char* p = v + 1;
    int count = 0;
    // Digits are taken in pairs, and a pair with a bad digit still fills its place with 0, so
    // later bytes keep their index. "#1A2" gives 0x1A and then 0x02, a count of 2.
    for (; *p && count < kConfigMaxBytes; ++count) {
      const int hi = HexValue(p[0]);
      // The break skips the loop's own increment, which is why the count is raised inside the
      // assignment here. Testing p[1] first also keeps the step of two from jumping over the
      // terminator.
      if (!p[1]) {
        // A lone last digit is a byte of its own value.
        line.values.bytes[count++] = static_cast<std::uint8_t>(hi < 0 ? 0 : hi);
        break;
      }
      const int lo = HexValue(p[1]);
      line.values.bytes[count] = (hi < 0 || lo < 0) ? 0 : static_cast<std::uint8_t>(hi << 4 | lo);
      p += 2;
    }
    line.valueCount = count;
  } else if ((c >= '0' && c <= '9') || c == '-') {
    // One dot anywhere makes the whole list floats: "1,2.5" is stored as 1.0 and 2.5, not as an
    // integer followed by a float.
    if (std::strchr(v, '.')) {
      line.type = kConfigFloatList;
      line.valueCount = ForEachElement(v, kConfigMaxNumbers,
                                       [&](int i, const char* p) { line.values.f32[i] = std::strtof(p, nullptr); });
    } else {
      line.type = kConfigIntList;
      // Parsing in 64 bits and then narrowing lets the unsigned spelling of a value through:
      // 4294967295 becomes 0xFFFFFFFF, which GetIntList hands back as -1.
      line.valueCount = ForEachElement(v, kConfigMaxNumbers, [&](int i, const char* p) {
        // Wraps at 32 bits, as a 32-bit conversion does.
        line.values.u32[i] = static_cast<std::uint32_t>(std::strtoll(p, nullptr, 10));
      });
    }
  }
  // Anything else keeps type 0 and no value.
}

// Zeroes the full value storage, not just the elements in use, so a line that changes form keeps
// no bytes of its former value.
void ClearValues(ConfigLine& line) {
  std::memset(&line.values, 0, sizeof line.values);
  line.valueCount = 0;
}

}  // namespace

// The line table is raw storage cleared as bytes, so ConfigLine has to stay a plain type for which
// all zero bytes are a valid empty state.
ConfigFile::ConfigFile() {
  std::memset(lines_, 0, sizeof lines_);
  std::memset(file_name_, 0, sizeof file_name_);
}

// The name is remembered even when the archive has no such member, so Save with "*" still has a
// target. A failed load is not reported here; the object then just has no lines.
ConfigFile::ConfigFile(const char* name) : ConfigFile() {
  if (!name) return;
  os::CopyText(file_name_, sizeof file_name_, name);
  // The lines come from the language archive, so that is where to look for them.
  if (Paks.LanguagePak >= 0 && PakFileExists(Paks.LanguagePak, name) > 0) (void)Load(name);
}

ConfigFile::~ConfigFile() = default;

// Works on the caller's buffer in place and fills one line record. current_section carries state
// from one call to the next: a header writes its name there and the key lines after it copy that
// name, so lines must be parsed in file order.
void ConfigFile::ParseLine(ConfigLine& line, char* text, char* current_section) {
  Trim(text);
  if (text[0] == 0) {
    line.type = kConfigEmpty;
    return;
  }
  if (text[0] == ';') {
    line.type = kConfigComment;
    char* comment = text + 1;
    Trim(comment);
    os::CopyText(line.comment, sizeof line.comment, comment);
    return;
  }
  if (text[0] == '[') {
    line.type = kConfigSection;
    // A header without its closing bracket gets the empty name, and the key lines that follow then
    // belong to the empty section.
    const char* name = text + 1;
    const char* close = std::strchr(name, ']');
    if (close)
      os::CopyText(line.section, sizeof line.section, std::string_view(name, static_cast<std::size_t>(close - name)));
    else
      line.section[0] = 0;
    if (char* semi = std::strchr(text, ';')) {
      char* comment = semi + 1;
      Trim(comment);
      os::CopyText(line.comment, sizeof line.comment, comment);
      // The flag is or-ed onto the section type, so code that wants only the kind has to mask with
      // 0x0F first. A semicolon with nothing but blanks behind it does not set it.
      if (line.comment[0]) line.type |= kConfigHeaderComment;
    }
    os::CopyText(current_section, kConfigSectionSize, line.section);
    ++section_count_;
    return;
  }
  // Load resets only the first word of each record's values, so the remains of an earlier file are
  // wiped here before a new value is parsed.
  ClearValues(line);
  os::CopyText(line.section, sizeof line.section, current_section);
  char* eq = std::strchr(text, '=');
  // A line without an equals sign keeps its section but gets no key, type or value; it still takes
  // a slot in the table.
  if (!eq) {
    line.key[0] = 0;
    return;
  }
  // Only the first equals sign splits the line, so a value may contain more of them. Blanks before
  // the sign are taken off the key by shortening its length, as the text has no terminator there.
  std::size_t key_length = static_cast<std::size_t>(eq - text);
  while (key_length > 0 && IsBlank(text[key_length - 1])) --key_length;
  os::CopyText(line.key, sizeof line.key, std::string_view(text, key_length));
  char* value = eq + 1;
  Trim(value);
  ParseValue(line, value);
}

// The table is emptied before the member is opened, so a failed load returns -1 and leaves no
// lines of the previous file behind. Lines past kConfigMaxLines are not read, and the result is 0
// all the same.
int ConfigFile::Load(const char* member) {
  if (!member) return -1;
  os::CopyText(file_name_, sizeof file_name_, member);
  for (ConfigLine& l : lines_) {
    l.type = 0;
    l.section[0] = 0;
    l.key[0] = 0;
    l.valueCount = 0;
    l.values.u32[0] = 0;
  }
  line_count_ = 0;
  section_count_ = 0;
  closed_ = 0;
  member_ = OpenPakFile(Paks.LanguagePak, member, "t");
  if (member_ < 0) return -1;
  char current[kConfigSectionSize] = "";
  char text[kConfigLineSize];
  while (line_count_ < kConfigMaxLines && !EofPakFile(member_, 1)) {
    if (ScanPakFile(member_, "%ls", text) < 0) break;
    // The slot is claimed before parsing, so blank lines and comments hold places too and Save can
    // write them back in order.
    ConfigLine& line = lines_[line_count_++];
    line.comment[0] = 0;
    ParseLine(line, text, current);
  }
  (void)ClosePakFile(member_);
  member_ = -1;
  return 0;
}

// Only sets the flag. The archive member needs no closing here because Load closes it once the
// lines are read.
void ConfigFile::Close() { closed_ = 1; }

// The result has three cases: a positive number is the line's index plus 1, 0 means the section
// does not occur, and a negative number means the section exists without the key (the complement
// of its last line's index, so index 4 gives -5). Callers must test for i > 0 and then use i - 1.
// Of duplicate keys the first one wins. Deleted lines are not skipped, as they keep their section
// and key.
int ConfigFile::Find(const char* section, const char* key) const {
  if (!section || !key) return 0;
  int last = -1;
  for (int i = 0; i < line_count_; ++i) {
    const ConfigLine& l = lines_[i];
    if (os::AsciiCompareNoCase(l.section, section) != 0) continue;
    if (os::AsciiCompareNoCase(l.key, key) == 0) return i + 1;
    last = i;
  }
  return last < 0 ? 0 : ~last;
}

// The returned pointer refers to the full text inside the table, while dst may receive a shortened
// copy. When the key is missing the result is "" and dst is left untouched, so a caller can preset
// a default there.
const char* ConfigFile::GetString(const char* section, const char* key, char* dst, std::size_t capacity) const {
  const int i = Find(section, key);
  if (i <= 0) return "";
  const ConfigLine& l = lines_[i - 1];
  // Only a string line holds text; any other form reads as empty.
  const char* text = (l.type & 0x0F) == kConfigString && l.type != kConfigDeleted ? l.values.text : "";
  if (dst && capacity > 0) os::CopyText(dst, capacity, std::string_view(text, strnlen(text, kConfigValueBytes - 1)));
  return text;
}

namespace {
// Copies at most capacity elements but returns the table's own storage, which later setters,
// Delete or Load overwrite. The line's form is not checked: floats read through GetIntList come
// back as their raw bits. The number of elements has to be asked from ValueCount.
template <class T>
const T* GetValues(const ConfigLine* l, const T* values, T* dst, std::size_t capacity, std::size_t maximum) {
  if (!l) return nullptr;
  std::size_t n = l->valueCount < 0 ? 0 : static_cast<std::size_t>(l->valueCount);
  if (n > maximum) n = maximum;
  if (n > capacity) n = capacity;
  if (dst && n) std::memcpy(dst, values, n * sizeof(T));
  return values;
}
}  // namespace

const std::int32_t* ConfigFile::GetIntList(const char* section, const char* key, std::int32_t* dst,
                                           std::size_t capacity) const {
  const int i = Find(section, key);
  if (i <= 0) return nullptr;
  const ConfigLine& l = lines_[i - 1];
  return GetValues(&l, l.values.i32, dst, capacity, kConfigMaxNumbers);
}

const std::uint32_t* ConfigFile::GetHexList(const char* section, const char* key, std::uint32_t* dst,
                                            std::size_t capacity) const {
  const int i = Find(section, key);
  if (i <= 0) return nullptr;
  const ConfigLine& l = lines_[i - 1];
  return GetValues(&l, l.values.u32, dst, capacity, kConfigMaxNumbers);
}

const float* ConfigFile::GetFloatList(const char* section, const char* key, float* dst, std::size_t capacity) const {
  const int i = Find(section, key);
  if (i <= 0) return nullptr;
  const ConfigLine& l = lines_[i - 1];
  return GetValues(&l, l.values.f32, dst, capacity, kConfigMaxNumbers);
}

const std::uint8_t* ConfigFile::GetBoolList(const char* section, const char* key, std::uint8_t* dst,
                                            std::size_t capacity) const {
  const int i = Find(section, key);
  if (i <= 0) return nullptr;
  const ConfigLine& l = lines_[i - 1];
  return GetValues(&l, l.values.bytes, dst, capacity, kConfigMaxBytes);
}

const std::uint8_t* ConfigFile::GetBytes(const char* section, const char* key, std::uint8_t* dst,
                                         std::size_t capacity) const {
  // Yes/no lists and "#" bytes both store one byte per element in the same place, so one lookup
  // serves both.
  return GetBoolList(section, key, dst, capacity);
}

std::int32_t ConfigFile::ValueCount(const char* section, const char* key) const {
  const int i = Find(section, key);
  return i <= 0 ? 0 : lines_[i - 1].valueCount;
}

// Gives a setter a line with cleared values, found or newly appended, or null when a name is null
// or the table is full. A new line still has type 0, so the setter must assign the type. Values
// are wiped before the setter copies, so its source must not be a getter's pointer into the same
// line.
ConfigLine* ConfigFile::Target(const char* section, const char* key) {
  if (!section || !key) return nullptr;
  const int i = Find(section, key);
  if (i > 0) {
    ClearValues(lines_[i - 1]);
    return &lines_[i - 1];
  }
  // An unknown section needs its header first, because Save writes values only while it handles a
  // header of their section.
  if (i == 0) {
    if (line_count_ >= kConfigMaxLines) return nullptr;
    ConfigLine& h = lines_[line_count_++];
    std::memset(&h, 0, sizeof h);
    h.type = kConfigSection;
    os::CopyText(h.section, sizeof h.section, section);
    ++section_count_;
  }
  // Appended at the end of the table; Save writes it under its section.
  if (line_count_ >= kConfigMaxLines) return nullptr;
  ConfigLine& l = lines_[line_count_++];
  std::memset(&l, 0, sizeof l);
  os::CopyText(l.section, sizeof l.section, section);
  os::CopyText(l.key, sizeof l.key, key);
  return &l;
}

void ConfigFile::SetString(const char* section, const char* key, const char* value) {
  ConfigLine* l = Target(section, key);
  if (!l) return;
  l->type = kConfigString;
  os::CopyText(l->values.text, sizeof l->values.text, value);
  l->valueCount = 1;
}

namespace {
// A null array or a negative count stores an empty list, yet the line still takes the new type.
// Elements beyond the count are zero, since Target cleared them.
template <class T>
void SetValues(ConfigLine* l, std::uint8_t type, T* field, const T* values, int count, int maximum) {
  if (!l) return;
  if (count < 0 || !values) count = 0;
  if (count > maximum) count = maximum;
  l->type = type;
  if (count) std::memcpy(field, values, static_cast<std::size_t>(count) * sizeof(T));
  l->valueCount = count;
}
}  // namespace

void ConfigFile::SetIntList(const char* section, const char* key, const std::int32_t* values, int count) {
  ConfigLine* l = Target(section, key);
  if (l) SetValues(l, kConfigIntList, l->values.i32, values, count, kConfigMaxNumbers);
}
void ConfigFile::SetHexList(const char* section, const char* key, const std::uint32_t* values, int count) {
  ConfigLine* l = Target(section, key);
  if (l) SetValues(l, kConfigHexList, l->values.u32, values, count, kConfigMaxNumbers);
}
void ConfigFile::SetFloatList(const char* section, const char* key, const float* values, int count) {
  ConfigLine* l = Target(section, key);
  if (l) SetValues(l, kConfigFloatList, l->values.f32, values, count, kConfigMaxNumbers);
}
void ConfigFile::SetBoolList(const char* section, const char* key, const std::uint8_t* values, int count) {
  ConfigLine* l = Target(section, key);
  if (l) SetValues(l, kConfigBoolList, l->values.bytes, values, count, kConfigMaxBytes);
}
void ConfigFile::SetBytes(const char* section, const char* key, const std::uint8_t* values, int count) {
  ConfigLine* l = Target(section, key);
  if (l) SetValues(l, kConfigBytes, l->values.bytes, values, count, kConfigMaxBytes);
}

// The asterisk as section reaches into every section, and as key it takes the header and the other
// lines of the section along. Slots are marked, not removed, so the indexes of other lines stay
// the same, and a later setter for the same key finds the slot and gives it a type again.
void ConfigFile::Delete(const char* section, const char* key) {
  if (!section || !key) return;
  const bool whole_section = std::strcmp(key, "*") == 0;
  for (int i = 0; i < line_count_; ++i) {
    ConfigLine& l = lines_[i];
    if (!Matches(l.section, section)) continue;
    if (!whole_section && os::AsciiCompareNoCase(l.key, key) != 0) continue;
    l.type = kConfigDeleted;
    ClearValues(l);
  }
}

void ConfigFile::SetSectionComment(const char* section, const char* comment) {
  if (!section) return;
  for (int i = 0; i < line_count_; ++i) {
    ConfigLine& l = lines_[i];
    // Masking lets a header that already has a comment match as well; deletion is tested on the
    // whole type. Only the first matching header is changed.
    if ((l.type & 0x0F) != kConfigSection || l.type == kConfigDeleted) continue;
    if (os::AsciiCompareNoCase(l.section, section) != 0) continue;
    os::CopyText(l.comment, sizeof l.comment, comment);
    // The type is rebuilt from scratch, so an empty or null comment also takes the flag away and
    // Save writes the bare header.
    l.type = l.comment[0] ? (kConfigSection | kConfigHeaderComment) : kConfigSection;
    return;
  }
}

// Visits lines in table order, not grouped by section, so keys added by setters come last. A
// callback that returns 0 ends the walk. The values pointer leads into the table itself, not to a
// copy.
void ConfigFile::Enumerate(EnumerateFn callback, const char* section, const char* key) const {
  if (!callback || !section || !key) return;
  for (int i = 0; i < line_count_; ++i) {
    const ConfigLine& l = lines_[i];
    const int kind = l.type & 0x0F;
    if (l.type == kConfigDeleted || kind < 2) continue;
    if (!Matches(l.section, section) || !Matches(l.key, key)) continue;
    if (callback(l.section, l.key, l.type, &l.values, l.valueCount) == 0) return;
  }
}

namespace {
void WriteValueLine(std::FILE* f, const ConfigLine& l) {
  const int kind = l.type & 0x0F;
  const int n = l.valueCount < 0 ? 0 : l.valueCount;
  // The callback gets the separator to print after its element, a comma or, for the last one, the
  // line feed. An empty list never calls it, so the line feed is written separately.
  auto list = [&](int maximum, auto each) {
    std::fprintf(f, "%s = ", l.key);
    const int count = n > maximum ? maximum : n;
    for (int i = 0; i < count; ++i) each(i, i + 1 == count ? "\n" : ",");
    if (count == 0) std::fputs("\n", f);
  };
  switch (kind) {
    case kConfigString: {
      char text[kConfigValueBytes];
      os::CopyText(text, sizeof text, std::string_view(l.values.text, strnlen(l.values.text, sizeof text - 1)));
      std::fprintf(f, "%s = \"%s\"\n", l.key, text);
      break;
    }
    case kConfigIntList:
      list(kConfigMaxNumbers, [&](int i, const char* end) { std::fprintf(f, "%d%s", l.values.i32[i], end); });
      break;
    case kConfigHexList:
      list(kConfigMaxNumbers, [&](int i, const char* end) { std::fprintf(f, "0x%x%s", l.values.u32[i], end); });
      break;
    // Three decimals are kept, so a save and reload can change a value: 0.12345 comes back as
    // 0.123.
    case kConfigFloatList:
      list(kConfigMaxNumbers,
           [&](int i, const char* end) { std::fprintf(f, "%.3f%s", static_cast<double>(l.values.f32[i]), end); });
      break;
    case kConfigBoolList:
      list(kConfigMaxBytes,
           [&](int i, const char* end) { std::fprintf(f, "%s%s", l.values.bytes[i] ? "Yes" : "No", end); });
      break;
    case kConfigBytes: {
      std::fprintf(f, "%s = #", l.key);
      const int count = n > kConfigMaxBytes ? kConfigMaxBytes : n;
      for (int i = 0; i < count; ++i) {
        const unsigned b = l.values.bytes[i];
        // Small bytes need the leading zero because the parser reads digits in pairs: 10 is
        // written as 0A and 26 as 1a. The mixed case does no harm, as HexValue accepts both.
        if (b < 16)
          std::fprintf(f, "0%X", b);
        else
          std::fprintf(f, "%x", b);
      }
      std::fputs("\n", f);
      break;
    }
    default: break;
  }
}
}  // namespace

// Writes to a file opened through os::OpenStream, not back into the archive Load reads from; "*"
// stands for the remembered name. Returns 0 on success and -1 when the name is null, the file does
// not open or the final flush fails.
int ConfigFile::Save(const char* name) const {
  if (!name) return -1;
  const char* target = std::strcmp(name, "*") == 0 ? file_name_ : name;
  std::FILE* f = os::OpenStream(target, "w");
  if (!f) return -1;
  for (int i = 0; i < line_count_; ++i) {
    const ConfigLine& l = lines_[i];
    const int kind = l.type == kConfigDeleted ? 0 : (l.type & 0x0F);
    if (kind == kConfigEmpty) {
      std::fputs("\n", f);
    } else if (kind == kConfigComment) {
      std::fprintf(f, "; %s\n", l.comment);
    } else if (kind == kConfigSection) {
      // Puts a blank line before a header unless the previous slot is already an empty line, which
      // was just written, or a deleted one. The first line of the file gets none.
      if (i > 0 && lines_[i - 1].type != kConfigEmpty && lines_[i - 1].type != kConfigDeleted) std::fputs("\n", f);
      if (l.type & kConfigHeaderComment)
        std::fprintf(f, "[%s]\t\t;%s\n", l.section, l.comment);
      else
        std::fprintf(f, "[%s]\n", l.section);
      // The whole table is searched for each header, so a key that Target appended far from its
      // section still lands under it, after the section's older keys.
      for (int j = 0; j < line_count_; ++j) {
        const ConfigLine& v = lines_[j];
        const int vk = v.type & 0x0F;
        if (v.type == kConfigDeleted || vk < kConfigString) continue;
        if (os::AsciiCompareNoCase(v.section, l.section) != 0) continue;
        WriteValueLine(f, v);
      }
    }
    // Key lines are written under their section's header.
  }
  const bool ok = std::fflush(f) == 0;
  std::fclose(f);
  return ok ? 0 : -1;
}

void ConfigFile::LeftPart(char* dst, std::size_t cap, const char* src, std::size_t count) {
  if (!dst || !src) return;
  const std::size_t n = std::strlen(src);
  os::CopyText(dst, cap, std::string_view(src, count < n ? count : n));
}

// Takes the last count characters: "settings.ini" with 3 gives "ini". If dst is too small, the end
// of that part is cut, not its start.
void ConfigFile::RightPart(char* dst, std::size_t cap, const char* src, std::size_t count) {
  if (!dst || !src) return;
  const std::size_t n = std::strlen(src);
  const std::size_t take = count < n ? count : n;
  os::CopyText(dst, cap, std::string_view(src + n - take, take));
}

void ConfigFile::TrimLeft(char* s) {
  if (!s) return;
  std::size_t skip = 0;
  while (IsBlank(s[skip])) ++skip;
  // The ranges overlap, hence memmove; the extra byte carries the terminator along.
  if (skip) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
}

void ConfigFile::TrimRight(char* s) {
  if (!s) return;
  std::size_t n = std::strlen(s);
  while (n > 0 && IsBlank(s[n - 1])) s[--n] = 0;
}

void ConfigFile::Trim(char* s) {
  // Trimming the right side first turns a text of blanks alone into the empty text, and leaves
  // TrimLeft less to move.
  TrimRight(s);
  TrimLeft(s);
}

// Positions count from 1, and 0 or one past the end changes nothing. "abcdef" with position 2 and
// count 3 becomes "aef": three bytes move down, "ef" and the terminator. A count that is too large
// removes the rest of the text.
void ConfigFile::DeleteText(char* s, std::size_t position, std::size_t count) {
  if (!s || position == 0) return;
  const std::size_t n = std::strlen(s);
  if (position > n) return;
  const std::size_t at = position - 1;
  const std::size_t take = count < n - at ? count : n - at;
  std::memmove(s + at, s + at + take, n - at - take + 1);
}

// Positions count from 1, and length + 1 appends. cap is the full size of s including the
// terminator, and text must not lie inside s.
void ConfigFile::InsertText(char* s, std::size_t cap, std::size_t position, const char* text) {
  if (!s || !text || cap == 0 || position == 0) return;
  const std::size_t n = std::strlen(s);
  if (position > n + 1) return;
  const std::size_t at = position - 1;
  std::size_t add = std::strlen(text);
  // When space runs out, the inserted text is cut and the old tail is kept: with cap 8, putting
  // "XYZWV" at position 3 of "abcd" leaves room for 3 characters and gives "abXYZcd".
  if (n + add + 1 > cap) add = cap - 1 > n ? cap - 1 - n : 0;
  // The tail and its terminator must move up before the new text is copied over their old place.
  std::memmove(s + at + add, s + at, n - at + 1);
  std::memcpy(s + at, text, add);
}
