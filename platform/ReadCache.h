#pragma once

// Remembered reads of a host that changes only between cycles: a replay's
// recorded root, rewritten by its step while no monitor reads it.
//
// While a ReadCache::Scope lives, the readers of host state (ReadWholeFile,
// ReadLinkTarget, ListProcessIds, ProcessDirectory, ListDirectory) give what
// they read the first time for a path until the kernel's inotify reports a
// change to that entry or to a folder above it up to the host root.
// Refresh, called between cycles, forgets every entry changed since the last
// call and brings remembered folder listings up to date with the names
// reported added or removed; so a cycle reads only what its step changed.
//
//   ReadCache::Scope cache;        // for the whole replay
//   for (...) {
//     RunStep();                   // rewrites files under the host root
//     ReadCache::Refresh();        // forgets what the step changed
//     RunMonitors();               // reads the rest from memory
//   }
//
// Only successful reads are kept. Only file systems whose every change the
// kernel reports through inotify are cached (ext2/3/4, tmpfs, xfs, btrfs,
// overlay, f2fs); anything else (/proc, /sys, network and FUSE file systems)
// is read every time, so a live host is never served from memory. Changes
// inotify cannot see are not seen: writes through a hard link kept in a
// folder that is not read, through a shared memory map, or a rename of a
// folder above the host root. Thread-safe; scopes nest, and the remembered
// reads are dropped when the outermost one ends.

#include <functional>
#include <string>
#include <vector>

namespace kw::platform {

class ReadCache {
 public:
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Whether a Scope lives. Cheap: the readers ask it on every read.
  static bool Active();

  // Forgets every entry changed since the last call (everything when the
  // kernel's queue of changes overflowed).
  static void Refresh();

  // The whole content of the file path (read by read on a miss).
  static int File(const std::string& path, std::string* text,
                  const std::function<int(std::string*)>& read);
  // The target of the symbolic link path.
  static int Link(const std::string& path, std::string* target,
                  const std::function<int(std::string*)>& read);
  // The names in the folder path, in the order the system gave them.
  static int Listing(const std::string& path, std::vector<std::string>* names,
                     const std::function<int(std::vector<std::string>*)>& read);
  // 0 when the folder path exists, else errno (absence is not remembered).
  static int Folder(const std::string& path);
};

}  // namespace kw::platform
