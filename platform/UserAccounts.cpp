/*
 * Maps a uid to its account name or home directory. Under the root "/", it asks the system account
 * database through getpwuid_r, retrying with a larger buffer when the entry does not fit. Under
 * another host root, the name comes instead from scanning that root's passwd file text.
 */
#include "platform/UserAccounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"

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
    // ERANGE doubles the buffer, from 1024 bytes up to 1 MiB (1024, 2048, … 2^20); past that,
    // ERANGE is returned as the error.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == EINTR) continue;
    if (error != 0) return error;
    // No error but no entry means that no account has this uid.
    if (found == nullptr) return ENOENT;
    take(*found);
    return 0;
  }
}

// The name of uid in the password-file text (lines "name:password:uid:...").
bool NameInPasswordText(std::string_view text, uint32_t uid, std::string* name) {
  const std::string wanted = std::to_string(uid);
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(line, end - line);
    line = end + 1;
    const size_t first = row.find(':');
    const size_t second = first == std::string_view::npos ? first : row.find(':', first + 1);
    // Rows with fewer than three fields or an empty name are skipped; for example,
    // "root:x:0:0:..." gives the name "root" for uid 0.
    if (second == std::string_view::npos || first == 0) continue;
    const size_t third = row.find(':', second + 1);
    if (third == std::string_view::npos) continue;
    // The uid column is compared as text, so it must be written exactly as to_string writes it.
    if (row.substr(second + 1, third - second - 1) == wanted) {
      name->assign(row.substr(0, first));
      return true;
    }
  }
  return false;
}

}  // namespace

int UserNameOf(uint32_t uid, std::string* name) {
  // Another root's processes belong to that root's accounts.
  if (HostRoot() != "/") {
    std::string text;
    const int error = ReadWholeFile(HostPath("/etc/passwd"), &text);
    if (error != 0) return error;
    return NameInPasswordText(text, uid, name) ? 0 : ENOENT;
  }
  return LookUp(uid, [name](const passwd& entry) { name->assign(entry.pw_name); });
}

int HomeDirectoryOf(uint32_t uid, std::string* home) {
  return LookUp(uid, [home](const passwd& entry) {
    home->assign(entry.pw_dir == nullptr ? "" : entry.pw_dir);
  });
}

uint32_t CurrentUserId() { return static_cast<uint32_t>(::getuid()); }

}  // namespace kw::platform
