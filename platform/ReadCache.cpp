#include "platform/ReadCache.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/HostRoot.h"

namespace kw::platform {
namespace {

// Every change that can alter a folder's names or an entry's content, the
// folder's own removal or move included.
constexpr uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR;
constexpr uint32_t kNameAdded = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t kNameRemoved = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// Keys: one letter for the kind of read, then the path.
constexpr char kFileKey = 'f';
constexpr char kLinkKey = 'l';
constexpr char kListingKey = 'd';
constexpr char kFolderKey = 'e';

bool ReportsEveryChange(const std::string& folder) {
  struct statfs info;
  if (::statfs(folder.c_str(), &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Plain absolute paths only: no "//", "." or ".." parts, no final "/".
bool IsPlainPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() > 1 && path.back() == '/') return false;
  if (path.find("//") != std::string::npos) return false;
  if (path.find("/./") != std::string::npos || path.find("/../") != std::string::npos) return false;
  return !path.ends_with("/.") && !path.ends_with("/..");
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path != "/") path += '/';
  path += name;
  return path;
}

bool IsAtOrBelow(const std::string& path, const std::string& top) {
  if (top == "/") return true;
  return path.size() >= top.size() && path.compare(0, top.size(), top) == 0 &&
         (path.size() == top.size() || path[top.size()] == '/');
}

struct Entry {
  std::string text;
  std::vector<std::string> names;
};

struct Folder {
  int watch = -1;  // -1: its file system is not cached
  std::unordered_set<std::string> keys;  // entries read in it (its listing too)
};

class Cache {
 public:
  ~Cache() { Close(); }

  template <class Value, class Reader>
  int Read(char kind, const std::string& path, const std::string& owner, Value* value, Reader read) {
    std::string key(1, kind);
    key += path;
    const std::lock_guard<std::mutex> guard(lock_);
    const auto known = entries_.find(key);
    if (known != entries_.end()) {
      Load(known->second, value);
      return 0;
    }
    // The watch comes first: a change after the read is then reported.
    if (!IsPlainPath(path) || !Watch(owner)) return read(value);
    const int error = read(value);
    if (error != 0) return error;
    Entry& entry = entries_[key];
    Store(*value, &entry);
    folders_[owner].keys.insert(std::move(key));
    return 0;
  }

  void Forget() {
    const std::lock_guard<std::mutex> guard(lock_);
    Close();
  }

  void Refresh() {
    const std::lock_guard<std::mutex> guard(lock_);
    if (inotify_ < 0) return;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN) Close();  // cannot tell what changed: forget all
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) {
          Close();
          return;
        }
        Apply(*event);
      }
    }
  }

 private:
  static void Load(const Entry& entry, std::string* text) { *text = entry.text; }
  static void Load(const Entry& entry, std::vector<std::string>* names) { *names = entry.names; }
  static void Load(const Entry&, bool*) {}
  static void Store(const std::string& text, Entry* entry) { entry->text = text; }
  static void Store(const std::vector<std::string>& names, Entry* entry) { entry->names = names; }
  static void Store(bool, Entry*) {}

  // Watches folder and every folder above it up to the host root; false when
  // folder's reads cannot be kept.
  bool Watch(const std::string& folder) {
    const auto known = folders_.find(folder);
    if (known != folders_.end()) return known->second.watch >= 0;
    const std::string root = HostRoot();
    if (!IsAtOrBelow(folder, root)) return false;
    if (folder != root && !Watch(ParentOf(folder))) return false;
    return AddWatch(folder);
  }

  bool AddWatch(const std::string& folder) {
    if (inotify_ < 0) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Folder& record = folders_[folder];
    if (inotify_ < 0 || !ReportsEveryChange(folder)) return false;
    record.watch = ::inotify_add_watch(inotify_, folder.c_str(), kWatchMask);
    if (record.watch < 0) return false;
    pathsOf_[record.watch].push_back(folder);
    return true;
  }

  void Apply(const inotify_event& event) {
    const auto paths = pathsOf_.find(event.wd);
    if (paths == pathsOf_.end()) return;
    const std::vector<std::string> folders = paths->second;  // forgetting edits the map
    for (const std::string& folder : folders) {
      if ((event.mask & kFolderGone) != 0) {
        ForgetSubtree(folder);
      } else if (event.len == 0) {
        ForgetKeysOf(folder);  // the folder itself changed (its access rights, say)
      } else {
        const std::string child = Join(folder, std::string_view(event.name));
        for (char kind : {kFileKey, kLinkKey, kFolderKey}) entries_.erase(kind + child);
        if ((event.mask & (kNameAdded | kNameRemoved)) != 0) {
          UpdateListing(folder, event.name, (event.mask & kNameAdded) != 0);
        }
        ForgetSubtree(child);
      }
    }
  }

  // A remembered listing follows the names added and removed: each event
  // sets one name's presence, so replaying them in order onto a listing
  // read at any moment since the watch began gives the folder's names now.
  void UpdateListing(const std::string& folder, std::string_view name, bool added) {
    const auto listing = entries_.find(kListingKey + folder);
    if (listing == entries_.end()) return;
    std::vector<std::string>& names = listing->second.names;
    const auto known = std::find(names.begin(), names.end(), name);
    if (added && known == names.end()) names.emplace_back(name);
    if (!added && known != names.end()) names.erase(known);
  }

  void ForgetKeysOf(const std::string& folder) {
    const auto record = folders_.find(folder);
    if (record == folders_.end()) return;
    for (const std::string& key : record->second.keys) entries_.erase(key);
    record->second.keys.clear();
  }

  // Forgets path and everything below it, their watches included.
  void ForgetSubtree(const std::string& path) {
    const auto exact = folders_.find(path);
    if (exact != folders_.end()) Unwatch(exact);
    const std::string below = path == "/" ? path : path + "/";
    auto record = folders_.lower_bound(below);
    while (record != folders_.end() && record->first.compare(0, below.size(), below) == 0) {
      record = Unwatch(record);
    }
  }

  std::map<std::string, Folder>::iterator Unwatch(std::map<std::string, Folder>::iterator record) {
    for (const std::string& key : record->second.keys) entries_.erase(key);
    const int watch = record->second.watch;
    const auto paths = pathsOf_.find(watch);
    if (paths != pathsOf_.end()) {
      std::erase(paths->second, record->first);
      if (paths->second.empty()) {
        ::inotify_rm_watch(inotify_, watch);  // fails harmlessly when the kernel already removed it
        pathsOf_.erase(paths);
      }
    }
    return folders_.erase(record);
  }

  void Close() {
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
    entries_.clear();
    folders_.clear();
    pathsOf_.clear();
  }

  std::mutex lock_;
  int inotify_ = -1;
  std::unordered_map<std::string, Entry> entries_;
  std::map<std::string, Folder> folders_;  // ordered: a subtree is one range
  std::unordered_map<int, std::vector<std::string>> pathsOf_;  // one folder may have several paths
};

std::atomic<bool> active{false};
std::mutex scopeLock;
int scopes = 0;

// Never destroyed before exit: a reader that saw the scope alive may still
// be inside it when the scope ends.
Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

ReadCache::Scope::Scope() {
  const std::lock_guard<std::mutex> guard(scopeLock);
  if (scopes++ == 0) active.store(true);
}

ReadCache::Scope::~Scope() {
  const std::lock_guard<std::mutex> guard(scopeLock);
  if (--scopes == 0) {
    active.store(false);
    TheCache().Forget();
  }
}

bool ReadCache::Active() { return active.load(std::memory_order_acquire); }

void ReadCache::Refresh() {
  if (Active()) TheCache().Refresh();
}

int ReadCache::File(const std::string& path, std::string* text,
                    const std::function<int(std::string*)>& read) {
  if (!Active()) return read(text);
  return TheCache().Read(kFileKey, path, ParentOf(path), text, read);
}

int ReadCache::Link(const std::string& path, std::string* target,
                    const std::function<int(std::string*)>& read) {
  if (!Active()) return read(target);
  return TheCache().Read(kLinkKey, path, ParentOf(path), target, read);
}

int ReadCache::Listing(const std::string& path, std::vector<std::string>* names,
                       const std::function<int(std::vector<std::string>*)>& read) {
  if (!Active()) return read(names);
  return TheCache().Read(kListingKey, path, path, names, read);
}

int ReadCache::Folder(const std::string& path) {
  const auto read = [&path](bool*) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  };
  bool unused = false;
  if (!Active()) return read(&unused);
  return TheCache().Read(kFolderKey, path, ParentOf(path), &unused, read);
}

}  // namespace kw::platform
