#pragma once

// Reads one registry location: the names of a key's subkeys and its values.
// The registry is a tree of directories (platform/RegistryTree.h); each root
// key maps to a directory, by default as RegistryTree says, overridden by
// the optional "KestrelwardRegistryConfig.kwl" in the module directory (a
// "SERIALIZE" attribute list of root name -> directory, read at each Open).
//
//   RegistryAccess registry;
//   List<NewString> items = registry.GetValues("HKEY_LOCAL_MACHINE\\etc\\kestrelward");
//   // subkey names sorted, then "name=data" per value ("name" for empty data)
//
// Locations are root + "\" + subkey path; empty components ("\\", a
// trailing "\") are ignored. One thread at a time uses an object.

#include <string>

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/Object.h"
#include "platform/RegistryTree.h"
#include "serialization/AttributeList.h"

namespace kw {

class RegistryAccess : public Object {
 public:
  RegistryAccess() = default;
  // A copy has no key open.
  RegistryAccess(const RegistryAccess& other);
  RegistryAccess& operator=(const RegistryAccess& other);
  ~RegistryAccess() override;
  RegistryAccess* Clone() const override { return new RegistryAccess(*this); }

  // The subkey names of location sorted by bytes, then one item per value
  // in ReadValues' order: the plain parser's attribute text, "name=data",
  // or "name" alone for empty data. Fails as Open, ListSubkeys and
  // ListValueNames.
  List<NewString> GetValues(const NewString& location);

  // The registry's own result codes, as the original platform numbers them.
  static constexpr long kSuccess = 0;
  static constexpr long kFileNotFound = 2;
  static constexpr long kAccessDenied = 5;
  static constexpr long kMoreData = 234;
  static constexpr long kNoMoreItems = 259;

 private:
  friend class RegistryAccessTest;

  void Open(const NewString& location);
  void Close();
  // The number of subkeys and values of the open key (one listing).
  void GetKeyInfo(const NewString& location, platform::RegistryKeyEntries* entries);
  List<NewString> ListSubkeys(const NewString& location);
  List<NewString> ListValueNames(const NewString& location);
  // Value name -> value text (ending at a zero byte).
  AttributeList ReadValues(const NewString& location);
  // The directory of root name; an unknown name fails with
  // NotImplementedException "The root key specified '<name>' is not
  // supported."
  std::string RootKey(const String& name) const;
  // Raises the failure that result code code stands for (nothing for 0).
  static void CheckError(long code);
  // CheckError for an errno value: ENOENT and ENOTDIR as 2, EACCES and EPERM
  // as 5; any other value is an unspecified error naming the errno.
  static void CheckSystemError(int error);

  bool open_ = false;
  platform::RegistryKey key_;
  std::string root_;
  NewString location_;
};

}  // namespace kw
