/*
 * Wraps file-system calls and returns 0 or an errno, refusing paths that hold a zero byte.
 * ReplaceFileDurably writes to a uniquely named file beside the target, syncs it, renames it over
 * the target and then syncs the folder. FileHandle owns one descriptor for positional reads and
 * writes, writing at the end of the file in append mode. ListDirectory goes through ReadCache when
 * it is active and reads the directory directly otherwise.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include "platform/Interrupted.h"
#include "platform/ReadCache.h"

namespace kw::platform {
namespace {

// Paths go to the system as zero-terminated text, so a path holding a zero
// byte would name another file: such a path is refused (EINVAL).
bool SystemPath(std::string_view path, std::string* text) {
  // For example a string_view "a\0b" of length 3 is refused rather than opening "a".
  text->assign(path);
  return text->find('\0') == std::string::npos;
}

int OpenFlags(FileOpenMode mode) {
  switch (mode) {
    case FileOpenMode::kRead: return O_RDONLY;
    // kWrite has no O_TRUNC, so it overwrites in place and keeps any bytes past what is written.
    case FileOpenMode::kWrite: return O_WRONLY | O_CREAT;
    case FileOpenMode::kWriteTruncate: return O_WRONLY | O_CREAT | O_TRUNC;
    case FileOpenMode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
  }
  // Reached only for a value outside the enum.
  return O_RDONLY;
}

int CloseDescriptor(int descriptor) {
  // Linux releases the descriptor even when close reports EINTR.
  return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

int SyncDescriptor(int descriptor) {
  return RetryOnInterrupt([&] { return ::fsync(descriptor); }) == 0 ? 0 : errno;
}

int WriteWhole(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = RetryOnInterrupt([&] { return ::write(descriptor, bytes, count); });
    if (written < 0) return errno;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  // For example "a/b" gives "a", "/x" gives "/" and "x" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new file beside path under a name no other writer uses (this
// process's id and a counter; taken names are skipped). Returns the
// descriptor or -errno.
int CreateTemporaryBeside(const std::string& path, std::string* name) {
  // The atomic counter gives concurrent threads different names, such as "data.tmp-4242-0"; O_EXCL
  // never opens a file that already exists, and the loop moves to the next number on EEXIST.
  static std::atomic<unsigned> counter{0};
  for (;;) {
    *name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int descriptor = RetryOnInterrupt(
        [&] { return ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (descriptor >= 0) return descriptor;
    if (errno != EEXIST) return -errno;
  }
}

int SyncFolder(const std::string& folder) {
  // Syncing the directory makes the rename's new entry durable.
  const int descriptor =
      RetryOnInterrupt([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return errno;
  const int synced = SyncDescriptor(descriptor);
  CloseDescriptor(descriptor);
  return synced;
}

// Writes, keeps the target's permission bits and syncs the new file.
int FillTemporary(int descriptor, const std::string& target, const void* bytes, size_t count) {
  // Permission bits, including setuid, setgid and sticky, are copied only when the target exists;
  // for a new target the file keeps 0666 less the umask.
  int error = WriteWhole(descriptor, static_cast<const char*>(bytes), count);
  struct stat status;
  if (error == 0 && ::stat(target.c_str(), &status) == 0 &&
      ::fchmod(descriptor, status.st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0) error = SyncDescriptor(descriptor);
  const int closed = CloseDescriptor(descriptor);
  // A write or sync error wins over a close error.
  return error != 0 ? error : closed;
}

}  // namespace

int ReplaceFileDurably(const std::string& path, const void* bytes, size_t count) {
  if (path.empty()) return ENOENT;
  if (path.find('\0') != std::string::npos) return EINVAL;
  std::string temporary;
  const int descriptor = CreateTemporaryBeside(path, &temporary);
  if (descriptor < 0) return -descriptor;
  // The data is synced before the rename, so the path names either the old contents or the
  // complete new ones.
  int error = FillTemporary(descriptor, path, bytes, count);
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  // On any failure the temporary file is removed and the target is left untouched.
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  // Once the rename has succeeded the file is replaced, but a folder sync error is still returned.
  return SyncFolder(FolderOf(path));
}

// Leaves other at -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), append_(other.append_) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    append_ = other.append_;
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int FileHandle::Open(std::string_view path, FileOpenMode mode) {
  // Opening closes any descriptor held before; new files get 0666 less the umask.
  Close();
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  const int descriptor =
      RetryOnInterrupt([&] { return ::open(name.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666); });
  if (descriptor < 0) return errno;
  // A directory opens for reading here, but it is no file: refuse it as the
  // write modes do.
  struct stat info;
  // Only read mode needs this check, since open refuses a directory for writing by itself.
  if (mode == FileOpenMode::kRead && ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return EISDIR;
  }
  descriptor_ = descriptor;
  append_ = mode == FileOpenMode::kAppend;
  return 0;
}

// Loops until count bytes are read or the file ends: at offset 90 of a 100-byte file, asking for
// 20 gives *read = 10 and 0. On an error *read still holds the bytes done.
int FileHandle::ReadAt(uint64_t offset, void* bytes, size_t count, size_t* read) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = RetryOnInterrupt([&] {
      return ::pread(descriptor_, static_cast<char*>(bytes) + done, count - done,
                     static_cast<off_t>(offset + done));
    });
    if (got < 0) {
      *read = done;
      return errno;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  *read = done;
  return 0;
}

int FileHandle::WriteAt(uint64_t offset, const void* bytes, size_t count) const {
  size_t done = 0;
  while (done < count) {
    const char* from = static_cast<const char*>(bytes) + done;
    // pwrite ignores the offset on an O_APPEND descriptor only by accident of
    // the kernel; write says what is meant.
    const ssize_t put = RetryOnInterrupt([&] {
      // In append mode every write goes to the end of the file, whatever the offset.
      return append_ ? ::write(descriptor_, from, count - done)
                     : ::pwrite(descriptor_, from, count - done, static_cast<off_t>(offset + done));
    });
    if (put < 0) return errno;
    done += static_cast<size_t>(put);
  }
  return 0;
}

int FileHandle::Size(uint64_t* size) const {
  struct stat info;
  if (::fstat(descriptor_, &info) != 0) return errno;
  *size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int FileHandle::Close() {
  // Closing twice is harmless: the descriptor is set to -1 before close runs.
  if (descriptor_ < 0) return 0;
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not retried.
  const int result = ::close(std::exchange(descriptor_, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

int GetStatus(std::string_view path, FileStatus* status) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  struct stat info;
  // lstat describes a symlink itself; only isDirectory follows the link, through stat.
  if (::lstat(name.c_str(), &info) != 0) return errno;
  *status = FileStatus();
  status->isSymbolicLink = S_ISLNK(info.st_mode);
  status->isRegular = S_ISREG(info.st_mode);
  status->isDirectory = S_ISDIR(info.st_mode);
  if (status->isSymbolicLink) {
    struct stat target;
    status->isDirectory = ::stat(name.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  }
  status->ownerMayWrite = (info.st_mode & S_IWUSR) != 0;
  status->size = static_cast<uint64_t>(info.st_size);
  // st_blocks counts 512-byte units: a 1 MiB file with 8 blocks (4096 bytes allocated) is sparse,
  // and an empty file never is.
  status->isSparse = status->isRegular &&
                     static_cast<uint64_t>(info.st_blocks) * 512 < status->size;
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  status->modifiedNanoseconds =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return 0;
}

namespace {

int ListDirectoryNow(const std::string& name, std::vector<std::string>* names) {
  DIR* directory = ::opendir(name.c_str());
  if (directory == nullptr) return errno;
  names->clear();
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // to tell them apart. The names include "." and "..", and on an error names keeps the entries
    // read so far.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    names->emplace_back(entry->d_name);
  }
  ::closedir(directory);
  return error;
}

}  // namespace

int ListDirectory(std::string_view path, std::vector<std::string>* names) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  if (ReadCache::Active()) {
    // While ReadCache is active, the listing comes from ReadCache::Listing, which is handed a
    // callback that reads the directory.
    return ReadCache::Listing(name, names, [&name](std::vector<std::string>* read) {
      return ListDirectoryNow(name, read);
    });
  }
  return ListDirectoryNow(name, names);
}

int RenamePath(std::string_view from, std::string_view to) {
  std::string oldName, newName;
  if (!SystemPath(from, &oldName) || !SystemPath(to, &newName)) return EINVAL;
  return ::rename(oldName.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

int RemovePath(std::string_view path) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  // std::remove removes a file or an empty directory.
  return std::remove(name.c_str()) == 0 ? 0 : errno;
}

int ResolvePath(std::string_view path, std::string* resolved) {
  const std::string text(path);
  // realpath with a null buffer allocates the result, which is freed after it is copied.
  char* full = ::realpath(text.c_str(), nullptr);
  if (full == nullptr) return errno;
  resolved->assign(full);
  std::free(full);
  return 0;
}

std::string ErrorText(int error) {
  char text[256];
  // The GNU form returns the text, which may or may not be in the buffer.
  return std::string(::strerror_r(error, text, sizeof text));
}

int RenamePathWithoutReplacing(std::string_view from, std::string_view to) {
  std::string oldName, newName;
  if (!SystemPath(from, &oldName) || !SystemPath(to, &newName)) return EINVAL;
  // RENAME_NOREPLACE fails with EEXIST when to exists; only the errors meaning the flag is not
  // supported fall through.
  if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // The file system does not know the flag: link refuses an existing name.
  if (::link(oldName.c_str(), newName.c_str()) != 0) return errno;
  // If from cannot be unlinked, the new link is removed so that the file stays only under its old
  // name.
  if (::unlink(oldName.c_str()) != 0) {
    const int error = errno;
    ::unlink(newName.c_str());
    return error;
  }
  return 0;
}

}  // namespace kw::platform
