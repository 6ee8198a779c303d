#pragma once

// Writes a file that replaces another at once: the content goes to a
// temporary file beside the target, which Commit renames over it. A reader
// sees the old file or the whole new one, never a part. Without Commit the
// temporary file is removed and the target stays as it was.
//
//   ReplacementFile file;
//   if (file.Open(path).empty()) { file.Write(text); error = file.Commit(); }

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace kw::agent {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // Each call returns empty on success or the failure's text; after a
  // failure, later calls fail too.
  std::string Open(const std::string& path);
  std::string Write(std::string_view bytes);
  std::string Commit();

 private:
  std::string Fail(const char* operation, const std::string& path, int error);

  std::string path_;
  std::string temporaryPath_;
  platform::FileHandle file_;
  uint64_t offset_ = 0;
  std::string error_;
};

// Replaces the file at path by content. Returns empty or the failure's text.
std::string ReplaceFileContent(const std::string& path, std::string_view content);

}  // namespace kw::agent
