#pragma once

// The registry stand-in: a tree of directories. A key is a directory, a
// subkey a subdirectory, a value a regular file (its content) or a symbolic
// link (its target, also when the target is a directory). Every other entry
// kind (FIFOs, sockets, devices) and "." and ".." are neither.
//
//   RegistryKey key;
//   if (key.Open("/etc/kestrelward/run") == 0) {
//     RegistryKeyEntries entries;
//     key.List(&entries);
//     std::string data;
//     key.ReadValue(entries.values[0], &data);
//   }
//
// Functions return 0 or the errno of the failure and retry EINTR.

#include <cstddef>
#include <string>
#include <vector>

namespace kw::platform {

// At most this much of a value's data is read.
inline constexpr size_t kRegistryValueLimit = 64 * 1024;

struct RegistryKeyEntries {
  std::vector<std::string> subkeys;  // in the order the system gives them
  std::vector<std::string> values;
};

// The default directory of a root key name ("HKEY_LOCAL_MACHINE" -> "/",
// "HKEY_CURRENT_USER" -> $HOME, or the home directory of the account when
// $HOME is unset or empty, "HKEY_USERS" -> "/home", "HKEY_CLASSES_ROOT" ->
// "/usr/share/applications", "HKEY_DYN_DATA" -> "/proc"); empty for any
// other name. Each lies under the host root (HostRoot.h).
std::string DefaultRegistryRoot(const std::string& rootName);

// One open key directory. Move-only; one thread at a time.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  ~RegistryKey();

  // Opens the directory path, closing what was open. Returns 0 or errno
  // (ENOTDIR when path is no directory).
  int Open(const std::string& path);
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }

  // The subkeys and values of the key, read in one pass. Returns 0 or errno.
  int List(RegistryKeyEntries* entries) const;
  // The data of value name: a link's target, or at most
  // kRegistryValueLimit bytes of a regular file, read to its end (files of
  // /proc report size 0). The file is opened without following links and
  // without blocking, so a FIFO never hangs; anything not regular is ENOENT.
  // Returns 0 or errno.
  int ReadValue(const std::string& name, std::string* data) const;

 private:
  int descriptor_ = -1;
};

}  // namespace kw::platform
