/*
 * Tests Folder: joining a folder and a name into a path with its separators normalised, and
 * renaming and deleting entries relative to the folder. It also checks the text of its
 * FileException failures and the attribute flags GetAttributes reports for each kind of entry.
 */
#include "monitoring/Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using kw::test::TemporaryDirectory;

TEST(FolderTest, MakePathJoinsAndNormalisesSeparators) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"/tmp/a", "b.kwl", "/tmp/a/b.kwl"},
      {"/tmp/a/", "b", "/tmp/a/b"},
      {"", "b", "b"},
      {"", "/x//y", "/x/y"},
      {"/tmp\\a", "sub\\b", "/tmp/a/sub/b"},
      {"/tmp/a", "/b", "/tmp/a/b"},
      // Each doubled separator becomes one, left to right, once.
      {"/tmp", "///b", "/tmp//b"},
  };
  // Backslashes become "/", and a non-empty folder and the name are joined with "/". So "/tmp" and
  // "///b" give "/tmp////b", and one left-to-right pass over the doubled separators leaves
  // "/tmp//b".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(StdText(Folder(String(c.folder)).MakePath(String(c.name))), c.path);
  }
}

TEST(FolderTest, RenameAndDeleteWork) {
  TemporaryDirectory directory;
  directory.Write("a", "x");
  // Names given to Rename and Delete are taken relative to the folder's path.
  const Folder folder(directory.Text());
  folder.Rename(String("a"), String("b"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "a"));
  EXPECT_EQ(directory.Read("b"), "x");
  folder.Delete(String("b"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "b"));
}

// Each message gives the exception kind, two spaces, a dash and two spaces, then the method, the
// full path or paths in quotes and the system's error text.
TEST(FolderTest, FailuresNameThePathAndTheReason) {
  TemporaryDirectory directory;
  const Folder folder(String(directory.Path().c_str()));
  const std::string base = directory.Path().string();
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Delete(String("none")); }),
            "FileException  -  Folder::Delete() failed for '" + base + "/none': No such file or directory");
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Rename(String("none"), String("b")); }),
            "FileException  -  Folder::Rename() failed for '" + base + "/none' to '" + base +
                "/b': No such file or directory");
  // Callers that ignore failures catch the IOException family.
  EXPECT_THROW(folder.Delete(String("none")), IOException);
}

// A regular file carries kArchive even when empty, and removing owner write adds kReadOnly. A
// directory is kDirectory alone, and a symbolic link is kReparsePoint alone rather than its
// target's flags. A 1 MiB file grown by resize with no data written adds kSparse, and a missing
// entry throws FileException.
TEST(FolderTest, AttributesFollowTheEntryKind) {
  TemporaryDirectory directory;
  directory.Write("file", "abc");
  directory.Write("locked", "abc");
  std::filesystem::permissions(directory.Path() / "locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::create_directory(directory.Path() / "dir");
  std::filesystem::create_symlink(directory.Path() / "file", directory.Path() / "link");
  {
    std::filesystem::resize_file(directory.Path() / "file", 0);
  }
  directory.Write("sparse", "");
  std::filesystem::resize_file(directory.Path() / "sparse", 1 << 20);

  struct Case {
    const char* name;
    uint32_t flags;
  } cases[] = {
      {"file", Folder::kArchive},
      {"locked", Folder::kArchive | Folder::kReadOnly},
      {"dir", Folder::kDirectory},
      {"link", Folder::kReparsePoint},
      {"sparse", Folder::kArchive | Folder::kSparse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Folder::GetAttributes(directory.PathOf(c.name)), c.flags);
  }
  EXPECT_THROW(Folder::GetAttributes(directory.PathOf("none")), FileException);
}

}  // namespace
}  // namespace kw
