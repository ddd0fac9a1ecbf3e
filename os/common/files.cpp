// Loose-file lookup: exact first, then case-insensitive per path component.
#include "os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "os/text.h"

namespace os {
namespace {

// Finds files whose names may differ in letter case from those on disk, and opens them only if
// they are regular files. Resolve tries the name as given, then walks it component by component
// with FindNoCase; ResolveFileName, IsReadableFile, OpenStream and OpenReadDescriptor all start
// from its result. The two openers then go through OpenRegularFile, which checks the type on the
// open descriptor. Nothing is cached, so each lookup reads the disk again.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of `dir` whose name equals `part` without regard to case.
bool FindNoCase(const std::string& dir, const std::string& part, std::string& found) {
  // An empty dir is the first component of a relative name, so the current directory is searched.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = ::readdir(d)) {
    if (AsciiCompareNoCase(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      ok = true;
      // An exact match cannot exist here (we looked first); the first fold wins.
      break;
    }
  }
  ::closedir(d);
  return ok;
}

// With data/maps/A.TXT on disk, "DATA/Maps/a.txt" grows as "data/", "data/maps/",
// "data/maps/A.TXT". Runs of slashes collapse to one, and out is written only on success.
bool Resolve(const char* name, std::string& out) {
  if (!name || !*name) return false;
  if (Exists(name)) {
    out = name;
    return true;
  }
  std::string path;
  const char* p = name;
  if (*p == '/') {
    path = "/";
    while (*p == '/') ++p;
  }
  while (*p) {
    const char* slash = std::strchr(p, '/');
    std::string part = slash ? std::string(p, slash) : std::string(p);
    p = slash ? slash : p + part.size();
    while (*p == '/') ++p;
    // Dot components are kept as written and not looked up, so "data/../x" still climbs through
    // data.
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) path += part + "/";
      continue;
    }
    std::string candidate = path + part;
    if (!Exists(candidate)) {
      std::string found;
      if (!FindNoCase(path, part, found)) return false;
      candidate = path + found;
    }
    path = candidate;
    if (*p) path += "/";
  }
  out = path;
  return true;
}

bool CreatesFile(const char* mode) { return mode && (mode[0] == 'w' || mode[0] == 'a'); }

}  // namespace

bool ResolveFileName(const char* name, char* out, std::size_t cap) {
  std::string found;
  if (!Resolve(name, found) || found.size() + 1 > cap) return false;
  std::memcpy(out, found.c_str(), found.size() + 1);
  return true;
}

int OpenRegularFile(const char* path, int flags, unsigned perm) {
  if (!path) return -1;
  // Without O_NONBLOCK the open itself waits on a FIFO or a device.
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, perm);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  // The flag served the open only; callers get a descriptor whose reads block as usual.
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::FILE* OpenStream(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  // Binary everywhere: "w" and "rb" behave alike on this platform.
  char m[8] = {};
  std::size_t n = 0;
  // Stores at most six characters, so m stays terminated; "rt" becomes "r".
  for (const char* c = mode; *c && n + 2 < sizeof m; ++c)
    if (*c != 't') m[n++] = *c;
  const bool update = std::strchr(m, '+') != nullptr;
  int flags;
  switch (m[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
  }
  std::string found;
  // Writing to a name that exists in another case reuses that file; only a name that does not
  // resolve is created as spelled.
  const char* path = Resolve(name, found) ? found.c_str() : CreatesFile(m) ? name : nullptr;
  if (!path) return nullptr;
  // Truncated only once it is known to be a regular file.
  const int fd = OpenRegularFile(path, flags, 0666);
  if (fd < 0) return nullptr;
  if (m[0] == 'w' && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, m);
  // A failed fdopen leaves the descriptor with us; after success fclose closes it.
  if (!f) ::close(fd);
  return f;
}

int OpenReadDescriptor(const char* name) {
  std::string found;
  if (!Resolve(name, found)) return -1;
  const int fd = OpenRegularFile(found.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

bool IsReadableFile(const char* name) {
  std::string found;
  if (!Resolve(name, found)) return false;
  struct stat st;
  return ::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(found.c_str(), R_OK) == 0;
}

std::int64_t DescriptorLength(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace os
