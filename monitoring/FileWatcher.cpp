/*
 * Narrows FolderWatcher's notifications to one file. After each directory change, ShouldNotify
 * rereads the file's information and reports a change only when its presence or modification time
 * differs. SetLocation rereads the information so the baseline belongs to the new file.
 */
#include "monitoring/FileWatcher.h"

#include "foundation/Exception.h"

namespace kw {

bool FileWatcher::ShouldNotify() {
  const bool wasPresent = present_;
  const int64_t before = information_.GetModifiedTime();
  ReadInformation();
  return present_ != wasPresent || information_.GetModifiedTime() != before;
}

void FileWatcher::SetLocation(const URL& location) {
  FolderWatcher::SetLocation(location);
  ReadInformation();
}

void FileWatcher::ReadInformation() {
  try {
    information_ = FileInfo(FileSystemPath(GetLocation().GetPath()));
    present_ = true;
  } catch (const FileException&) {
    information_ = FileInfo();  // missing (or unreadable) for now
    present_ = false;
  }
}

}  // namespace kw
