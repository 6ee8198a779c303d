#pragma once

// A folder change notification (inotify) as a waitable object: it is
// signalled when a change of the watched kinds happens in the directory (and,
// with subtree, in every directory below it, including ones made later), and
// stays signalled for every wait until Next re-arms it.
//
// Change kinds (the Windows notify-filter bits):
//   FILE_NAME  0x1    a file is created, deleted or moved in or out
//   DIR_NAME   0x2    the same for a directory
//   ATTRIBUTES 0x4    attributes change (inotify IN_ATTRIB)
//   SIZE       0x8    contents change (IN_MODIFY, IN_CLOSE_WRITE)
//   LAST_WRITE 0x10   contents change (IN_MODIFY, IN_CLOSE_WRITE)
//   SECURITY   0x100  permissions or owner change (IN_ATTRIB)
// Changes that happen between a signalled wait and Next may be folded into
// that one signal; changes after Next signal again.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/WaitableObject.h"

namespace kw::platform {

class ChangeNotification : public WaitableObject {
 public:
  enum : uint32_t {
    FILE_NAME = 0x1,
    DIR_NAME = 0x2,
    ATTRIBUTES = 0x4,
    SIZE = 0x8,
    LAST_WRITE = 0x10,
    SECURITY = 0x100,
  };

  // Starts watching directory; null with *error set on failure: EINVAL for a
  // filter without any kind above (or with other bits), ENOENT, ENOTDIR,
  // EACCES, EMFILE, ENOSPC (too many watches) and the like.
  static std::shared_ptr<ChangeNotification> Create(std::string_view directory, bool subtree,
                                                    uint32_t filter, int* error);
  ~ChangeNotification() override;

  // Re-arms the notification for the next change. Returns 0 or an errno.
  int Next();
  // Watches one more directory (with its subtree when the notification has
  // one). For the controlling thread before the first wait. 0 or an errno.
  int AddDirectory(std::string_view directory);

 protected:
  bool IsReadyFor(const ThreadControl& thread) override;
  bool TakeFor(ThreadControl& thread) override;
  int PollDescriptor() const override { return descriptor_; }

 private:
  ChangeNotification(int descriptor, bool subtree, uint32_t filter);
  int AddWatch(const std::string& directory);
  int AddTree(const std::string& directory);
  // Reads what inotify has queued, without blocking. Dispatcher lock held.
  void ReadEvents();
  bool Matches(uint32_t mask) const;

  const int descriptor_;
  const bool subtree_;
  const uint32_t filter_;
  bool signalled_ = false;
  std::unordered_map<int, std::string> watched_;  // watch descriptor -> directory
};

}  // namespace kw::platform
