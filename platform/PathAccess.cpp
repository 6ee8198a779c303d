/*
 * Creates directory chains one component at a time and reports the stat and access facts of a
 * path.
 */
#include "platform/PathAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kw::platform {
namespace {

int MakeOne(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return 0;
  // EEXIST holds for any kind of entry, so stat decides: an existing directory counts as made,
  // anything else gives ENOTDIR.
  if (errno != EEXIST) return errno;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

int MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty() || path.find('\0') != std::string::npos) return EINVAL;
  // Searching from index 1 skips a leading slash: for "/a/b/c" the loop makes "/a" and "/a/b", and
  // the last call makes "/a/b/c".
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    // A doubled slash would give a repeated prefix, so "a//b" tries "a" only once.
    if (path[slash - 1] == '/') continue;
    if (const int error = MakeOne(path.substr(0, slash), mode)) return error;
  }
  // With a trailing slash the loop has already made the last component.
  return path.back() == '/' ? 0 : MakeOne(path, mode);
}

int GetOwnership(const std::string& path, PathOwnership* ownership) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  ownership->isDirectory = S_ISDIR(status.st_mode);
  ownership->ownerId = static_cast<unsigned>(status.st_uid);
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
  ownership->mode = static_cast<unsigned>(status.st_mode) & 07777;
  return 0;
}

int CheckDirectoryWritable(const std::string& path) {
  return ::access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace kw::platform
