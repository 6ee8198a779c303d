#pragma once

// The per-process files of /proc under the host root: the process list, the
// executable link and the status text. The stand-in for process enumeration
// and for opening a process.
//
//   std::vector<unsigned long> ids;
//   if (ListProcessIds(&ids) == 0) {
//     for (unsigned long id : ids) {
//       ProcessDirectory process;
//       if (process.Open(id) != 0) continue;        // ended meanwhile
//       std::string path = process.Executable();    // "" when unreadable
//       std::string status;
//       process.ReadStatus(&status);
//     }
//   }
//
// A ProcessDirectory keeps /proc/PID open, so every read through it concerns
// the same process even when its pid is reused meanwhile: the reads of a
// process that has ended fail (ESRCH or ENOENT) instead of reading another.
// Functions return 0 or the errno of the failure and retry EINTR.
//
// While a ReadCache::Scope lives (a replay), every read here goes through
// that cache by path: a recorded root reuses no pid within a cycle.

#include <string>
#include <vector>

namespace kw::platform {

// Every numeric entry of /proc under the host root, in the order the system
// gives them; nothing is left out. Returns 0 or errno.
int ListProcessIds(std::vector<unsigned long>* ids);

// The whole target of the symbolic link path, however long (the buffer
// grows while readlink fills it). Returns 0 or errno.
int ReadLinkTarget(const std::string& path, std::string* target);
// The same for name relative to the open directory directory.
int ReadLinkTargetAt(int directory, const std::string& name, std::string* target);

// The whole content of the file path, read to its end (files of /proc
// report size 0). Returns 0 or errno.
int ReadWholeFile(const std::string& path, std::string* text);

// The full path of process id's executable (/proc/PID/exe under the host
// root), " (deleted)" kept when the file is gone; empty on any failure.
std::string ReadProcessExecutable(unsigned long id);

// One open /proc/PID directory. Move-only; one thread at a time.
class ProcessDirectory {
 public:
  ProcessDirectory() = default;
  ProcessDirectory(const ProcessDirectory&) = delete;
  ProcessDirectory& operator=(const ProcessDirectory&) = delete;
  ProcessDirectory(ProcessDirectory&& other) noexcept;
  ProcessDirectory& operator=(ProcessDirectory&& other) noexcept;
  ~ProcessDirectory();

  // Opens /proc/id under the host root, closing what was open. Returns 0 or
  // errno (ENOENT: no such process).
  int Open(unsigned long id);
  bool IsOpen() const { return descriptor_ >= 0 || !path_.empty(); }
  // The open directory's descriptor (for openat of further entries), -1
  // when none is open or the reads go through the read cache. Owned by this
  // object.
  int Descriptor() const { return descriptor_; }

  // The executable's full path ("exe"); empty on any failure.
  std::string Executable() const;
  // The target of "exe" in *path. Returns 0 or errno (EACCES for a process
  // of another user without the right to read it).
  int ReadExecutable(std::string* path) const;
  // The whole text of "status". Returns 0 or errno.
  int ReadStatus(std::string* text) const;
  // The whole content of the entry name (a /proc file reports size 0, so
  // it is read to its end). Returns 0 or errno.
  int ReadEntry(const char* name, std::string* text) const;
  // The link targets of the open descriptors ("fd/N"), in the order the
  // system gives them; unreadable entries are left out. Returns 0 or errno
  // of opening "fd".
  int ListDescriptorTargets(std::vector<std::string>* targets) const;

 private:
  void Close();
  int ListRemembered(std::vector<std::string>* targets) const;

  int descriptor_ = -1;
  std::string path_;  // set instead of descriptor_ while the read cache is on
};

}  // namespace kw::platform
