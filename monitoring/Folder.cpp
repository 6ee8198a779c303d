/*
 * Resolves names against the folder's path and performs file operations on them. MakePath joins
 * path_ and the name with "/" and normalizes separators, and Rename and Delete use its result.
 * Failures are reported through ThrowFileFailure with the resolved paths. GetAttributes turns a
 * platform file status into attribute flags.
 */
#include "monitoring/Folder.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

String Folder::MakePath(const String& name) const {
  String full = name;
  if (path_.NotEmpty()) {
    TextBuilder joined(path_.Length() + name.Length() + 1);
    joined.Add(path_).Add('/').Add(name);
    full = joined.ToString();
  }
  // Backslashes become "/" and doubled slashes collapse: path "/tmp" with name "a\b" gives
  // "/tmp/a/b", and path "/tmp/" with name "x" gives "/tmp//x", then "/tmp/x".
  return full.Replace(String("\\"), String("/"), true).Replace(String("//"), String("/"), true);
}

void Folder::Rename(const String& oldName, const String& newName) const {
  const String from = MakePath(oldName);
  const String to = MakePath(newName);
  const int error = platform::RenamePath(from, to);
  if (error != 0) {
    TextBuilder paths;
    // The message reads from-path "' to '" to-path, so both resolved paths appear in the failure.
    paths.Add(from).Add("' to '").Add(to);
    platform::ThrowFileFailure("Folder::Rename()", paths.ToString(), error);
  }
}

void Folder::Delete(const String& name) const {
  const String path = MakePath(name);
  const int error = platform::RemovePath(path);
  if (error != 0) platform::ThrowFileFailure("Folder::Delete()", path, error);
}

uint32_t Folder::GetAttributes(const String& path) {
  platform::FileStatus status;
  const int error = platform::GetStatus(path, &status);
  if (error != 0) platform::ThrowFileFailure("Folder::GetAttributes()", path, error);
  return AttributesOf(status);
}

uint32_t Folder::AttributesOf(const platform::FileStatus& status) {
  uint32_t flags = 0;
  if (status.isDirectory) flags |= kDirectory;
  if (status.isRegular) flags |= kArchive;
  if (status.isSymbolicLink) flags |= kReparsePoint;
  // Read-only means the owner lacks write permission; the permissions of group and others are not
  // consulted.
  if (!status.ownerMayWrite) flags |= kReadOnly;
  if (status.isSparse) flags |= kSparse;
  return flags;
}

}  // namespace kw
