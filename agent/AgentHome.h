#pragma once

// The agent's home: the directory of every file the agent and the library
// write. Resolved from the command line and the environment, created private
// (0700 under umask 077), checked before anything is trusted to it, and
// locked so that one agent at a time runs on it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileLock.h"

namespace kw::agent {

// Looks up an environment variable; nothing when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// --home, else $KESTRELWARD_HOME, else $STATE_DIRECTORY, else
// $XDG_STATE_HOME/kestrelward, else <user home>/.local/state/kestrelward.
// Empty values count as unset. Empty result when no home can be told.
std::string ResolveAgentHome(const std::optional<std::string>& option,
                             const EnvironmentLookup& environment,
                             const std::optional<std::string>& userHome);

// The path of a file in the home.
std::string HomeFile(const std::string& home, const std::string& name);

inline constexpr char kLockFileName[] = "KestrelwardAgent.lock";
inline constexpr char kStatusFileName[] = "KestrelwardAgentStatus.kwl";
inline constexpr char kMonitoringLogName[] = "KestrelwardMonitoring.kwl";
inline constexpr char kEventLogName[] = "KestrelwardEventLog.kwl";

// Creates the home with its parents (mode 0700) and checks it: a directory,
// owned by this user, writable, not writable by group or others. Returns
// empty when usable, else "home '<path>': <reason>".
std::string PrepareAgentHome(const std::string& home);
// The same checks without creating anything.
std::string CheckAgentHome(const std::string& home);

// Takes the home's lock. Returns empty on success, else the message naming
// the holder's pid or the failure.
std::string LockAgentHome(const std::string& home, platform::FileLock* lock);
// Whether an agent holds the home's lock.
bool IsAgentRunning(const std::string& home);

// Replaces the file at path by content so that a reader, or the file after a
// crash, has the old file or the whole new one, never a part. Returns empty
// on success, else "Replacing '<path>' failed: <reason>".
std::string ReplaceFileContent(const std::string& path, std::string_view content);

}  // namespace kw::agent
