#include "platform/UserAccounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kw::platform {
namespace {

// Looks uid up, growing the buffer while the entry does not fit; hands the
// found entry to take.
template <class Take>
int LookUp(uint32_t uid, Take take) {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry;
    passwd* found = nullptr;
    const int error = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(),
                                   &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == EINTR) continue;
    if (error != 0) return error;
    if (found == nullptr) return ENOENT;
    take(*found);
    return 0;
  }
}

}  // namespace

int UserNameOf(uint32_t uid, std::string* name) {
  return LookUp(uid, [name](const passwd& entry) { name->assign(entry.pw_name); });
}

int HomeDirectoryOf(uint32_t uid, std::string* home) {
  return LookUp(uid, [home](const passwd& entry) {
    home->assign(entry.pw_dir == nullptr ? "" : entry.pw_dir);
  });
}

uint32_t CurrentUserId() { return static_cast<uint32_t>(::getuid()); }

}  // namespace kw::platform
