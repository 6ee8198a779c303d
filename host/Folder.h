#pragma once

// A directory of the file system: lists its entries with their attribute
// flags, builds entry paths, renames and deletes entries.
//
//   Folder logs("/var/lib/kestrelward");
//   logs.Rename("old.kwl", "new.kwl");   // "/var/lib/kestrelward/old.kwl" -> ...
//
// Attribute flags use the bit values of the original platform's file
// attributes (FILE_ATTRIBUTE_*), derived from lstat as the constants below say.
// Used by one thread at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "foundation/String.h"
#include "platform/FileSystem.h"

namespace kw {

class AttributeList;

class Folder : public Object {
 public:
  static constexpr uint32_t kReadOnly = 0x1;         // the owner may not write
  static constexpr uint32_t kSystem = 0x4;
  static constexpr uint32_t kDirectory = 0x10;       // a directory, or a link to one
  static constexpr uint32_t kArchive = 0x20;         // a regular file
  static constexpr uint32_t kTemporary = 0x100;
  static constexpr uint32_t kSparse = 0x200;         // fewer blocks than the size needs
  static constexpr uint32_t kReparsePoint = 0x400;   // a symbolic link
  static constexpr uint32_t kCompressed = 0x800;
  static constexpr uint32_t kOffline = 0x1000;
  static constexpr uint32_t kNotContentIndexed = 0x2000;
  static constexpr uint32_t kEncrypted = 0x4000;

  Folder() = default;
  explicit Folder(const String& path) : path_(path) {}
  Folder* Clone() const override { return new Folder(*this); }

  String GetPath() const { return path_; }

  // One attribute per directory entry ("." and ".." included), named by the
  // entry's name, with an empty value. A path that cannot be examined, or is
  // not a directory, fails with FileException.
  AttributeList List() const;
  // The entry names of List, in its order ("." and ".." included),
  // without an attribute per entry: the form for long listings. Fails as
  // List.
  std::vector<std::string> ListNames() const;
  // The flag names of the set bits, each an attribute with an empty value:
  // "Archive", "Compressed", "Directory", "Encrypted", "Not Content
  // Indexed", "Offline", "ReadOnly", "ReparsePoint", "Sparse", "System",
  // "Temporary".
  static AttributeList GetFlags(uint32_t attributes);

  // The full name of an entry: the folder path, "/" and name (name alone for
  // an empty folder path); then every "\" becomes "/" and every doubled "//"
  // a single "/".
  String MakePath(const String& name) const;
  // Renames the entry oldName to newName (both made full with MakePath).
  // Failure: FileException naming both paths and the system's reason.
  void Rename(const String& oldName, const String& newName) const;
  // Deletes the file or empty directory name (made full with MakePath).
  // Failure: FileException naming the path and the system's reason.
  void Delete(const String& name) const;

  // The attribute flags of path (see the constants). Failure:
  // FileException naming the path and the system's reason.
  static uint32_t GetAttributes(const String& path);
  // The attribute flags that a file-system status stands for.
  static uint32_t AttributesOf(const platform::FileStatus& status);

 private:
  String path_;
};

}  // namespace kw
