#pragma once

// The account database of the host system (getpwuid_r): the stand-in for
// account lookups by security identifier.
//
//   std::string name;
//   int error = UserNameOf(uid, &name);   // 0, ENOENT (no account) or errno

#include <cstdint>
#include <string>

namespace kw::platform {

// The account name of uid. Returns 0, ENOENT when no account has that uid,
// or the errno of a failing lookup. Under another host root than "/", the
// accounts are those of etc/passwd under that root (no file: ENOENT).
int UserNameOf(uint32_t uid, std::string* name);
// The home directory of uid's account; returns as UserNameOf.
int HomeDirectoryOf(uint32_t uid, std::string* home);
// The real user id of this process.
uint32_t CurrentUserId();

}  // namespace kw::platform
