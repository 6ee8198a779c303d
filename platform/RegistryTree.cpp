/*
 * Backs registry keys with directories. RegistryKey holds one open directory descriptor; List
 * reads its entries in a single readdir pass and sorts each into subkeys or values by KindOf.
 * ReadValue opens one entry relative to that descriptor and returns a file's bytes or a link's
 * target. DefaultRegistryRoot maps a root key name to a directory placed under the host root.
 */
#include "platform/RegistryTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/Environment.h"
#include "platform/HostRoot.h"
#include "platform/FileDescriptor.h"
#include "platform/ProcessFiles.h"
#include "platform/UserAccounts.h"

namespace kw::platform {
namespace {

enum class EntryKind { kSubkey, kValue, kNeither };

EntryKind KindOf(int directory, const dirent& entry) {
  if (std::strcmp(entry.d_name, ".") == 0 || std::strcmp(entry.d_name, "..") == 0)
    return EntryKind::kNeither;
  // Some file systems leave d_type as DT_UNKNOWN. fstatat without following links then gives the
  // real kind, so a link stays a value whatever it points at, and an entry removed since readdir
  // becomes neither.
  unsigned char type = entry.d_type;
  if (type == DT_UNKNOWN) {
    struct stat info;
    if (::fstatat(directory, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kNeither;
    if (S_ISDIR(info.st_mode)) type = DT_DIR;
    if (S_ISREG(info.st_mode)) type = DT_REG;
    if (S_ISLNK(info.st_mode)) type = DT_LNK;
  }
  if (type == DT_DIR) return EntryKind::kSubkey;
  if (type == DT_REG || type == DT_LNK) return EntryKind::kValue;
  return EntryKind::kNeither;
}

int ReadRegular(int descriptor, std::string* data) {
  struct stat info;
  if (::fstat(descriptor, &info) != 0) return errno;
  // The check is made on the opened descriptor, so it describes the very file being read; a
  // directory also opens read-only and is turned away here.
  if (!S_ISREG(info.st_mode)) return ENOENT;
  return ReadToEnd(descriptor, data, kRegistryValueLimit);
}

}  // namespace

namespace {

std::string HostDirectory(const std::string& rootName) {
  if (rootName == "HKEY_LOCAL_MACHINE") return "/";
  if (rootName == "HKEY_USERS") return "/home";
  if (rootName == "HKEY_CLASSES_ROOT") return "/usr/share/applications";
  if (rootName == "HKEY_DYN_DATA") return "/proc";
  if (rootName == "HKEY_CURRENT_USER") {
    const std::optional<std::string> home = EnvironmentValue("HOME");
    if (home && !home->empty()) return *home;
    std::string directory;
    if (HomeDirectoryOf(CurrentUserId(), &directory) == 0) return directory;
    return "/";
  }
  return std::string();
}

}  // namespace

std::string DefaultRegistryRoot(const std::string& rootName) {
  const std::string directory = HostDirectory(rootName);
  // An unknown name stays empty rather than becoming the host root itself.
  return directory.empty() ? directory : HostPath(directory);
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this guard, a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

RegistryKey::~RegistryKey() { Close(); }

void RegistryKey::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  // Reset after closing, so a second Close or the destructor does nothing.
  descriptor_ = -1;
}

int RegistryKey::Open(const std::string& path) {
  Close();
  // c_str would end the path at an embedded NUL and open a shorter path.
  if (path.find('\0') != std::string::npos) return EINVAL;
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return errno;
  descriptor_ = descriptor;
  return 0;
}

int RegistryKey::List(RegistryKeyEntries* entries) const {
  entries->subkeys.clear();
  entries->values.clear();
  if (descriptor_ < 0) return EBADF;
  // The listing gets its own descriptor, so the key's stays usable.
  int listing;
  do {
    // fdopendir takes over the descriptor it is given, reading moves its position, and closedir
    // closes it, so a fresh descriptor is opened on "." for each listing.
    listing = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (listing < 0 && errno == EINTR);
  if (listing < 0) return errno;
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    const int error = errno;
    ::close(listing);
    return error;
  }
  int error = 0;
  for (;;) {
    // readdir returns nullptr both at the end and on failure; errno is cleared beforehand so it
    // stays 0 only at the end.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    switch (KindOf(descriptor_, *entry)) {
      case EntryKind::kSubkey: entries->subkeys.emplace_back(entry->d_name); break;
      case EntryKind::kValue: entries->values.emplace_back(entry->d_name); break;
      case EntryKind::kNeither: break;
    }
  }
  ::closedir(directory);
  return error;
}

int RegistryKey::ReadValue(const std::string& name, std::string* data) const {
  if (descriptor_ < 0) return EBADF;
  // A slash would reach past the key into another directory, so only direct entries count as
  // values.
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return EINVAL;
  int descriptor;
  do {
    // O_NOFOLLOW makes a link fail with ELOOP instead of opening its target, and O_NONBLOCK keeps
    // the open of a FIFO from waiting for a writer.
    descriptor = ::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    // A symbolic link's data is its target.
    if (errno == ELOOP) return ReadLinkTargetAt(descriptor_, name, data);
    return errno;
  }
  const int error = ReadRegular(descriptor, data);
  ::close(descriptor);
  return error;
}

}  // namespace kw::platform
