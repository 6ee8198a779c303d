/*
 * Implements Folder on the platform's status, listing, rename and remove calls. ListNames checks
 * the path's status first, so a missing path and a non-directory fail with different messages,
 * then lists the names and sorts them with KeyOrder; List wraps those names into an attribute
 * list. MakePath gives each entry operation its full path, and AttributesOf turns a status into
 * the flag bits that GetAttributes, FileInfo and GetFlags use.
 */
#include "host/Folder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/FileFailure.h"
#include "serialization/AttributeList.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

// Pairs one attribute bit with the name GetFlags adds for it.
struct FlagName {
  uint32_t bit;
  const char* name;
};

// GetFlags emits names in this table's order.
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

// The order of an attribute list's keys (String's): unsigned bytes, and of a
// text and its proper prefix the longer first.
bool KeyOrder(const std::string& left, const std::string& right) {
  // Example: "ab" sorts before "a", "a" before "b", and an empty name before every other.
  if (right.empty()) return false;
  if (left.empty()) return true;
  const int order = std::memcmp(left.data(), right.data(), std::min(left.size(), right.size()));
  return order != 0 ? order < 0 : left.size() > right.size();
}

}  // namespace

AttributeList Folder::List() const {
  AttributeList entries;
  // In the list's order each entry goes to the end: no shifting per entry.
  for (const std::string& name : ListNames()) entries.Add(TextOf(name), String());
  return entries;
}

std::vector<std::string> Folder::ListNames() const {
  platform::FileStatus status;
  if (platform::GetStatus(ViewOf(path_), &status) != 0) {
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
  std::vector<std::string> names;
  const int error = platform::ListDirectory(ViewOf(path_), &names);
  if (error != 0) ThrowFileFailure("Folder::List()", path_, error);
  // KeyOrder puts the names in the attribute list's key order, which List relies on to append each
  // entry at the end.
  std::sort(names.begin(), names.end(), KeyOrder);
  return names;
}

AttributeList Folder::GetFlags(uint32_t attributes) {
  AttributeList flags;
  for (const FlagName& flag : kFlagNames) {
    // Set bits with no row in the table are ignored.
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
  // Example: path "/data/" and name "a\\b" join to "/data//a\\b", then become "/data//a/b" and
  // finally "/data/a/b".
  return full.Replace(String("\\"), String("/"), true).Replace(String("//"), String("/"), true);
}

void Folder::Rename(const String& oldName, const String& newName) const {
  const String from = MakePath(oldName);
  const String to = MakePath(newName);
  const int error = platform::RenamePath(ViewOf(from), ViewOf(to));
  if (error != 0) {
    TextBuilder paths;
    // Both paths fill the single path slot, so the message reads "Folder::Rename() failed for
    // '<from>' to '<to>': <reason>".
    paths.Add(from).Add("' to '").Add(to);
    ThrowFileFailure("Folder::Rename()", paths.ToString(), error);
  }
}

void Folder::Delete(const String& name) const {
  const String path = MakePath(name);
  const int error = platform::RemovePath(ViewOf(path));
  if (error != 0) ThrowFileFailure("Folder::Delete()", path, error);
}

uint32_t Folder::GetAttributes(const String& path) {
  platform::FileStatus status;
  const int error = platform::GetStatus(ViewOf(path), &status);
  if (error != 0) ThrowFileFailure("Folder::GetAttributes()", path, error);
  return AttributesOf(status);
}

uint32_t Folder::AttributesOf(const platform::FileStatus& status) {
  // Only kDirectory, kArchive, kReparsePoint, kReadOnly and kSparse can come from a status; the
  // other six constants are never set here.
  uint32_t flags = 0;
  if (status.isDirectory) flags |= kDirectory;
  if (status.isRegular) flags |= kArchive;
  if (status.isSymbolicLink) flags |= kReparsePoint;
  if (!status.ownerMayWrite) flags |= kReadOnly;
  if (status.isSparse) flags |= kSparse;
  return flags;
}

}  // namespace kw
