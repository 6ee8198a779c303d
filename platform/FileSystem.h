#pragma once

// File and directory calls of the host system, the only place the library
// touches them. Paths are "/"-separated byte strings. Every call retries an
// interrupted system call itself and reports a failure as the errno value it
// returns (0 means success); ErrorText turns that value into the system's
// own description; a path holding a zero byte is refused with EINVAL.
// Callers turn failures into the library's exceptions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw::platform {

enum class FileOpenMode {
  kRead,           // existing file, reading only
  kWrite,          // writing; created when missing, kept otherwise
  kWriteTruncate,  // writing; created when missing, emptied otherwise
  kAppend,         // every write goes to the current end; created when missing
};

// One open file, closed when the handle goes away. Move-only. One thread at
// a time may use a handle.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  // Opens path in mode, closing what was open before. Returns 0 or errno;
  // a directory is refused in every mode (EISDIR).
  int Open(std::string_view path, FileOpenMode mode);
  bool IsOpen() const { return descriptor_ >= 0; }
  // Reads up to count bytes at offset into bytes; fewer only at the end of
  // the file. The count read goes to *read. Returns 0 or errno.
  int ReadAt(uint64_t offset, void* bytes, size_t count, size_t* read) const;
  // Writes all count bytes at offset; ignored as to place in kAppend mode,
  // where each call is one write at the end. Returns 0 or errno.
  int WriteAt(uint64_t offset, const void* bytes, size_t count) const;
  // The file's current size in *size. Returns 0 or errno.
  int Size(uint64_t* size) const;
  // Closes the file; returns 0 or the errno of a failing close.
  int Close();

 private:
  int descriptor_ = -1;
  bool append_ = false;
};

// What lstat tells of a path. A symbolic link to a directory counts as a
// directory too, as a directory link does on the original platform.
struct FileStatus {
  bool isDirectory = false;
  bool isRegular = false;
  bool isSymbolicLink = false;
  bool ownerMayWrite = false;
  // Fewer blocks are allocated than the size needs.
  bool isSparse = false;
  uint64_t size = 0;
  // Last modification, in nanoseconds since 1970.
  int64_t modifiedNanoseconds = 0;
};

// The status of path itself (a link is not followed). Returns 0 or errno.
int GetStatus(std::string_view path, FileStatus* status);
// Every entry name of the directory, "." and ".." included, in the order
// the system gives them. Returns 0 or errno.
int ListDirectory(std::string_view path, std::vector<std::string>* names);
// Renames from to to. Returns 0 or errno.
int RenamePath(std::string_view from, std::string_view to);
// Renames from to to unless to exists (EEXIST then, both left as they
// were). Where the file system refuses the no-replace rename, a hard link
// under the new name and removing the old one do the same. Returns 0 or errno.
int RenamePathWithoutReplacing(std::string_view from, std::string_view to);
// Removes a file or an empty directory. Returns 0 or errno.
int RemovePath(std::string_view path);
// Replaces the file at path with count bytes so that, whatever happens
// meanwhile (a crash, a kill, a full disk), the file holds either its old
// content or the new one whole: the bytes go to a uniquely named temporary
// file in the same folder, which is synced, given the target's permission
// bits (new files get the usual 0666 less the umask) and renamed over the
// target; then the folder is synced so the rename itself survives a crash.
// On failure the temporary file is removed and the target is untouched.
// Returns 0 or errno.
int ReplaceFileDurably(const std::string& path, const void* bytes, size_t count);
// The absolute path of path with every link, "." and ".." resolved
// (realpath); the path must exist. Returns 0 or errno.
int ResolvePath(std::string_view path, std::string* resolved);
// The system's description of an errno value.
std::string ErrorText(int error);

}  // namespace kw::platform
