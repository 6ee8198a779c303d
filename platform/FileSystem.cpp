#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw::platform {
namespace {

// Paths go to the system as zero-terminated text, so a path holding a zero
// byte would name another file: such a path is refused (EINVAL).
bool SystemPath(const String& path, std::string* text) {
  text->assign(path.Data() == nullptr ? "" : path.Data(), static_cast<size_t>(path.Length()));
  return text->find('\0') == std::string::npos;
}

int OpenFlags(FileOpenMode mode) {
  switch (mode) {
    case FileOpenMode::kRead: return O_RDONLY;
    case FileOpenMode::kWrite: return O_WRONLY | O_CREAT;
    case FileOpenMode::kWriteTruncate: return O_WRONLY | O_CREAT | O_TRUNC;
    case FileOpenMode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

}  // namespace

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

int FileHandle::Open(const String& path, FileOpenMode mode) {
  Close();
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  int descriptor;
  do {
    descriptor = ::open(name.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  // A directory opens for reading here, but it is no file: refuse it as the
  // write modes do.
  struct stat info;
  if (mode == FileOpenMode::kRead && ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return EISDIR;
  }
  descriptor_ = descriptor;
  append_ = mode == FileOpenMode::kAppend;
  return 0;
}

int FileHandle::ReadAt(uint64_t offset, void* bytes, size_t count, size_t* read) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(descriptor_, static_cast<char*>(bytes) + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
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
    const ssize_t put = append_ ? ::write(descriptor_, from, count - done)
                                : ::pwrite(descriptor_, from, count - done,
                                           static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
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
  if (descriptor_ < 0) return 0;
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not retried.
  const int result = ::close(std::exchange(descriptor_, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

int GetStatus(const String& path, FileStatus* status) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  struct stat info;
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
  status->isSparse = status->isRegular &&
                     static_cast<uint64_t>(info.st_blocks) * 512 < status->size;
  status->modifiedNanoseconds =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return 0;
}

int ListDirectory(const String& path, std::vector<String>* names) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  DIR* directory = ::opendir(name.c_str());
  if (directory == nullptr) return errno;
  names->clear();
  int error = 0;
  for (;;) {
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

int RenamePath(const String& from, const String& to) {
  std::string oldName, newName;
  if (!SystemPath(from, &oldName) || !SystemPath(to, &newName)) return EINVAL;
  return ::rename(oldName.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

int RemovePath(const String& path) {
  std::string name;
  if (!SystemPath(path, &name)) return EINVAL;
  return std::remove(name.c_str()) == 0 ? 0 : errno;
}

String ErrorText(int error) {
  char text[256];
  // The GNU form returns the text, which may or may not be in the buffer.
  return String(::strerror_r(error, text, sizeof text));
}

}  // namespace kw::platform

namespace kw::platform {

int RenamePathWithoutReplacing(const String& from, const String& to) {
  std::string oldName, newName;
  if (!SystemPath(from, &oldName) || !SystemPath(to, &newName)) return EINVAL;
  if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // The file system does not know the flag: link refuses an existing name.
  if (::link(oldName.c_str(), newName.c_str()) != 0) return errno;
  if (::unlink(oldName.c_str()) != 0) {
    const int error = errno;
    ::unlink(newName.c_str());
    return error;
  }
  return 0;
}

void ThrowFileFailure(const char* operation, const String& path, int error) {
  TextBuilder message;
  message.Add(operation).Add(" failed for '").Add(path).Add("': ").Add(ErrorText(error));
  throw FileException(message.ToString());
}

}  // namespace kw::platform
