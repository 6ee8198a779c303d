#include "platform/ModuleDirectory.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace kw::platform {

String ModulePath() {
  Dl_info info{};
  // Any symbol of this library leads dladdr to the library's own file.
  if (::dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return String();
  }
  return String(info.dli_fname);
}

String ModuleDirectory() {
  const char* home = std::getenv("KESTRELWARD_HOME");
  if (home != nullptr && home[0] != '\0') {
    String directory(home);
    if (home[std::strlen(home) - 1] != '/') directory.Append('/');
    return directory;
  }
  const String path = ModulePath();
  if (!path.Contains('/')) return String();
  return path.SubString(0, path.Find('/', path.Length() - 1, SEARCH_BACKWARD) + 1);
}

}  // namespace kw::platform
