// The single-instance guard: an exclusive lock on a file in the user's runtime
// directory, held until released or until the process ends (the system frees it
// then, so a crashed copy never blocks the next one).
#pragma once

namespace os {

enum class InstanceLock {
  Acquired,     // this process now holds the guard
  Taken,        // another process holds it
  Unavailable,  // no lock file could be made; nothing guards this run
};

// Takes the guard of the given name ("/" in it becomes "_"). One guard per process:
// a second call while one is held answers Acquired without a second lock.
InstanceLock AcquireInstanceLock(const char* name);
void ReleaseInstanceLock();

}  // namespace os

namespace os::detail {
// In a child forked without exec: drops its copy of the guard's descriptor, so
// that the child never keeps the guard after this process ends (the parent's
// hold is untouched).
void CloseInstanceLockInChild();
}  // namespace os::detail
