#include "host/Folder.h"

#include <algorithm>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

struct FlagName {
  uint32_t bit;
  const char* name;
};

constexpr FlagName kFlagNames[] = {
    {Folder::kArchive, "Archive"},
    {Folder::kCompressed, "Compressed"},
    {Folder::kDirectory, "Directory"},
    {Folder::kEncrypted, "Encrypted"},
    {Folder::kNotContentIndexed, "Not Content Indexed"},
    {Folder::kOffline, "Offline"},
    {Folder::kReadOnly, "ReadOnly"},
    {Folder::kReparsePoint, "ReparsePoint"},
    {Folder::kSparse, "Sparse"},
    {Folder::kSystem, "System"},
    {Folder::kTemporary, "Temporary"},
};

}  // namespace

AttributeList Folder::List() const {
  platform::FileStatus status;
  if (platform::GetStatus(path_, &status) != 0) {
    TextBuilder message;
    message.Add("Win32 operating system call to retrieve directory file attributes has failed.  "
                "Directory '")
        .Add(path_)
        .Add("' may not exist, or it this user may not have permission to access it.");
    throw FileException(message.ToString());
  }
  if (!status.isDirectory) {
    TextBuilder message;
    message.Add("The path named: ")
        .Add(path_)
        .Add(" could not be opened as a directory.  There may be a non-directory listing (such "
             "as a file or link) at this locality.");
    throw FileException(message.ToString());
  }
  std::vector<String> names;
  const int error = platform::ListDirectory(path_, &names);
  if (error != 0) platform::ThrowFileFailure("Folder::List()", path_, error);
  AttributeList entries;
  // In the list's order each entry goes to the end: no shifting per entry.
  std::sort(names.begin(), names.end());
  for (String& name : names) entries.Add(std::move(name), String());
  return entries;
}

AttributeList Folder::GetFlags(uint32_t attributes) {
  AttributeList flags;
  for (const FlagName& flag : kFlagNames) {
    if ((attributes & flag.bit) != 0) flags.Add(String(flag.name), String());
  }
  return flags;
}

String Folder::MakePath(const String& name) const {
  String full = name;
  if (path_.NotEmpty()) {
    TextBuilder joined(path_.Length() + name.Length() + 1);
    joined.Add(path_).Add('/').Add(name);
    full = joined.ToString();
  }
  return full.Replace(String("\\"), String("/"), true).Replace(String("//"), String("/"), true);
}

void Folder::Rename(const String& oldName, const String& newName) const {
  const String from = MakePath(oldName);
  const String to = MakePath(newName);
  const int error = platform::RenamePath(from, to);
  if (error != 0) {
    TextBuilder paths;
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
  if (!status.ownerMayWrite) flags |= kReadOnly;
  if (status.isSparse) flags |= kSparse;
  return flags;
}

}  // namespace kw
