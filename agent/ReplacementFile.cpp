/*
 * Writes content to a temporary file beside the target, named with the process id, and renames it
 * over the target on Commit. The first failure is kept in error_ and returned by every later call.
 * The destructor removes any temporary file not yet renamed.
 */
#include "agent/ReplacementFile.h"

#include "agent/StandardText.h"
#include "platform/ProcessIdentity.h"

namespace kw::agent {

ReplacementFile::~ReplacementFile() {
  if (!temporaryPath_.empty()) {
    file_.Close();
    platform::RemovePath(temporaryPath_);
  }
}

std::string ReplacementFile::Fail(const char* operation, const std::string& path, int error) {
  error_ = std::string(operation) + " '" + path + "' failed: " + SystemErrorText(error);
  return error_;
}

std::string ReplacementFile::Open(const std::string& path) {
  path_ = path;
  // The process id keeps two writers of one target apart.
  const std::string temporary = path + ".tmp" + std::to_string(platform::ProcessId());
  if (const int error = file_.Open(temporary, platform::FileOpenMode::kWriteTruncate)) {
    return Fail("Creating", temporary, error);
  }
  // This is set only after a successful open, so a failed Open leaves nothing for the destructor
  // to remove.
  temporaryPath_ = temporary;
  return "";
}

std::string ReplacementFile::Write(std::string_view bytes) {
  if (!error_.empty() || temporaryPath_.empty()) return error_.empty() ? "not open" : error_;
  if (const int error = file_.WriteAt(offset_, bytes.data(), bytes.size())) {
    return Fail("Writing", temporaryPath_, error);
  }
  offset_ += bytes.size();
  return "";
}

std::string ReplacementFile::Commit() {
  if (!error_.empty() || temporaryPath_.empty()) return error_.empty() ? "not open" : error_;
  // Closing first means a close failure stops the rename.
  if (const int error = file_.Close()) return Fail("Writing", temporaryPath_, error);
  if (const int error = platform::RenamePath(temporaryPath_, path_)) {
    return Fail("Replacing", path_, error);
  }
  // Cleared so the destructor leaves the renamed file alone. After a failed rename it stays set,
  // and the temporary file is removed.
  temporaryPath_.clear();
  return "";
}

std::string ReplaceFileContent(const std::string& path, std::string_view content) {
  ReplacementFile file;
  std::string error = file.Open(path);
  if (error.empty()) error = file.Write(content);
  if (error.empty()) error = file.Commit();
  return error;
}

}  // namespace kw::agent
