/*
 * Finds the folder of the library's files, from KESTRELWARD_HOME when it is set and not empty, or
 * else from the path of the loaded library's own file.
 */
#include "platform/ModuleDirectory.h"

#include <dlfcn.h>

#include <cstdlib>

namespace kw::platform {

std::string ModulePath() {
  Dl_info info{};
  // Any symbol of this library leads dladdr to the library's own file.
  if (::dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return std::string();
  }
  return std::string(info.dli_fname);
}

std::string ModuleDirectory() {
  const char* home = std::getenv("KESTRELWARD_HOME");
  if (home != nullptr && home[0] != '\0') {
    std::string directory(home);
    if (directory.back() != '/') directory += '/';
    return directory;
  }
  const std::string path = ModulePath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Keeps the slash: "/opt/kw/libkw.so" gives "/opt/kw/"; a path with no slash, the empty one
  // included, gives an empty text.
  return path.substr(0, slash + 1);
}

}  // namespace kw::platform
