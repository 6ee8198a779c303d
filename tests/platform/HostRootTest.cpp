/*
 * Tests the host root. HostRoot is "/" by default, and a ScopedHostRoot sets another root for its
 * scope, dropping a trailing slash, treating an empty root as "/" and restoring the previous root
 * when the scope ends. HostPath prefixes paths with the root. Registry roots and user-name lookups
 * also resolve through the current root, so a directory can stand in for another host.
 */
#include "platform/HostRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/RegistryTree.h"
#include "platform/UserAccounts.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw::platform {
namespace {

TEST(HostRootTest, DefaultRootLeavesPathsAlone) {
  EXPECT_EQ(HostRoot(), "/");
  EXPECT_EQ(HostPath("/proc/meminfo"), "/proc/meminfo");
}

TEST(HostRootTest, ScopedRootPrefixesPathsAndRestores) {
  {
    // The trailing slash is dropped: "/tmp/fixture/" gives "/tmp/fixture", and "/proc/net/tcp"
    // becomes "/tmp/fixture/proc/net/tcp".
    ScopedHostRoot fixture("/tmp/fixture/");
    EXPECT_EQ(HostRoot(), "/tmp/fixture");
    EXPECT_EQ(HostPath("/proc/net/tcp"), "/tmp/fixture/proc/net/tcp");
    // A relative path gets a separator added between the root and the path.
    EXPECT_EQ(HostPath("etc/passwd"), "/tmp/fixture/etc/passwd");
    {
      // An empty root means the default "/", and the outer root returns when this scope ends.
      ScopedHostRoot inner("");
      EXPECT_EQ(HostRoot(), "/");
    }
    EXPECT_EQ(HostRoot(), "/tmp/fixture");
  }
  EXPECT_EQ(HostRoot(), "/");
}

// Another root is another host: its registry stand-in and its accounts.
TEST(HostRootTest, RegistryRootsAndAccountNamesComeFromTheRoot) {
  test::TemporaryDirectory root;
  std::filesystem::create_directory(root.Path() / "etc");
  // The third line has no fields; the lookups below still find the valid entries around it.
  root.Write("etc/passwd", "root:x:0:0:root:/root:/bin/bash\n"
                           "mallory:x:1001:1001::/home/mallory:/bin/sh\n"
                           "broken line\n");
  ScopedHostRoot fixture(root.Path().string());
  const std::string base = root.Path().string();
  // The hive names map to the root itself, to its home directory and to its proc directory; an
  // unknown name gives an empty string.
  EXPECT_EQ(DefaultRegistryRoot("HKEY_LOCAL_MACHINE"), base + "/");
  EXPECT_EQ(DefaultRegistryRoot("HKEY_USERS"), base + "/home");
  EXPECT_EQ(DefaultRegistryRoot("HKEY_DYN_DATA"), base + "/proc");
  EXPECT_EQ(DefaultRegistryRoot("HKEY_NOTHING"), "");
  std::string name;
  EXPECT_EQ(UserNameOf(1001, &name), 0);
  EXPECT_EQ(name, "mallory");
  EXPECT_EQ(UserNameOf(0, &name), 0);
  EXPECT_EQ(name, "root");
  // A user id with no entry gives ENOENT, as does a missing passwd file below.
  EXPECT_EQ(UserNameOf(1000, &name), ENOENT);
  std::filesystem::remove(root.Path() / "etc/passwd");
  EXPECT_EQ(UserNameOf(0, &name), ENOENT);
}

}  // namespace
}  // namespace kw::platform
