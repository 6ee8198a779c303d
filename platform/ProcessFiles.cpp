/*
 * Reads /proc under the host root, choosing at each call between direct reads and reads by path
 * through ReadCache while a cache scope is active. ProcessDirectory opens /proc/PID once, then
 * serves exe, entries and fd links either relative to its kept descriptor or, when opened under
 * the cache, by its remembered path; each Open sets one of the two. OpenRetrying, ForEachEntry and
 * ReadLinkTargetAt are the primitives the direct reads share.
 */
#include "platform/ProcessFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/HostRoot.h"
#include "platform/ReadCache.h"

namespace kw::platform {
namespace {

int OpenRetrying(int directory, const char* name, int flags) {
  int descriptor;
  do {
    // Every open gets O_CLOEXEC, so child processes do not inherit these descriptors.
    descriptor = ::openat(directory, name, flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

bool IsDecimal(const char* name, unsigned long* value) {
  if (*name == '\0') return false;
  unsigned long number = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const unsigned long next = number * 10 + static_cast<unsigned long>(*c - '0');
    // Catches overflow: when multiplying by ten wraps, dividing back no longer gives the previous
    // number, so a name too large for unsigned long is not taken as a pid.
    if (next / 10 != number) return false;
    number = next;
  }
  *value = number;
  return true;
}

// Reads every entry of the open directory descriptor (taken over and closed).
template <class Visit>
int ForEachEntry(int descriptor, Visit visit) {
  // On success the DIR owns the descriptor and closedir closes it; on failure it is closed here.
  DIR* directory = ::fdopendir(descriptor);
  if (directory == nullptr) {
    const int error = errno;
    ::close(descriptor);
    return error;
  }
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on an error; clearing errno first tells them apart,
    // so a complete listing returns 0.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    // "." and ".." are visited too; the callers filter them out.
    visit(entry->d_name);
  }
  ::closedir(directory);
  return error;
}

// The uncached read by path; ReadWholeFile puts the cache in front of it while a scope is active.
int ReadWholeFileNow(const std::string& path, std::string* text) {
  const int descriptor = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY);
  if (descriptor < 0) return errno;
  const int error = ReadToEnd(descriptor, text);
  ::close(descriptor);
  return error;
}

}  // namespace

int ListProcessIds(std::vector<unsigned long>* ids) {
  // Cleared first, so after an error ids holds only the numbers listed before it.
  ids->clear();
  const std::string proc = HostPath("/proc");
  if (ReadCache::Active()) {
    std::vector<std::string> names;
    const int error = ListDirectory(proc, &names);  // through the cache
    for (const std::string& name : names) {
      unsigned long id;
      if (IsDecimal(name.c_str(), &id)) ids->push_back(id);
    }
    return error;
  }
  const int descriptor = OpenRetrying(AT_FDCWD, proc.c_str(), O_RDONLY | O_DIRECTORY);
  // IsDecimal drops "self", "." and every other name that is not a plain number.
  if (descriptor < 0) return errno;
  return ForEachEntry(descriptor, [ids](const char* name) {
    unsigned long id;
    if (IsDecimal(name, &id)) ids->push_back(id);
  });
}

int ReadLinkTargetAt(int directory, const std::string& name, std::string* target) {
  // A link's size as lstat reports it is not to be trusted (/proc gives 0),
  // so grow the buffer while readlink fills it completely.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
    if (got < 0) return errno;
    // A read that filled the buffer may have been cut short, so only a shorter result is final: a
    // 300-byte target does not fit in 256 bytes, then fits in 512.
    if (static_cast<size_t>(got) < buffer.size()) {
      buffer.resize(static_cast<size_t>(got));
      *target = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int ReadLinkTarget(const std::string& path, std::string* target) {
  if (ReadCache::Active()) {
    return ReadCache::Link(path, target, [&path](std::string* read) {
      return ReadLinkTargetAt(AT_FDCWD, path, read);
    });
  }
  return ReadLinkTargetAt(AT_FDCWD, path, target);
}

int ReadWholeFile(const std::string& path, std::string* text) {
  if (ReadCache::Active()) {
    return ReadCache::File(path, text, [&path](std::string* read) { return ReadWholeFileNow(path, read); });
  }
  return ReadWholeFileNow(path, text);
}

std::string ReadProcessExecutable(unsigned long id) {
  ProcessDirectory process;
  // Any failure to open, a process that has ended included, yields the empty path.
  if (process.Open(id) != 0) return std::string();
  return process.Executable();
}

ProcessDirectory::ProcessDirectory(ProcessDirectory&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {
  // The source is left closed (descriptor -1, empty path), so its destructor closes nothing.
  other.path_.clear();
}

ProcessDirectory& ProcessDirectory::operator=(ProcessDirectory&& other) noexcept {
  if (this != &other) {
    // Releases this object's own descriptor before taking over the other's.
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

ProcessDirectory::~ProcessDirectory() { Close(); }

void ProcessDirectory::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  path_.clear();
}

int ProcessDirectory::Open(unsigned long id) {
  // Closing first means a failed Open leaves the object closed, not still on the previous process.
  Close();
  std::string path = HostPath("/proc/" + std::to_string(id));
  if (ReadCache::Active()) {
    // Under the cache no descriptor is kept: the folder is only checked to be a directory, and its
    // path is remembered for later reads by path.
    const int error = ReadCache::Folder(path);
    if (error == 0) path_ = std::move(path);
    return error;
  }
  const int descriptor = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return errno;
  descriptor_ = descriptor;
  return 0;
}

std::string ProcessDirectory::Executable() const {
  std::string path;
  if (ReadExecutable(&path) != 0) path.clear();
  return path;
}

int ProcessDirectory::ReadExecutable(std::string* path) const {
  // The remembered path comes first, so an object opened under the cache keeps reading by path
  // even after the scope ends.
  if (!path_.empty()) return ReadLinkTarget(path_ + "/exe", path);
  // EBADF when nothing is open.
  if (descriptor_ < 0) return EBADF;
  return ReadLinkTargetAt(descriptor_, "exe", path);
}

int ProcessDirectory::ReadStatus(std::string* text) const { return ReadEntry("status", text); }

int ProcessDirectory::ReadEntry(const char* name, std::string* text) const {
  if (!path_.empty()) return ReadWholeFile(path_ + "/" + name, text);
  if (descriptor_ < 0) return EBADF;
  const int descriptor = OpenRetrying(descriptor_, name, O_RDONLY);
  if (descriptor < 0) return errno;
  const int error = ReadToEnd(descriptor, text);
  ::close(descriptor);
  return error;
}

int ProcessDirectory::ListDescriptorTargets(std::vector<std::string>* targets) const {
  targets->clear();
  if (!path_.empty()) return ListRemembered(targets);
  if (descriptor_ < 0) return EBADF;
  const int descriptor = OpenRetrying(descriptor_, "fd", O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return errno;
  // readlinkat beside the listing uses the listing's own descriptor: it reads
  // no position of it, and it stays open while the listing runs.
  return ForEachEntry(descriptor, [descriptor, targets](const char* name) {
    // Skips "." and "..".
    if (name[0] == '.') return;
    std::string target;
    // Links that vanish or cannot be read are left out without an error.
    if (ReadLinkTargetAt(descriptor, name, &target) == 0) targets->push_back(std::move(target));
  });
}

int ProcessDirectory::ListRemembered(std::vector<std::string>* targets) const {
  const std::string folder = path_ + "/fd";
  std::vector<std::string> names;
  // Only a failure of the listing itself is returned; unreadable links below it are skipped.
  if (const int error = ListDirectory(folder, &names)) return error;  // through the cache
  // target is reused for every name and copied into the vector.
  std::string target;
  for (const std::string& name : names) {
    if (name[0] == '.') continue;
    if (ReadLinkTarget(folder + "/" + name, &target) == 0) targets->push_back(target);
  }
  return 0;
}

}  // namespace kw::platform
