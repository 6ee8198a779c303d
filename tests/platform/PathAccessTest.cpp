/*
 * Tests path helpers. MakeDirectories creates each missing directory on a path with the given
 * mode, accepting doubled and trailing slashes and paths that already exist. It fails with ENOTDIR
 * when a file is in the way and with EINVAL for a path containing a zero byte. UserHome prefers
 * the HOME variable and falls back to the password database when it is empty.
 */
#include "platform/PathAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/ProcessIdentity.h"
#include "platform/UserAccounts.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

TEST(PathAccessTest, MakesMissingParentsWithTheMode) {
  TemporaryDirectory directory;
  // The doubled slash in "b//c" must be accepted as a single separator.
  const std::string path = (directory.Path() / "a/b//c").string();
  // Clearing the creation mask makes the created modes come out exactly 0700; the old mask is
  // restored after the calls.
  const unsigned old = platform::SetFileCreationMask(0);
  EXPECT_EQ(platform::MakeDirectories(path, 0700), 0);
  EXPECT_EQ(platform::MakeDirectories(path + "/", 0700), 0);  // existing: fine
  platform::SetFileCreationMask(old);
  for (const char* made : {"a", "a/b", "a/b/c"}) {
    platform::PathOwnership ownership;
    ASSERT_EQ(platform::GetOwnership((directory.Path() / made).string(), &ownership), 0) << made;
    EXPECT_TRUE(ownership.isDirectory) << made;
    EXPECT_EQ(ownership.mode, 0700u) << made;
    EXPECT_EQ(ownership.ownerId, platform::CurrentUserId()) << made;
  }
}

TEST(PathAccessTest, AFileInThePathFails) {
  TemporaryDirectory directory;
  directory.Write("file", "x");
  EXPECT_EQ(platform::MakeDirectories((directory.Path() / "file").string(), 0700), ENOTDIR);
  // A file used as a parent fails with ENOTDIR just as the file itself does.
  EXPECT_EQ(platform::MakeDirectories((directory.Path() / "file/sub").string(), 0700), ENOTDIR);
  EXPECT_EQ(platform::MakeDirectories(std::string("a\0b", 3), 0700), EINVAL);
}

TEST(PathAccessTest, UserHomePrefersTheEnvironment) {
  const char* old = std::getenv("HOME");
  const std::string saved = old == nullptr ? "" : old;
  setenv("HOME", "/some/where", 1);
  EXPECT_EQ(platform::UserHome().value_or(""), "/some/where");
  setenv("HOME", "", 1);
  // The password database's entry stands in.
  EXPECT_TRUE(platform::UserHome().has_value());
  // HOME is restored, or unset if it was absent, so later tests see the original environment.
  if (old != nullptr) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace kw
