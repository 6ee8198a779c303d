/*
 * Fills a FileInfo from one platform status call: the constructor runs Refresh, which throws on
 * failure and otherwise stores the Folder attribute bits, the size and the change time.
 */
#include "host/FileInfo.h"

#include "host/FileFailure.h"
#include "host/Folder.h"
#include "platform/FileSystem.h"
#include "serialization/TextView.h"

namespace kw {

FileInfo::FileInfo(const String& path) : path_(path) { Refresh(); }

void FileInfo::Refresh() {
  platform::FileStatus status;
  const int error = platform::GetStatus(ViewOf(path_), &status);
  if (error != 0) ThrowFileFailure("FileInfo::Refresh()", path_, error);
  attributes_ = Folder::AttributesOf(status);
  size_ = status.size;
  modified_ = status.modifiedNanoseconds;
}

}  // namespace kw
