#pragma once

// Directory creation with a mode, and the ownership and permission facts a
// program needs before it trusts a directory with private files.

#include <string>

namespace kw::platform {

// Creates the directory path with mode (less the umask) and every missing
// parent with the same mode. An existing directory is not an error. Returns 0
// or the errno of the first failing step.
int MakeDirectories(const std::string& path, unsigned mode);

// What stat tells of a path (links followed).
struct PathOwnership {
  bool isDirectory = false;
  unsigned ownerId = 0;
  // The permission bits (07777).
  unsigned mode = 0;
};
// Returns 0 or errno.
int GetOwnership(const std::string& path, PathOwnership* ownership);
// Whether the process may create and remove entries in the directory path
// (write and search access). Returns 0 or errno.
int CheckDirectoryWritable(const std::string& path);

}  // namespace kw::platform
