// The single-instance guard over the os lock.
#include "os/instance.h"
#include "platform/tasks.h"

std::atomic<int> InstanceMutex{0};
std::atomic<bool> InstanceMutexExisted{false};

bool CreateInstanceMutex() {
  if (InstanceMutex.load()) return false;
  switch (os::AcquireInstanceLock(kInstanceMutexName)) {
    case os::InstanceLock::Acquired:
      InstanceMutex.store(1);
      InstanceMutexExisted.store(false);
      return false;
    case os::InstanceLock::Taken: InstanceMutexExisted.store(true); return true;
    case os::InstanceLock::Unavailable:
      // As when the system cannot make the mutex: the game runs unguarded.
      InstanceMutexExisted.store(false);
      return false;
  }
  return false;
}

void ReleaseInstanceMutex() {
  if (!InstanceMutex.exchange(0)) return;
  os::ReleaseInstanceLock();
}
