/*
 * Watches one directory, or a whole tree, through inotify, and turns the caller's change kinds
 * into inotify masks. The dispatcher polls IsReadyFor, which drains the queued events into a
 * single signalled flag, and Next clears that flag under the dispatcher's mutex. A map from watch
 * descriptor to path lets directories created or moved into a watched tree be watched with their
 * full path, and entries are dropped when the kernel removes a watch.
 */
#include "platform/ChangeNotification.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/WaitDispatcher.h"

namespace kw::platform {

namespace {

// A filter must hold at least one of these kinds and no other bits; Create refuses anything else
// with EINVAL.
constexpr uint32_t kKnownKinds = ChangeNotification::FILE_NAME | ChangeNotification::DIR_NAME |
                                 ChangeNotification::ATTRIBUTES | ChangeNotification::SIZE |
                                 ChangeNotification::LAST_WRITE | ChangeNotification::SECURITY;
constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kWriteEvents = IN_MODIFY | IN_CLOSE_WRITE;

// For example, FILE_NAME | SIZE gives create, delete, both moves, modify and close-after-write.
// IN_ONLYDIR makes a watch on a non-directory fail with ENOTDIR.
uint32_t InotifyMask(uint32_t filter, bool subtree) {
  uint32_t mask = 0;
  if (filter & (ChangeNotification::FILE_NAME | ChangeNotification::DIR_NAME)) mask |= kNameEvents;
  if (filter & (ChangeNotification::ATTRIBUTES | ChangeNotification::SECURITY)) mask |= IN_ATTRIB;
  if (filter & (ChangeNotification::SIZE | ChangeNotification::LAST_WRITE)) mask |= kWriteEvents;
  // New subdirectories of a watched tree must be seen to be watched too.
  if (subtree) mask |= IN_CREATE | IN_MOVED_TO;
  return mask | IN_ONLYDIR;
}

bool IsDirectory(const std::string& parent, const dirent& entry) {
  // Some file systems leave d_type unknown, so the entry is examined; lstat does not follow a
  // symbolic link to a directory.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info;
  return lstat((parent + "/" + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::shared_ptr<ChangeNotification> ChangeNotification::Create(std::string_view directory,
                                                                bool subtree, uint32_t filter,
                                                                int* error) {
  *error = 0;
  if ((filter & kKnownKinds) == 0 || (filter & ~kKnownKinds) != 0) {
    *error = EINVAL;
    return nullptr;
  }
  // Non-blocking, so ReadEvents can drain the queue and stop at EAGAIN instead of waiting.
  const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor < 0) {
    *error = errno;
    return nullptr;
  }
  // Made before the path check, so the inotify descriptor is closed by the destructor on every
  // early return.
  std::shared_ptr<ChangeNotification> made(new ChangeNotification(descriptor, subtree, filter));
  const std::string path(directory);
  if (path.find('\0') != std::string::npos) {
    *error = EINVAL;
    return nullptr;
  }
  *error = subtree ? made->AddTree(path) : made->AddWatch(path);
  if (*error != 0) return nullptr;
  return made;
}

ChangeNotification::ChangeNotification(int descriptor, bool subtree, uint32_t filter)
    : descriptor_(descriptor), subtree_(subtree), filter_(filter) {}

ChangeNotification::~ChangeNotification() { close(descriptor_); }

int ChangeNotification::AddDirectory(std::string_view directory) {
  const std::string path(directory);
  // Unlike Create, an empty path is refused here.
  if (path.empty() || path.find('\0') != std::string::npos) return EINVAL;
  return subtree_ ? AddTree(path) : AddWatch(path);
}

int ChangeNotification::AddWatch(const std::string& directory) {
  const int watch = inotify_add_watch(descriptor_, directory.c_str(), InotifyMask(filter_, subtree_));
  if (watch < 0) return errno;
  // Adding the same directory again returns the same watch descriptor, which overwrites the map
  // entry.
  watched_[watch] = directory;
  return 0;
}

int ChangeNotification::AddTree(const std::string& directory) {
  if (int error = AddWatch(directory); error != 0) return error;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return 0;  // watched itself; its insides are not readable
  int error = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !IsDirectory(directory, *entry)) continue;
    // Recurses into each subdirectory; only unexpected errors stop the walk and are returned.
    const int failed = AddTree(directory + "/" + name);
    // A subdirectory that vanished or cannot be read is simply not watched.
    if (failed != 0 && failed != ENOENT && failed != EACCES && failed != ENOTDIR) {
      error = failed;
      break;
    }
  }
  closedir(listing);
  return error;
}

bool ChangeNotification::Matches(uint32_t mask) const {
  // A queue overflow counts as a change whatever the filter, because the lost events cannot be
  // checked.
  if (mask & IN_Q_OVERFLOW) return true;  // changes were lost: report one
  if (mask & kNameEvents) {
    // Name events are split by IN_ISDIR: a created directory matches only when DIR_NAME is in the
    // filter.
    const uint32_t kind = (mask & IN_ISDIR) ? DIR_NAME : FILE_NAME;
    if (filter_ & kind) return true;
  }
  if ((mask & IN_ATTRIB) && (filter_ & (ATTRIBUTES | SECURITY))) return true;
  return (mask & kWriteEvents) && (filter_ & (SIZE | LAST_WRITE));
}

void ChangeNotification::ReadEvents() {
  alignas(inotify_event) char queued[4096];
  for (;;) {
    // Reads until the queue is empty, so one poll consumes every event queued so far.
    const ssize_t got = read(descriptor_, queued, sizeof queued);
    if (got <= 0) return;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(queued + at);
      // Each event is followed by its name of len bytes, so the next record starts after both.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (Matches(event->mask)) signalled_ = true;
      // The kernel has removed this watch (for example, the directory was deleted), so its path is
      // forgotten.
      if (event->mask & IN_IGNORED) watched_.erase(event->wd);
      const bool newDirectory = (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO));
      // A directory that appears inside a watched tree is watched with its contents; events with
      // no name cannot give its path.
      if (subtree_ && newDirectory && event->len > 0) {
        auto parent = watched_.find(event->wd);
        if (parent != watched_.end()) AddTree(parent->second + "/" + event->name);
      }
    }
  }
}

bool ChangeNotification::IsReadyFor(const ThreadControl&) {
  // Once signalled, the queue is not read again until Next clears the flag; events queued
  // meanwhile wait in the kernel.
  if (!signalled_) ReadEvents();
  return signalled_;
}

bool ChangeNotification::TakeFor(ThreadControl&) { return false; }

int ChangeNotification::Next() {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  // Cleared under the dispatcher mutex; the next IsReadyFor then reads the events queued since.
  signalled_ = false;
  return 0;
}

}  // namespace kw::platform
