/*
 * Keeps one descriptor open in append mode and records the device and inode it was opened on, so
 * callers can tell when the path has been rotated or replaced and reopen it. AppendRecord writes a
 * record fully or takes the written part back, and Sync flushes the file's data. Calls return an
 * errno value instead of throwing.
 */
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kw::platform {

int AppendFile::Open(std::string_view path) {
  // Closes first, so a failure below leaves the object closed rather than holding the old file.
  Close();
  const std::string name(path);
  // A zero byte would silently cut the C path short, so such a path is refused.
  if (name.find('\0') != std::string::npos) return EINVAL;
  int descriptor;
  do {
    descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  struct stat info;
  // Without the device and inode, IsStillAt could not work, so the file is not kept.
  if (::fstat(descriptor, &info) != 0) {
    const int error = errno;
    ::close(descriptor);
    return error;
  }
  descriptor_ = descriptor;
  device_ = static_cast<uint64_t>(info.st_dev);
  inode_ = static_cast<uint64_t>(info.st_ino);
  return 0;
}

void AppendFile::Close() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);  // Linux releases the descriptor even when close reports an error
  descriptor_ = -1;
}

// Compares the path's current device and inode with those recorded at Open; an unreadable path
// gives an unknown identity, which never matches.
bool AppendFile::IsStillAt(std::string_view path) const {
  return descriptor_ >= 0 && Is(IdentityAt(path));
}

AppendFile::Identity AppendFile::IdentityAt(std::string_view path) {
  const std::string name(path);
  struct stat named;
  if (::stat(name.c_str(), &named) != 0) return Identity();
  return Identity{true, static_cast<uint64_t>(named.st_dev), static_cast<uint64_t>(named.st_ino)};
}

bool AppendFile::Is(const Identity& identity) const {
  return descriptor_ >= 0 && identity.known && identity.device == device_ && identity.inode == inode_;
}

int AppendFile::Size(uint64_t* size) const {
  struct stat info;
  if (::fstat(descriptor_, &info) != 0) return errno;
  *size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int AppendFile::AppendRecord(const void* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    // A write may be short; the loop continues from the first byte not written.
    const ssize_t wrote = ::write(descriptor_, static_cast<const char*>(bytes) + done, count - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write that returns 0 without an errno is reported as EIO.
      const int error = wrote < 0 ? errno : EIO;
      // With O_APPEND the part written lies at the very end of the file.
      struct stat info;
      // Because of O_APPEND, the partial record occupies the last done bytes. For example, a
      // 1000-byte file with 300 bytes written becomes 1300 and is truncated back to 1000. The
      // truncation is skipped if the file is somehow shorter than done.
      if (done > 0 && ::fstat(descriptor_, &info) == 0 &&
          static_cast<uint64_t>(info.st_size) >= done) {
        while (::ftruncate(descriptor_, info.st_size - static_cast<off_t>(done)) != 0 &&
               errno == EINTR) {
        }
      }
      return error;
    }
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

int AppendFile::Sync() const {
  // Closed: nothing to flush, so the call succeeds.
  if (descriptor_ < 0) return 0;
  return ::fdatasync(descriptor_) == 0 ? 0 : errno;
}

}  // namespace kw::platform
