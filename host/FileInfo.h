#pragma once

// What the file system tells of one path at one moment: its attribute flags
// (the Folder constants), its size and the time of its last change. A
// snapshot; Refresh takes a new one.

#include <cstdint>

#include "foundation/Object.h"
#include "foundation/String.h"

namespace kw {

class FileInfo : public Object {
 public:
  FileInfo() = default;
  // Reads the path's state now; failure: FileException naming the path and
  // the system's reason.
  explicit FileInfo(const String& path);
  FileInfo* Clone() const override { return new FileInfo(*this); }

  // Reads the path's state again.
  void Refresh();

  String GetPath() const { return path_; }
  uint32_t GetAttributes() const { return attributes_; }
  uint64_t GetSize() const { return size_; }
  // Nanoseconds since 1970.
  int64_t GetModifiedTime() const { return modified_; }

 private:
  String path_;
  uint32_t attributes_ = 0;
  uint64_t size_ = 0;
  int64_t modified_ = 0;
};

}  // namespace kw
