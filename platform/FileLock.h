#pragma once

// An advisory, exclusive lock on a file (flock), held while the object lives
// and released by the system when the process ends however it ends. The
// holder writes its process id into the file, so another process can name
// it. Two FileLock objects conflict even inside one process.

#include <string>

namespace kw::platform {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Opens path (created with mode 0600 when missing) and takes the lock
  // without waiting, then writes this process's id into the file. Returns 0,
  // EWOULDBLOCK when another holder has it, or another errno.
  int TryLock(const std::string& path);
  // Releases the lock (the file stays).
  void Unlock();
  bool IsLocked() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// Whether some process holds the lock on path; false when the file is
// missing. The file is neither created nor changed.
bool IsFileLocked(const std::string& path);
// The process id written in the lock file at path; 0 when none can be read.
long ReadLockHolder(const std::string& path);

}  // namespace kw::platform
