// The one private folder the fuzz targets write their files into: in memory where the machine has
// /dev/shm (a disk file rewritten per input costs more than the reader under test), removed at exit,
// and by a later run when this one died.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/content/pak_writer.h"

namespace fuzz_files {

// Folders are named trx_fuzz_<pid>_XXXXXX, so one whose run died (a crash, a kill)
// can be told from one in use and removed by the next run.
inline void RemoveFoldersOfDeadRuns(const std::string& base) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("trx_fuzz_", 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + 9, nullptr, 10);
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

struct PrivateFolder {
  std::string path;
  PrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    RemoveFoldersOfDeadRuns(base);
    std::string pattern = base + "/trx_fuzz_" + std::to_string(::getpid()) + "_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

inline const std::string& Folder() {
  static const PrivateFolder folder;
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
