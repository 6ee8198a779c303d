/*
 * Tests the file layer: FileHandle's open modes and its reads and writes at offsets, errno returns
 * and refused paths containing a zero byte, GetStatus file kinds including symbolic links,
 * directory listing, the FileException message, and ReplaceFileDurably. The replace tests check
 * that the target changes whole or not at all, keeps its permission bits, and leaves no temporary
 * file behind after success or failure.
 */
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
  // Overwrites bytes 2 and 3, so the file reads abXYef.
  ASSERT_EQ(handle.WriteAt(2, "XY", 2), 0);
  // The same handle is opened again in append mode, so the later write lands after "ef" whatever
  // offset it names.
  ASSERT_EQ(handle.Open(path, FileOpenMode::kAppend), 0);
  // In append mode the offset does not matter.
  ASSERT_EQ(handle.WriteAt(0, "gh", 2), 0);
  ASSERT_EQ(handle.Close(), 0);
  EXPECT_EQ(directory.Read("f"), "abXYefgh");

  ASSERT_EQ(handle.Open(path, FileOpenMode::kRead), 0);
  char bytes[16];
  size_t read = 0;
  // Asking for 16 bytes at offset 6 of an 8-byte file is not an error; it returns the 2 remaining
  // bytes, with read set to 2.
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
  // Every mode, reading included, refuses a directory with EISDIR and leaves the handle closed.
  for (const FileOpenMode mode : {FileOpenMode::kRead, FileOpenMode::kWrite,
                                  FileOpenMode::kWriteTruncate, FileOpenMode::kAppend}) {
    EXPECT_EQ(handle.Open(directory.Text(), mode), EISDIR);
    EXPECT_FALSE(handle.IsOpen());
  }
  directory.Write("a", "x");
  // Passed through to the system, the zero byte would cut the path at "a". Refusing it with EINVAL
  // keeps RemovePath from deleting "a", which the exists check below confirms.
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
  // A link to a file reports isSymbolicLink but not isRegular, while the link to a directory below
  // reports both isSymbolicLink and isDirectory.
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
  // The listing order is not fixed, so the names are sorted before comparing. "." and ".." are
  // expected among them.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(ListDirectory(directory.PathOf("a"), &names), ENOTDIR);
}

TEST(FileSystemTest, FileFailureNamesOperationPathAndReason) {
  try {
    ThrowFileFailure("X::Y()", String("/p"), ENOENT);
    FAIL();
  } catch (const FileException& e) {
    // The message has the form "<operation> failed for '<path>': <reason text>".
    EXPECT_EQ(StdText(e.GetMessage()), "X::Y() failed for '/p': " + StdText(ErrorText(ENOENT)));
  }
}

// Counts directory entries, so a test can see that no temporary file was left beside the target.
size_t EntryCount(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(FileSystemTest, ReplaceFileDurablyReplacesWholeAndKeepsPermissions) {
  TemporaryDirectory directory;
  const std::string path = (directory.Path() / "store").string();
  ASSERT_EQ(ReplaceFileDurably(path, "first version", 13), 0);
  EXPECT_EQ(directory.Read("store"), "first version");
  // Mode 0604 set on the existing file must survive the next replacement, which is checked below.
  std::filesystem::permissions(path, std::filesystem::perms(0604));
  ASSERT_EQ(ReplaceFileDurably(path, "2nd", 3), 0);
  EXPECT_EQ(directory.Read("store"), "2nd");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0604));
  ASSERT_EQ(ReplaceFileDurably(path, "", 0), 0);
  EXPECT_EQ(directory.Read("store"), "");
  // Only "store" remains after three replacements, so no temporary file was left.
  EXPECT_EQ(EntryCount(directory.Path()), 1u);
}

TEST(FileSystemTest, ReplaceFileDurablyFailureLeavesTheTargetAndNoTemporary) {
  TemporaryDirectory directory;
  directory.Write("store", "old");
  // A directory in the target's place: the rename fails after the write.
  std::filesystem::create_directory(directory.Path() / "folder");
  // The non-empty directory makes the final rename fail after the data has been written.
  std::filesystem::create_directory(directory.Path() / "folder" / "inside");
  EXPECT_NE(ReplaceFileDurably((directory.Path() / "folder").string(), "new", 3), 0);
  // Only "store" and "folder" remain, so the temporary file was removed after the failure.
  EXPECT_EQ(EntryCount(directory.Path()), 2u);
  EXPECT_EQ(ReplaceFileDurably((directory.Path() / "missing" / "store").string(), "new", 3), ENOENT);
  EXPECT_EQ(ReplaceFileDurably(std::string("a\0b", 3), "new", 3), EINVAL);
  // None of the failures touched the real "store".
  EXPECT_EQ(directory.Read("store"), "old");
}

}  // namespace
}  // namespace kw::platform
