#pragma once

// A positioned byte file. No file stays open between operations: each
// operation opens the file, works at the current position and closes it, so
// the object's only state is its position.
//
//   File log("/var/lib/kw/KestrelwardEventLog.kwl");
//   log.Append(Buffer("line\r\n"));       // position advances by 6
//   Buffer all = log.ReadAt(0, 1000);     // position kept
//
// A write through Put lands at the position: at position 0 the file is
// emptied first, later Puts continue it, so a stream that relays several
// blocks into a File leaves all of them in it.
//
// Opening failures throw FileException "File '<path>' could not be opened
// with flags '<mode>'". Used by one thread at a time.

#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "host/FileInfo.h"
#include "net/DataSource.h"
#include "platform/FileSystem.h"

namespace kw {

class File : public DataSource {
 public:
  static constexpr unsigned kDefaultChunkSize = 80;

  File() = default;
  // The file at path; its location is the URL of the path.
  explicit File(const String& path);
  File* Clone() const override { return new File(*this); }

  // Everything from the position to the end; the position moves to the end.
  Buffer ReadAll() override;
  // Up to count bytes at the position, which advances by the count read. At
  // the end of the file: an empty buffer, position unchanged.
  Buffer Read(unsigned count) override;
  // Writes data at the position (emptying the file first when the position
  // is 0) and advances the position by its length.
  void Put(const Buffer& data) override;
  // Writes data at the end of the file and advances the position by its
  // length.
  void Append(const Buffer& data) override;
  // Position 0.
  void Reset() override { position_ = 0; }

  virtual String GetReadMode() const { return String("rb"); }
  virtual String GetWriteMode() const { return String("wb"); }
  virtual String GetAppendMode() const { return String("ab"); }
  // Read(count) at position (a negative one counts as 0); the position is
  // kept.
  virtual Buffer ReadAt(int64_t position, unsigned count);
  // The file's attributes, size and time of last change.
  virtual FileInfo GetInfo() const { return FileInfo(path_); }

  String GetPath() const { return path_; }
  int64_t GetPosition() const { return position_; }
  void SetPosition(int64_t position) { position_ = position < 0 ? 0 : position; }
  unsigned GetChunkSize() const { return chunkSize_; }
  void SetChunkSize(unsigned size) { chunkSize_ = size; }

  // The file's size; failure after opening: FileException "Unable to get end
  // position. File: <path>".
  int64_t GetSize() const;
  // The position is before the end of the file.
  bool HasMore() const { return position_ < GetSize(); }

  // The first offset at or after start where bytes occur, searched in
  // chunks of the chunk size that overlap by one byte less than bytes, so a
  // match across a chunk border is found. The position becomes the offset +
  // the length of bytes. Empty bytes: NotInitializedException "The buffer
  // you want to look for is empty."; no match (also when bytes are longer
  // than a chunk): ItemNotFoundException "Buffer not found in file."
  int64_t Find(int64_t start, const Buffer& bytes);
  int64_t Find(const Buffer& bytes) { return Find(0, bytes); }
  // The offsets of successive matches from start, each search starting
  // after the previous match, until none is left or maxCount are found.
  std::vector<int64_t> FindAll(const Buffer& bytes, int64_t start, unsigned maxCount);

  // Deletes the file (see Folder::Delete).
  void Delete();

 private:
  enum class Access { kRead, kWrite, kAppend };
  platform::FileHandle Open(const String& mode, Access access) const;
  void WriteAt(const Buffer& data, const String& mode, Access access);

  String path_;
  // Kept in 64 bits, so files beyond 4 GB are read where they are asked.
  int64_t position_ = 0;
  unsigned chunkSize_ = kDefaultChunkSize;
};

}  // namespace kw
