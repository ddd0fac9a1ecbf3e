// The single-instance guard on flock(), in a directory only this user can write.
#include "os/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {
namespace {

constexpr const char* kInstanceFallbackRoot = "/tmp";

std::mutex g_mutex;
int g_fd = -1;

// A directory of ours that no other user can write: a lock file elsewhere could
// be a planted link, or another user could hold it to keep the game from starting.
bool SafeDirectory(const char* dir) {
  struct stat st;
  if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

bool LockDirectory(char* out, std::size_t cap) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && SafeDirectory(runtime)) {
    const int n = std::snprintf(out, cap, "%s", runtime);
    return n > 0 && static_cast<std::size_t>(n) < cap;
  }
  // One place per user whatever TMPDIR says: a copy started with another
  // TMPDIR must still see the first copy's lock.
  const int n = std::snprintf(out, cap, "%s/trandolux-%u", kInstanceFallbackRoot, static_cast<unsigned>(::getuid()));
  if (n <= 0 || static_cast<std::size_t>(n) >= cap) return false;
  if (::mkdir(out, 0700) != 0 && errno != EEXIST) return false;
  return SafeDirectory(out);
}

}  // namespace

InstanceLock AcquireInstanceLock(const char* name) {
  std::lock_guard lock(g_mutex);
  if (g_fd >= 0) return InstanceLock::Acquired;
  if (!name || !*name) return InstanceLock::Unavailable;
  char dir[512];
  if (!LockDirectory(dir, sizeof dir)) return InstanceLock::Unavailable;
  char path[768];
  std::size_t len = static_cast<std::size_t>(std::snprintf(path, sizeof path, "%s/", dir));
  for (const char* c = name; *c && len + 6 < sizeof path; ++c) path[len++] = *c == '/' ? '_' : *c;
  std::memcpy(path + len, ".lock", 6);
  const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? InstanceLock::Taken : InstanceLock::Unavailable;
  }
  g_fd = fd;
  return InstanceLock::Acquired;
}

void ReleaseInstanceLock() {
  std::lock_guard lock(g_mutex);
  if (g_fd < 0) return;
  ::flock(g_fd, LOCK_UN);
  ::close(g_fd);
  g_fd = -1;
}

namespace detail {
// No lock taken: the mutex may have been held by another thread at the fork.
void CloseInstanceLockInChild() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}
}  // namespace detail

}  // namespace os
