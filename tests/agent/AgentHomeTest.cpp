/*
 * Checks how the agent picks, creates, vets and locks its home folder. ResolveAgentHome is fed an
 * explicit option, a lookup over a per-case map and an optional user home. PrepareAgentHome
 * returns "" on success or a message naming the path and the reason. LockAgentHome and
 * IsAgentRunning both watch the same lock on a home. The last test runs the built program to see
 * such a message reach stderr with exit 1. Messages are compared whole, so any change of wording
 * fails these tests.
 */
#include "agent/AgentHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/ProcessIdentity.h"
#include "platform/UserAccounts.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Cases run from the strongest source down: option, KESTRELWARD_HOME, STATE_DIRECTORY,
// XDG_STATE_HOME, then the user home; each expected home doubles as the trace label.
TEST(AgentHomeTest, ResolutionOrder) {
  struct Case {
    std::optional<std::string> option;
    std::map<std::string, std::string> environment;
    std::optional<std::string> userHome;
    std::string home;
  };
  // An empty KESTRELWARD_HOME falls through to "/s". "/s:/t" keeps only its first entry. "/x/"
  // gives "/x/kestrelward" with no doubled slash. With nothing at all, the result is "".
  const Case cases[] = {
      {"/opt", {{"KESTRELWARD_HOME", "/k"}, {"STATE_DIRECTORY", "/s"}}, "/u", "/opt"},
      {std::nullopt, {{"KESTRELWARD_HOME", "/k"}, {"STATE_DIRECTORY", "/s"}}, "/u", "/k"},
      {std::nullopt, {{"KESTRELWARD_HOME", ""}, {"STATE_DIRECTORY", "/s"}}, "/u", "/s"},
      {std::nullopt, {{"STATE_DIRECTORY", "/s:/t"}}, "/u", "/s"},
      {std::nullopt, {{"XDG_STATE_HOME", "/x/"}}, "/u", "/x/kestrelward"},
      {std::nullopt, {}, "/u", "/u/.local/state/kestrelward"},
      {std::nullopt, {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    // The lookup reads only the case's map, so the test process's own environment cannot sway the
    // result; an absent name is nullopt, unlike a name set to "".
    const auto lookup = [&c](const std::string& name) -> std::optional<std::string> {
      auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(agent::ResolveAgentHome(c.option, lookup, c.userHome), c.home);
  }
}

TEST(AgentHomeTest, MadeWithParentsAndPrivate) {
  TemporaryDirectory directory;
  // Two parents of the home are missing, so preparing must create the whole chain.
  const fs::path home = directory.Path() / "state/deep/kestrelward";
  EXPECT_EQ(agent::PrepareAgentHome(home.string()), "");
  // Masking with perms::all compares only the mode bits: the home must end up exactly owner-only
  // (0700).
  EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(agent::PrepareAgentHome(home.string()), "");  // an existing home is fine
}

TEST(AgentHomeTest, UnusableHomesNameThePathAndTheReason) {
  TemporaryDirectory directory;
  directory.Write("file", "x");
  fs::create_directory(directory.Path() / "open");
  // fs::permissions replaces by default, so "open" is 0777 whatever the umask, and "group" below
  // is 0700|020 = 0720; the messages print these octal modes.
  fs::permissions(directory.Path() / "open", fs::perms::all);
  fs::create_directory(directory.Path() / "group");
  fs::permissions(directory.Path() / "group", fs::perms::owner_all | fs::perms::group_write);
  const std::string base = directory.Path().string() + "/";
  // "file/sub" fails because its parent is a regular file; the text in parentheses is the system's
  // error text. An empty path gets a hint to set --home.
  const std::pair<std::string, std::string> cases[] = {
      {base + "file", "home '" + base + "file': cannot be created (Not a directory)"},
      {base + "file/sub", "home '" + base + "file/sub': cannot be created (Not a directory)"},
      {base + "open", "home '" + base + "open': is writable by group or others (mode 777)"},
      {base + "group", "home '" + base + "group': is writable by group or others (mode 720)"},
      {"", "home '': no home can be told (set --home)"},
  };
  for (const auto& [home, message] : cases) {
    EXPECT_EQ(agent::PrepareAgentHome(home), message);
  }
}

TEST(AgentHomeTest, HomeOfAnotherUserIsRefused) {
  // Only root can hand a folder to another user with chown.
  if (platform::CurrentUserId() != 0) GTEST_SKIP() << "needs root to give a folder away";
  TemporaryDirectory directory;
  const fs::path home = directory.Path() / "theirs";
  fs::create_directory(home);
  // Owner-only mode means the group/others check passes, so only the ownership check can refuse
  // this home.
  fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
  int pid = 0;
  ASSERT_EQ(platform::ChildProcess::Spawn({"chown", "65534:65534", home.string()}, 0, 1, &pid), 0);
  ASSERT_EQ(platform::ChildProcess::Wait(pid), 0);
  EXPECT_EQ(agent::PrepareAgentHome(home.string()),
            "home '" + home.string() + "': is owned by user 65534, not by this user (0)");
}

TEST(AgentHomeTest, UnwritableHomeIsRefused) {
  // Root bypasses permission bits, so the writability check would not fail for it.
  if (platform::CurrentUserId() == 0) GTEST_SKIP() << "root may write anywhere";
  TemporaryDirectory directory;
  const fs::path home = directory.Path() / "locked";
  fs::create_directory(home);
  // Mode 0500 lets the owner list but not write, with no group or others bits, so only the
  // writability check fails.
  fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  EXPECT_EQ(agent::PrepareAgentHome(home.string()),
            "home '" + home.string() + "': is not writable (Permission denied)");
}

TEST(AgentHomeTest, SecondLockNamesTheHolder) {
  TemporaryDirectory directory;
  const std::string home = directory.Path().string();
  // Both locks live in this process, so the holder named by the refused second lock is this test's
  // own pid.
  platform::FileLock first, second;
  EXPECT_FALSE(agent::IsAgentRunning(home));
  ASSERT_EQ(agent::LockAgentHome(home, &first), "");
  EXPECT_TRUE(agent::IsAgentRunning(home));
  EXPECT_EQ(agent::LockAgentHome(home, &second),
            "home '" + home + "': another agent runs on it (pid " +
                std::to_string(platform::ProcessId()) + ")");
}

// Through the program: an unusable home exits 1 naming the path.
TEST(AgentHomeTest, ProgramExitsOneOnAnUnusableHome) {
  TemporaryDirectory directory;
  directory.Write("file", "x");
  const std::string home = (directory.Path() / "file").string();
  // --duration 1 bounds the run in case the home were accepted.
  const ProgramRun run = RunAgentProgram({"--home", home, "--duration", "1"}, directory);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "kestrelward-agent: home '" + home + "': cannot be created (Not a directory)\n");
}

}  // namespace
}  // namespace kw
