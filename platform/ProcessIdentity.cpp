/*
 * Thin wrappers over POSIX calls for the process's id, its user's home directory, the umask and
 * the environment.
 */
#include "platform/ProcessIdentity.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kw::platform {

long ProcessId() { return static_cast<long>(::getpid()); }

std::optional<std::string> UserHome() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset and falls through to the password database.
  if (home != nullptr && *home != '\0') return std::string(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The buffer is fixed at 16384 bytes; an entry needing more makes getpwuid_r fail, which yields
  // nothing, as a missing entry does.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

unsigned SetFileCreationMask(unsigned mask) {
  // The previous mask is returned so callers can restore it.
  return static_cast<unsigned>(::umask(static_cast<mode_t>(mask)));
}

int SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0 ? 0 : errno;
}

}  // namespace kw::platform
