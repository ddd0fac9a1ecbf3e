// ConfigFile: an INI-like configuration object of up to 256 lines read from a
// text member of the language archive: comments, [section] headers and
// key = value lines whose values are parsed into six typed forms.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kConfigMaxLines = 256;
constexpr std::size_t kConfigLineSize = 520;     // a line read: 519 characters
constexpr std::size_t kConfigCommentSize = 128;  // 127 characters
constexpr std::size_t kConfigSectionSize = 64;   // 63 characters
constexpr std::size_t kConfigKeySize = 67;       // 66 characters
constexpr std::size_t kConfigValueBytes = 128;
constexpr std::size_t kConfigStringMax = 126;  // characters of a quoted value
constexpr int kConfigMaxNumbers = 32;
constexpr int kConfigMaxBytes = 128;
constexpr std::size_t kConfigNameSize = 196;

// Line types (the low four bits), and the two marks.
enum ConfigLineType : std::uint8_t {
  kConfigEmpty = 0,
  kConfigComment = 1,
  kConfigSection = 2,
  kConfigString = 3,
  kConfigIntList = 4,
  kConfigHexList = 5,
  kConfigFloatList = 6,
  kConfigBoolList = 8,
  kConfigBytes = 9,
  kConfigHeaderComment = 0x80,  // on a header that carries a comment
  kConfigDeleted = 0x40,        // the whole byte
};

struct ConfigLine {
  std::uint8_t type;
  char comment[kConfigCommentSize];
  char section[kConfigSectionSize];
  char key[kConfigKeySize];
  std::int32_t valueCount;
  union {
    char text[kConfigValueBytes];
    std::uint32_t u32[kConfigMaxNumbers];
    std::int32_t i32[kConfigMaxNumbers];
    float f32[kConfigMaxNumbers];
    std::uint8_t bytes[kConfigMaxBytes];
  } values;
};

class ConfigFile {
 public:
  // Called for each enumerated line; answer 0 to stop.
  using EnumerateFn = int (*)(const char* section, const char* key, std::uint8_t type, const void* values,
                              std::int32_t count);

  ConfigFile();
  // Stores the name and loads it when the language archive has such a member.
  explicit ConfigFile(const char* name);
  virtual ~ConfigFile();

  // Reads the text member of LanguagePak; 0, or -1 when it could not be opened.
  [[nodiscard]] int Load(const char* member);
  void Close();

  // index + 1 of the line; ~(index of the section's last line) when the section
  // has lines but not the key; 0 when no line has the section. No case.
  int Find(const char* section, const char* key) const;

  // The getters copy into dst at most `capacity` units (a string: capacity - 1
  // characters and the terminator); dst may be null. A missing key leaves dst
  // alone and answers "" for a string, null for a list.
  const char* GetString(const char* section, const char* key, char* dst, std::size_t capacity) const;
  const std::int32_t* GetIntList(const char* section, const char* key, std::int32_t* dst, std::size_t capacity) const;
  const std::uint32_t* GetHexList(const char* section, const char* key, std::uint32_t* dst, std::size_t capacity) const;
  const float* GetFloatList(const char* section, const char* key, float* dst, std::size_t capacity) const;
  const std::uint8_t* GetBoolList(const char* section, const char* key, std::uint8_t* dst, std::size_t capacity) const;
  const std::uint8_t* GetBytes(const char* section, const char* key, std::uint8_t* dst, std::size_t capacity) const;

  // The same without a copy, and into arrays of known size.
  const char* GetString(const char* section, const char* key) const { return GetString(section, key, nullptr, 0); }
  template <std::size_t N>
  const char* GetString(const char* section, const char* key, char (&dst)[N]) const {
    return GetString(section, key, dst, N);
  }
  template <std::size_t N>
  const std::int32_t* GetIntList(const char* section, const char* key, std::int32_t (&dst)[N]) const {
    return GetIntList(section, key, dst, N);
  }
  template <std::size_t N>
  const std::uint32_t* GetHexList(const char* section, const char* key, std::uint32_t (&dst)[N]) const {
    return GetHexList(section, key, dst, N);
  }
  template <std::size_t N>
  const float* GetFloatList(const char* section, const char* key, float (&dst)[N]) const {
    return GetFloatList(section, key, dst, N);
  }
  template <std::size_t N>
  const std::uint8_t* GetBoolList(const char* section, const char* key, std::uint8_t (&dst)[N]) const {
    return GetBoolList(section, key, dst, N);
  }
  template <std::size_t N>
  const std::uint8_t* GetBytes(const char* section, const char* key, std::uint8_t (&dst)[N]) const {
    return GetBytes(section, key, dst, N);
  }
  // Values of the line, 0 when the key is missing.
  std::int32_t ValueCount(const char* section, const char* key) const;

  void SetString(const char* section, const char* key, const char* value);
  void SetIntList(const char* section, const char* key, const std::int32_t* values, int count);
  void SetHexList(const char* section, const char* key, const std::uint32_t* values, int count);
  void SetFloatList(const char* section, const char* key, const float* values, int count);
  void SetBoolList(const char* section, const char* key, const std::uint8_t* values, int count);
  void SetBytes(const char* section, const char* key, const std::uint8_t* values, int count);
  // Key "*": the whole section with its header; section "*": every section.
  void Delete(const char* section, const char* key);
  void SetSectionComment(const char* section, const char* comment);
  void Enumerate(EnumerateFn callback, const char* section, const char* key) const;
  // "*" saves under the name given to Load. 0, or -1 when the file cannot be created.
  [[nodiscard]] int Save(const char* name) const;

  int line_count() const { return line_count_; }
  int section_count() const { return section_count_; }
  bool closed() const { return closed_ != 0; }
  const ConfigLine& line(int i) const { return lines_[i]; }
  const char* file_name() const { return file_name_; }

  // Text helpers. Each writes at most cap - 1 characters and a terminator.
  static void LeftPart(char* dst, std::size_t cap, const char* src, std::size_t count);
  static void RightPart(char* dst, std::size_t cap, const char* src, std::size_t count);
  static void TrimLeft(char* s);
  static void TrimRight(char* s);
  static void Trim(char* s);
  // Removes `count` characters at the 1-based position.
  static void DeleteText(char* s, std::size_t position, std::size_t count);
  // Inserts text at the 1-based position of s (capacity cap); what would not fit is cut.
  static void InsertText(char* s, std::size_t cap, std::size_t position, const char* text);

 private:
  ConfigLine* Target(const char* section, const char* key);
  void ParseLine(ConfigLine& line, char* text, char* current_section);

  std::int32_t member_ = -1;
  std::int32_t line_count_ = 0;
  std::int32_t section_count_ = 0;
  std::uint32_t closed_ = 0;
  ConfigLine lines_[kConfigMaxLines];
  char file_name_[kConfigNameSize];
};
