#pragma once

// A file kept open for appending whole records (log rows): each record goes
// to the end of the file with one write, and a record that cannot be written
// whole is taken back, so the file always ends with a whole record.
//
//   AppendFile log;
//   if (log.Open("/var/lib/kw/KestrelwardMonitoring.kwl") == 0) {
//     log.AppendRecord(row.Data(), row.Length());
//   }
//
// Calls return 0 or the errno value of the failure and retry interrupted
// system calls themselves. One thread at a time uses an object.

#include <cstddef>
#include <cstdint>

#include <string_view>

namespace kw::platform {

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile() { Close(); }

  // Opens path for appending, creating it when missing (mode 0666 less the
  // umask); what was open before is closed. A path holding a zero byte is
  // refused with EINVAL.
  int Open(std::string_view path);
  bool IsOpen() const { return descriptor_ >= 0; }
  void Close();

  // True while path still names the open file: false once the file has been
  // moved away, removed or replaced from outside (or when path cannot be
  // examined), so that the caller opens path afresh.
  bool IsStillAt(std::string_view path) const;
  // IsStillAt in two steps, so that the examination of the path (a system
  // call) can be made before a lock is taken: what path names now, then
  // whether that is the open file.
  struct Identity {
    bool known = false;  // path could be examined
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  static Identity IdentityAt(std::string_view path);
  bool Is(const Identity& identity) const;
  // The size of the open file.
  int Size(uint64_t* size) const;
  // Appends count bytes with one write (a short write is continued). When
  // the record cannot be written whole, the part that was written is cut off
  // again and the errno of the failure is returned.
  int AppendRecord(const void* bytes, size_t count);
  // Hands what was written to the storage device (fdatasync).
  int Sync() const;

 private:
  int descriptor_ = -1;
  // The identity of the open file.
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

}  // namespace kw::platform
