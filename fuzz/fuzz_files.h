// The one private folder the fuzz targets write their files into: in memory where the machine has
// /dev/shm (a disk file rewritten per input costs more than the reader under test), removed at exit.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/pak_writer.h"
#include "tools/content/temp_folder.h"

namespace fuzz_files {

inline const std::string& Folder() {
  static const content::TempFolder folder(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr);
  return folder.path;
}

// A file of the folder; empty when the folder could not be made.
inline std::string Path(const char* name) { return Folder().empty() ? std::string() : Folder() + "/" + name; }

// Writes the bytes with plain calls: a stdio stream allocates a fresh buffer each time.
inline bool WriteBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return ::close(fd) == 0 && done == size;
}

inline bool WritePak(const content::PakWriter& pak, const std::string& path) {
  const std::vector<std::uint8_t> bytes = pak.Build();
  return WriteBytes(path, bytes.data(), bytes.size());
}

}  // namespace fuzz_files
