/*
 * Finds, creates, checks and locks the agent's home directory, and replaces files within it.
 * ResolveAgentHome picks the directory from the option, the environment or the user's home.
 * PrepareAgentHome creates it and then runs the same checks as CheckAgentHome. LockAgentHome takes
 * the lock file there, and IsAgentRunning tests that same file's lock. Each failure comes back as
 * a 'home ...: reason' string, and empty means success.
 */
#include "agent/AgentHome.h"

#include <cerrno>

#include "platform/FileSystem.h"
#include "platform/PathAccess.h"
#include "platform/ProcessIdentity.h"
#include "platform/UserAccounts.h"

namespace kw::agent {
namespace {

// Treats an empty string like an absent value, so an exported but empty variable falls through to
// the next source.
std::optional<std::string> NonEmpty(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

using platform::ErrorText;

std::string Failure(const std::string& home, const std::string& reason) {
  return "home '" + home + "': " + reason;
}

}  // namespace

std::string ResolveAgentHome(const std::optional<std::string>& option,
                             const EnvironmentLookup& environment,
                             const std::optional<std::string>& userHome) {
  if (auto home = NonEmpty(option)) return *home;
  if (auto home = NonEmpty(environment("KESTRELWARD_HOME"))) return *home;
  // '/var/lib/a:/var/lib/b' yields '/var/lib/a'; a value without ':' is used whole.
  if (auto home = NonEmpty(environment("STATE_DIRECTORY"))) {
    // systemd lists several directories separated by ':' when several are set.
    return home->substr(0, home->find(':'));
  }
  if (auto state = NonEmpty(environment("XDG_STATE_HOME"))) return HomeFile(*state, "kestrelward");
  if (auto home = NonEmpty(userHome)) return HomeFile(*home, ".local/state/kestrelward");
  // Empty when no source gives a home; PrepareAgentHome turns that into an error.
  return "";
}

std::string HomeFile(const std::string& home, const std::string& name) {
  // Avoids a doubled slash when home already ends in '/'.
  if (!home.empty() && home.back() == '/') return home + name;
  return home + "/" + name;
}

std::string PrepareAgentHome(const std::string& home) {
  if (home.empty()) return Failure(home, "no home can be told (set --home)");
  if (const int error = platform::MakeDirectories(home, 0700)) {
    return Failure(home, "cannot be created (" + ErrorText(error) + ")");
  }
  return CheckAgentHome(home);
}

std::string CheckAgentHome(const std::string& home) {
  platform::PathOwnership ownership;
  if (const int error = platform::GetOwnership(home, &ownership)) {
    return Failure(home, "cannot be examined (" + ErrorText(error) + ")");
  }
  if (!ownership.isDirectory) return Failure(home, "is not a directory");
  if (ownership.ownerId != platform::CurrentUserId()) {
    return Failure(home, "is owned by user " + std::to_string(ownership.ownerId) +
                             ", not by this user (" +
                             std::to_string(platform::CurrentUserId()) + ")");
  }
  // Others who may write there could plant links to files the agent then
  // writes through.
  if ((ownership.mode & 022) != 0) {
    // For mode 0775, 0775 & 022 is 020, so the home fails with 'mode 775'; 0700 and 0755 pass.
    return Failure(home, "is writable by group or others (mode " +
                             std::to_string((ownership.mode >> 6) & 7) +
                             std::to_string((ownership.mode >> 3) & 7) +
                             std::to_string(ownership.mode & 7) + ")");
  }
  if (const int error = platform::CheckDirectoryWritable(home)) {
    return Failure(home, "is not writable (" + ErrorText(error) + ")");
  }
  return "";
}

std::string LockAgentHome(const std::string& home, platform::FileLock* lock) {
  const std::string path = HomeFile(home, kLockFileName);
  const int error = lock->TryLock(path);
  if (error == 0) return "";
  // EWOULDBLOCK means the lock is already held. The holder's pid is read from the lock file and
  // shown as 'unknown' when ReadLockHolder gives 0 or less.
  if (error == EWOULDBLOCK) {
    const long holder = platform::ReadLockHolder(path);
    return Failure(home, "another agent runs on it (pid " +
                             (holder > 0 ? std::to_string(holder) : std::string("unknown")) +
                             ")");
  }
  return Failure(home, "its lock file '" + path + "' cannot be taken (" + ErrorText(error) + ")");
}

bool IsAgentRunning(const std::string& home) {
  return platform::IsFileLocked(HomeFile(home, kLockFileName));
}

std::string ReplaceFileContent(const std::string& path, std::string_view content) {
  // A platform error of 0 means success; any other value is turned into its text in the message.
  const int error = platform::ReplaceFileDurably(path, content.data(), content.size());
  return error == 0 ? "" : "Replacing '" + path + "' failed: " + ErrorText(error);
}

}  // namespace kw::agent
