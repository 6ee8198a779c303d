/*
 * Implements File so that each read, write, size query and search opens its own platform handle
 * through Open, works at the stored position and then lets the handle go, so nothing stays open
 * between calls. Reads go through ReadThrough, which clamps the request to the bytes left after
 * the offset and trims the buffer to what was actually read. Put and Append share WriteAt. Open
 * picks the open mode from the access kind and the position, and every failure becomes a
 * FileException naming the path.
 */
#include "host/File.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/FileFailure.h"
#include "host/Folder.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

// Reads of a whole file go in pieces of this size within one opening.
constexpr uint64_t kLargestRead = std::numeric_limits<unsigned>::max();

// Builds the "<what> File: <path>" exception for callers to throw; it does not throw itself.
FileException FileFailure(const char* what, const String& path) {
  TextBuilder message;
  message.Add(what).Add(" File: ").Add(path);
  return FileException(message.ToString());
}

uint64_t SizeOf(const platform::FileHandle& handle, const String& path) {
  uint64_t size = 0;
  // A nonzero result from the handle's Size call fails the whole operation.
  if (handle.Size(&size) != 0) throw FileFailure("Unable to get end position.", path);
  return size;
}

// Reads up to count bytes at offset through an open handle on a file of
// size bytes.
Buffer ReadThrough(const platform::FileHandle& handle, int64_t offset, uint64_t count,
                   uint64_t size, const String& path) {
  // Example: a 100-byte file, offset 90 and count 50 give available 10 and wanted 10; an offset at
  // or past the end gives wanted 0 and an empty buffer without touching the handle.
  const uint64_t start = static_cast<uint64_t>(offset);
  const uint64_t available = size > start ? size - start : 0;
  const uint64_t wanted = std::min(count, available);
  if (wanted == 0) return Buffer();
  // A read longer than the largest unsigned value fails, since the Buffer length below is
  // unsigned.
  if (wanted > kLargestRead) throw FileFailure("Unable to read the file at once.", path);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[wanted]);
  size_t read = 0;
  const int error = handle.ReadAt(start, bytes.get(), wanted, &read);
  if (error != 0) ThrowFileFailure("File::Read()", path, error);
  // The buffer takes ownership of the array; after a short read SubBuffer keeps only the bytes
  // read.
  Buffer result = Buffer::Adopt(bytes.release(), static_cast<unsigned>(read));
  if (read == wanted) return result;
  return result.SubBuffer(0, static_cast<unsigned>(read));
}

}  // namespace

File::File(const String& path) : DataSource(URL(path)), path_(path) {}

platform::FileHandle File::Open(const String& mode, Access access) const {
  platform::FileOpenMode openMode = platform::FileOpenMode::kRead;
  if (access == Access::kAppend) openMode = platform::FileOpenMode::kAppend;
  if (access == Access::kWrite) {
    // Writing at position 0 truncates, so a first Put replaces the content while later Puts
    // continue at their position.
    openMode = position_ == 0 ? platform::FileOpenMode::kWriteTruncate
                              : platform::FileOpenMode::kWrite;
  }
  platform::FileHandle handle;
  // mode is used only in the message; the open mode comes from access.
  if (handle.Open(ViewOf(path_), openMode) != 0) {
    TextBuilder message;
    message.Add("File '").Add(path_).Add("' could not be opened with flags '").Add(mode).Add("'");
    throw FileException(message.ToString());
  }
  return handle;
}

Buffer File::Read(unsigned count) {
  const platform::FileHandle handle = Open(GetReadMode(), Access::kRead);
  Buffer bytes = ReadThrough(handle, position_, count, SizeOf(handle, path_), path_);
  position_ += bytes.Length();
  return bytes;
}

Buffer File::ReadAll() {
  const platform::FileHandle handle = Open(GetReadMode(), Access::kRead);
  Buffer bytes = ReadThrough(handle, position_, std::numeric_limits<uint64_t>::max(),
                             SizeOf(handle, path_), path_);
  position_ += bytes.Length();
  return bytes;
}

Buffer File::ReadAt(int64_t position, unsigned count) {
  const int64_t kept = position_;
  // SetPosition turns a negative position into 0; the earlier position comes back both on success
  // and when Read throws.
  SetPosition(position);
  try {
    Buffer bytes = Read(count);
    position_ = kept;
    return bytes;
  } catch (...) {
    position_ = kept;
    throw;
  }
}

void File::WriteAt(const Buffer& data, const String& mode, Access access) {
  platform::FileHandle handle = Open(mode, access);
  int error = handle.WriteAt(static_cast<uint64_t>(position_), data.Data(), data.Length());
  // A failing close can be the first report of a lost write.
  const int closeError = handle.Close();
  // The write error takes precedence; a close error is reported only when the write itself
  // succeeded.
  if (error == 0) error = closeError;
  if (error != 0) {
    ThrowFileFailure(access == Access::kAppend ? "File::Append()" : "File::Put()", path_, error);
  }
  // The position advances only after both the write and the close succeeded.
  position_ += data.Length();
}

void File::Put(const Buffer& data) { WriteAt(data, GetWriteMode(), Access::kWrite); }

void File::Append(const Buffer& data) { WriteAt(data, GetAppendMode(), Access::kAppend); }

int64_t File::GetSize() const {
  const platform::FileHandle handle = Open(GetReadMode(), Access::kRead);
  return static_cast<int64_t>(SizeOf(handle, path_));
}

int64_t File::Find(int64_t start, const Buffer& bytes) {
  if (!bytes.NotEmpty()) {
    throw NotInitializedException(String("The buffer you want to look for is empty."));
  }
  const std::string_view wanted(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
  const platform::FileHandle handle = Open(GetReadMode(), Access::kRead);
  const uint64_t size = SizeOf(handle, path_);
  // A negative start searches from 0; the stored position is not where the search begins.
  int64_t offset = std::max<int64_t>(start, 0);
  for (;;) {
    // Example: chunk size 80 and a 5-byte pattern give chunks at 0, 76, 152, so the last 4 bytes
    // of each chunk are searched again with the next one.
    const Buffer chunk = ReadThrough(handle, offset, chunkSize_, size, path_);
    // A chunk shorter than the pattern, including the empty one at the end, ends the search.
    if (chunk.Length() < bytes.Length()) break;
    const std::string_view text(reinterpret_cast<const char*>(chunk.Data()), chunk.Length());
    const size_t hit = text.find(wanted);
    if (hit != std::string_view::npos) {
      position_ = offset + static_cast<int64_t>(hit) + bytes.Length();
      return offset + static_cast<int64_t>(hit);
    }
    // Overlap the next chunk by one byte less than the pattern.
    offset += chunk.Length() - (bytes.Length() - 1);
  }
  throw ItemNotFoundException(String("Buffer not found in file."));
}

std::vector<int64_t> File::FindAll(const Buffer& bytes, int64_t start, unsigned maxCount) {
  std::vector<int64_t> offsets;
  while (offsets.size() < maxCount) {
    try {
      // start moves past the whole match, so overlapping occurrences are skipped: searching "aaa"
      // for "aa" yields only offset 0.
      const int64_t offset = Find(start, bytes);
      offsets.push_back(offset);
      start = offset + bytes.Length();
    } catch (const ItemNotFoundException&) {
      break;
    }
  }
  return offsets;
}

// A Folder with an empty path makes MakePath use path_ alone, with its slashes normalized.
void File::Delete() { Folder().Delete(path_); }

}  // namespace kw
