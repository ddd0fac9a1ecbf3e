// Builds PAK archives: names upper-cased and checked, text members scrambled.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The largest archive the format can describe: offsets and sizes are 32 bits.
constexpr std::uint64_t kPakMaxArchiveSize = 0xFFFFFFFFu;

class PakWriter {
 public:
  // limit: the largest archive accepted (tests lower it to reach the edge).
  explicit PakWriter(std::uint64_t limit = kPakMaxArchiveSize) : limit_(limit) {}

  // Members ending in ".CFG" or ".TXT" are text members unless told otherwise.
  static bool IsTextByDefault(std::string_view name);

  // Adds a member. Refuses (false, with error()) an empty, duplicate, non-ASCII
  // or over-long (more than 23 characters) name, an empty text member (the game
  // cannot open one) and a member that would take the archive past the limit.
  bool Add(std::string_view name, std::span<const std::uint8_t> data, std::optional<bool> text = std::nullopt);
  bool Add(std::string_view name, std::string_view data, std::optional<bool> text = std::nullopt);

  // The archive's bytes, members in the order they were added.
  std::vector<std::uint8_t> Build() const;
  // Writes the archive; false (with error()) when the file cannot be written.
  bool Write(const std::string& path);

  const std::string& error() const { return error_; }
  std::size_t size() const { return members_.size(); }

 private:
  struct Member {
    std::string name;
    std::vector<std::uint8_t> data;  // as stored
  };
  std::vector<Member> members_;
  std::uint64_t limit_;
  std::uint64_t total_ = 0;  // data bytes so far
  std::string error_;
};

}  // namespace content
