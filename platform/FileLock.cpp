/*
 * Holds an exclusive, non-blocking flock on a file opened without following symlinks, and keeps
 * the descriptor open for as long as the lock is held. The holder's pid goes at offset 0, where
 * ReadLockHolder parses it. IsFileLocked probes with a shared, non-blocking lock on a separate
 * open, which is released when that descriptor is closed.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace kw::platform {
namespace {

int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int LockRetrying(int descriptor, int operation) {
  int result;
  do {
    result = ::flock(descriptor, operation);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

FileLock::~FileLock() { Unlock(); }

int FileLock::TryLock(const std::string& path) {
  // Releases any lock this object already holds, so calling TryLock again never leaves a second
  // descriptor open.
  Unlock();
  const int descriptor = OpenRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (descriptor < 0) return errno;
  if (LockRetrying(descriptor, LOCK_EX | LOCK_NB) < 0) {
    // Contention is reported as EWOULDBLOCK, as the header promises.
    const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
    ::close(descriptor);
    return error;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first makes sure no text of an earlier holder remains after the new id.
  if (::ftruncate(descriptor, 0) < 0 ||
      ::pwrite(descriptor, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    const int error = errno;
    ::close(descriptor);
    return error;
  }
  descriptor_ = descriptor;
  return 0;
}

void FileLock::Unlock() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);  // closing the last descriptor releases the lock
  descriptor_ = -1;
}

bool IsFileLocked(const std::string& path) {
  const int descriptor = OpenRetrying(path, O_RDONLY | O_NOFOLLOW, 0);
  if (descriptor < 0) return false;
  // Only EWOULDBLOCK counts as held by another; any other failure of the probe gives false.
  const bool locked = LockRetrying(descriptor, LOCK_SH | LOCK_NB) < 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return locked;
}

long ReadLockHolder(const std::string& path) {
  const int descriptor = OpenRetrying(path, O_RDONLY | O_NOFOLLOW, 0);
  if (descriptor < 0) return 0;
  char text[32] = {};
  // Reads at most 31 bytes, so the zero-initialised buffer stays terminated.
  const ssize_t count = ::pread(descriptor, text, sizeof text - 1, 0);
  ::close(descriptor);
  if (count <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  // end != text needs at least one digit; ids of zero or below give 0.
  return end != text && pid > 0 ? pid : 0;
}

}  // namespace kw::platform
