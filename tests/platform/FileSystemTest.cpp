#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw::platform {
namespace {

using kw::test::TemporaryDirectory;

TEST(FileSystemTest, WritesAtOffsetsAndAppends) {
  TemporaryDirectory directory;
  const String path = directory.PathOf("f");
  FileHandle handle;
  ASSERT_EQ(handle.Open(path, FileOpenMode::kWriteTruncate), 0);
  ASSERT_EQ(handle.WriteAt(0, "abcdef", 6), 0);
  ASSERT_EQ(handle.WriteAt(2, "XY", 2), 0);
  ASSERT_EQ(handle.Open(path, FileOpenMode::kAppend), 0);
  // In append mode the offset does not matter.
  ASSERT_EQ(handle.WriteAt(0, "gh", 2), 0);
  ASSERT_EQ(handle.Close(), 0);
  EXPECT_EQ(directory.Read("f"), "abXYefgh");

  ASSERT_EQ(handle.Open(path, FileOpenMode::kRead), 0);
  char bytes[16];
  size_t read = 0;
  ASSERT_EQ(handle.ReadAt(6, bytes, sizeof bytes, &read), 0);
  EXPECT_EQ(std::string(bytes, read), "gh");
  uint64_t size = 0;
  ASSERT_EQ(handle.Size(&size), 0);
  EXPECT_EQ(size, 8u);
}

TEST(FileSystemTest, ReportsErrnoAndRefusesZeroBytesInPaths) {
  TemporaryDirectory directory;
  FileHandle handle;
  EXPECT_EQ(handle.Open(directory.PathOf("missing"), FileOpenMode::kRead), ENOENT);
  EXPECT_FALSE(handle.IsOpen());
  for (const FileOpenMode mode : {FileOpenMode::kRead, FileOpenMode::kWrite,
                                  FileOpenMode::kWriteTruncate, FileOpenMode::kAppend}) {
    EXPECT_EQ(handle.Open(directory.Text(), mode), EISDIR);
    EXPECT_FALSE(handle.IsOpen());
  }
  directory.Write("a", "x");
  const String withZero = directory.PathOf("a") + String("\0b", 2);
  EXPECT_EQ(handle.Open(withZero, FileOpenMode::kRead), EINVAL);
  EXPECT_EQ(RemovePath(withZero), EINVAL);
  EXPECT_TRUE(std::filesystem::exists(directory.Path() / "a"));
  EXPECT_EQ(RenamePath(directory.PathOf("missing"), directory.PathOf("b")), ENOENT);
  EXPECT_FALSE(StdText(ErrorText(ENOENT)).empty());
}

TEST(FileSystemTest, StatusTellsKinds) {
  TemporaryDirectory directory;
  directory.Write("file", "abc");
  std::filesystem::create_directory(directory.Path() / "dir");
  std::filesystem::create_symlink(directory.Path() / "file", directory.Path() / "link");
  std::filesystem::create_directory_symlink(directory.Path() / "dir", directory.Path() / "dirlink");

  FileStatus status;
  ASSERT_EQ(GetStatus(directory.PathOf("file"), &status), 0);
  EXPECT_TRUE(status.isRegular);
  EXPECT_FALSE(status.isDirectory);
  EXPECT_EQ(status.size, 3u);
  EXPECT_TRUE(status.ownerMayWrite);
  ASSERT_EQ(GetStatus(directory.PathOf("link"), &status), 0);
  EXPECT_TRUE(status.isSymbolicLink);
  EXPECT_FALSE(status.isRegular);
  ASSERT_EQ(GetStatus(directory.PathOf("dirlink"), &status), 0);
  EXPECT_TRUE(status.isSymbolicLink);
  EXPECT_TRUE(status.isDirectory);
  EXPECT_EQ(GetStatus(directory.PathOf("none"), &status), ENOENT);
}

TEST(FileSystemTest, ListsEveryEntryWithDots) {
  TemporaryDirectory directory;
  directory.Write("a", "");
  directory.Write("b", "");
  std::vector<String> names;
  ASSERT_EQ(ListDirectory(directory.Text(), &names), 0);
  std::vector<std::string> sorted;
  for (const String& name : names) sorted.push_back(StdText(name));
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(ListDirectory(directory.PathOf("a"), &names), ENOTDIR);
}

TEST(FileSystemTest, FileFailureNamesOperationPathAndReason) {
  try {
    ThrowFileFailure("X::Y()", String("/p"), ENOENT);
    FAIL();
  } catch (const FileException& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "X::Y() failed for '/p': " + StdText(ErrorText(ENOENT)));
  }
}

}  // namespace
}  // namespace kw::platform
