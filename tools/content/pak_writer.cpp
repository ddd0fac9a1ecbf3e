// The archive builder, the inverse of the game's archive reader.
#include "tools/content/pak_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "os/text.h"
#include "platform/pak.h"
#include "platform/pak_scramble.h"
#include "tools/content/picture_writers.h"

namespace content {
namespace {

// Gathers named members in memory and lays them out as one archive: a header, a directory with one
// fixed-size entry per member, then the members' data back to back. Add does the checking and
// stores names and bytes in their final form, so Build only works out offsets and copies, and
// Write saves what Build returns. A refused Add changes nothing but error_, which means something
// only after a false result.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool PakWriter::IsTextByDefault(std::string_view name) {
  std::string upper;
  for (char c : name) upper += os::AsciiUpper(c);
  return EndsWith(upper, ".CFG") || EndsWith(upper, ".TXT");
}

bool PakWriter::Add(std::string_view name, std::span<const std::uint8_t> data, std::optional<bool> text) {
  std::string stored;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      error_ = "member name \"" + std::string(name) + "\" is not printable ASCII";
      return false;
    }
    stored += os::AsciiUpper(c);
  }
  if (stored.empty()) {
    error_ = "empty member name";
    return false;
  }
  // One byte of the name field stays free, so the zero fill in Build leaves a terminator after the
  // name.
  if (stored.size() > kPakNameSize - 1) {
    error_ = "member name \"" + stored + "\" is longer than 23 characters";
    return false;
  }
  // The comparison uses the upper-cased name, so "a.cfg" and "A.CFG" collide.
  for (const Member& m : members_) {
    if (m.name == stored) {
      error_ = "duplicate member name \"" + stored + "\"";
      return false;
    }
  }
  if (data.size() > 0x7FFFFFFF) {
    error_ = "member \"" + stored + "\" is too large";
    return false;
  }
  const bool is_text = text.value_or(IsTextByDefault(stored));
  if (is_text && data.empty()) {
    error_ = "text member \"" + stored + "\" is empty: the game cannot open an empty text member";
    return false;
  }
  // The + 1 counts the new member's own directory entry. With the default limit, passing this test
  // also means that the values Build narrows to 32 bits fit.
  const std::uint64_t after = kPakHeaderSize + kPakDirEntrySize * (members_.size() + 1) + total_ + data.size();
  if (after > limit_) {
    error_ = "member \"" + stored + "\" would take the archive past " + std::to_string(limit_) +
             " bytes, more than its 32-bit offsets can address";
    return false;
  }
  Member m{stored, std::vector<std::uint8_t>(data.begin(), data.end())};
  if (is_text) pak_scramble::Scramble(m.data.data(), m.data.size());
  total_ += data.size();
  members_.push_back(std::move(m));
  return true;
}

bool PakWriter::Add(std::string_view name, std::string_view data, std::optional<bool> text) {
  return Add(name, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), text);
}

std::vector<std::uint8_t> PakWriter::Build() const {
  const std::size_t dir_end = kPakHeaderSize + kPakDirEntrySize * members_.size();
  std::size_t total = dir_end;
  for (const Member& m : members_) total += m.data.size();
  std::vector<std::uint8_t> out(total, 0);
  out[0] = 'P';
  out[1] = 'A';
  out[2] = 'K';
  SetU32(out, 4, static_cast<std::uint32_t>(members_.size()));
  // Data starts right behind the directory: members of 10 and 5 bytes get the offsets dir_end and
  // dir_end + 10.
  std::size_t at = dir_end;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const Member& m = members_[i];
    const std::size_t entry = kPakHeaderSize + kPakDirEntrySize * i;
    SetU32(out, entry, static_cast<std::uint32_t>(at));
    SetU32(out, entry + 4, static_cast<std::uint32_t>(m.data.size()));
    std::copy(m.name.begin(), m.name.end(), out.begin() + static_cast<std::ptrdiff_t>(entry + 8));
    std::copy(m.data.begin(), m.data.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    at += m.data.size();
  }
  return out;
}

bool PakWriter::Write(const std::string& path) {
  const std::vector<std::uint8_t> bytes = Build();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error_ = "cannot create " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; buffered bytes may
  // also fail to reach the disk only at this point.
  if (std::fclose(f) != 0 || !ok) {
    error_ = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace content
