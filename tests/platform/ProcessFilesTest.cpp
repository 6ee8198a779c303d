/*
 * Tests process listing and per-process reads, both on the live system and under a ScopedHostRoot
 * that points the proc lookups at a temporary directory tree. ListProcessIds gives the numeric
 * entries. A ProcessDirectory must be opened with Open before Executable, ReadExecutable,
 * ReadStatus or ListDescriptorTargets are used, and those reads go through the directory it
 * opened. Failures come back as errno values such as ENOENT, with an empty string where no
 * executable can be read.
 */
#include "platform/ProcessFiles.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/HostRoot.h"
#include "platform/UserAccounts.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
using namespace kw::platform;
namespace fs = std::filesystem;

TEST(ProcessFilesTest, OwnProcessIsListedWithItsExecutableAndStatus) {
  std::vector<unsigned long> ids;
  ASSERT_EQ(ListProcessIds(&ids), 0);
  const unsigned long self = static_cast<unsigned long>(::getpid());
  // No host root is set here, so the listing is of the live table and must hold the test's own
  // pid.
  EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());

  ProcessDirectory process;
  ASSERT_EQ(process.Open(self), 0);
  // The expected path is the kernel's own link for this process, so the whole path string must
  // match.
  EXPECT_EQ(process.Executable(), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(ReadProcessExecutable(self), process.Executable());
  std::string status;
  ASSERT_EQ(process.ReadStatus(&status), 0);
  // Matching the newline before Uid ties the field to the start of a line, and the value after the
  // tab must be the real uid.
  EXPECT_NE(status.find("\nUid:\t" + std::to_string(::getuid())), std::string::npos);
}

// Under another host root, every numeric entry is a process and nothing else
// is; the walk has no upper limit (4100 is beyond the old 4096 slots).
TEST(ProcessFilesTest, FixtureRootListsEveryNumericEntryOnly) {
  TemporaryDirectory root;
  // Makes directories 1 to 4100. The names below must all be skipped: words, a mix of digits and
  // letters, a negative number and one too large for unsigned long.
  for (int id = 1; id <= 4100; ++id) fs::create_directories(root.Path() / "proc" / std::to_string(id));
  for (const char* other : {"self", "net", "12a", "-3", "99999999999999999999999"})
    fs::create_directories(root.Path() / "proc" / other);
  ScopedHostRoot fixture(root.Path().string());
  std::vector<unsigned long> ids;
  ASSERT_EQ(ListProcessIds(&ids), 0);
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), 4100u);
  EXPECT_EQ(ids.front(), 1u);
  EXPECT_EQ(ids.back(), 4100u);
}

TEST(ProcessFilesTest, LongLinkTargetIsReadWhole) {
  TemporaryDirectory root;
  std::string target = "/";
  while (target.size() < 4000) target += "very-long-directory-name/";
  target += "daemon";
  fs::create_directories(root.Path() / "proc" / "42");
  fs::create_symlink(target, root.Path() / "proc" / "42" / "exe");
  ScopedHostRoot fixture(root.Path().string());
  EXPECT_EQ(ReadProcessExecutable(42), target);
  std::string read;
  // Read by its full path without the host root, the same target comes back.
  EXPECT_EQ(ReadLinkTarget((root.Path() / "proc" / "42" / "exe").string(), &read), 0);
  EXPECT_EQ(read, target);
}

TEST(ProcessFilesTest, MissingProcessOrEntryGivesEmptyPathAndError) {
  TemporaryDirectory root;
  fs::create_directories(root.Path() / "proc" / "7");
  ScopedHostRoot fixture(root.Path().string());
  EXPECT_EQ(ReadProcessExecutable(8), "");
  ProcessDirectory process;
  // There is no entry 8, so Open fails with ENOENT. Entry 7 exists but has no exe or status, so
  // Open succeeds while the reads below give an empty path and ENOENT.
  EXPECT_EQ(process.Open(8), ENOENT);
  ASSERT_EQ(process.Open(7), 0);
  EXPECT_EQ(process.Executable(), "");
  std::string path;
  EXPECT_EQ(process.ReadExecutable(&path), ENOENT);
  std::string status;
  EXPECT_EQ(process.ReadStatus(&status), ENOENT);
}

// The directory stays the one opened, even when the path is replaced.
TEST(ProcessFilesTest, ReadsGoThroughTheOpenedDirectory) {
  TemporaryDirectory root;
  const fs::path first = root.Path() / "proc" / "9";
  fs::create_directories(first);
  std::ofstream(first / "status") << "Name:\tfirst\n";
  ScopedHostRoot fixture(root.Path().string());
  ProcessDirectory process;
  ASSERT_EQ(process.Open(9), 0);
  // The opened directory is moved away and a new one is made at the same path with other content.
  // The status read must still give the first content.
  fs::rename(first, root.Path() / "gone");
  fs::create_directories(first);
  std::ofstream(first / "status") << "Name:\tsecond\n";
  std::string status;
  ASSERT_EQ(process.ReadStatus(&status), 0);
  EXPECT_EQ(status, "Name:\tfirst\n");
}

TEST(ProcessFilesTest, DescriptorTargetsOfOwnProcessIncludeAnOpenFile) {
  TemporaryDirectory directory;
  const std::string file = (directory.Path() / "held").string();
  // Keeping the stream open holds a descriptor whose link target is this file's path.
  std::ofstream held(file);
  ProcessDirectory process;
  ASSERT_EQ(process.Open(static_cast<unsigned long>(::getpid())), 0);
  std::vector<std::string> targets;
  ASSERT_EQ(process.ListDescriptorTargets(&targets), 0);
  EXPECT_NE(std::find(targets.begin(), targets.end(), file), targets.end());
}

TEST(UserAccountsTest, OwnUidHasAName) {
  std::string name;
  ASSERT_EQ(UserNameOf(CurrentUserId(), &name), 0);
  EXPECT_FALSE(name.empty());
  std::string home;
  EXPECT_EQ(HomeDirectoryOf(CurrentUserId(), &home), 0);
  // A uid taken to have no account gives ENOENT.
  EXPECT_EQ(UserNameOf(4000000123u, &name), ENOENT);
}

}  // namespace
}  // namespace kw
