#pragma once

// Who the process is: its id, its user's home, and the mask applied to the
// modes of the files it creates (the user's id is in UserAccounts.h).

#include <optional>
#include <string>

namespace kw::platform {

// The calling process's id.
long ProcessId();
// The home directory of the process's user: $HOME when set and not empty,
// else the password database's entry; nothing when neither tells.
std::optional<std::string> UserHome();
// Sets the file-creation mask (umask) and returns the previous one.
unsigned SetFileCreationMask(unsigned mask);
// Sets the environment variable name to value for this process (before any
// other thread runs: the environment is not guarded). Returns 0 or errno.
int SetEnvironmentValue(const std::string& name, const std::string& value);

}  // namespace kw::platform
