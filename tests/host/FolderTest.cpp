/*
 * Tests Folder: MakePath joining and its separator rules, Rename and Delete with failure messages
 * that name the path and the system's reason, GetAttributes mapping entry kinds to flag bits, List
 * and ListNames returning entries, "." and ".." included, in one byte-wise text order, and
 * GetFlags turning bits into names. Every case works in a fresh temporary directory.
 */
#include "host/Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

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
  // Backslashes become slashes, and a slash joins a non-empty folder to the name. Each doubled
  // slash is then collapsed once from the left, so "/tmp" plus "///b" becomes "/tmp////b" and then
  // "/tmp//b".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(StdText(Folder(String(c.folder)).MakePath(String(c.name))), c.path);
  }
}

TEST(FolderTest, RenameAndDeleteWork) {
  TemporaryDirectory directory;
  directory.Write("a", "x");
  const Folder folder(directory.Text());
  folder.Rename(String("a"), String("b"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "a"));
  EXPECT_EQ(directory.Read("b"), "x");
  folder.Delete(String("b"));
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "b"));
}

TEST(FolderTest, FailuresNameThePathAndTheReason) {
  TemporaryDirectory directory;
  const Folder folder(String(directory.Path().c_str()));
  const std::string base = directory.Path().string();
  // The message names the full path and the system's text for the error.
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Delete(String("none")); }),
            "FileException  -  Folder::Delete() failed for '" + base + "/none': No such file or directory");
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Rename(String("none"), String("b")); }),
            "FileException  -  Folder::Rename() failed for '" + base + "/none' to '" + base +
                "/b': No such file or directory");
  // Callers that ignore failures catch the IOException family.
  EXPECT_THROW(folder.Delete(String("none")), IOException);
}

TEST(FolderTest, AttributesFollowTheEntryKind) {
  TemporaryDirectory directory;
  directory.Write("file", "abc");
  directory.Write("locked", "abc");
  // Removing the owner's write permission adds kReadOnly.
  std::filesystem::permissions(directory.Path() / "locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  std::filesystem::create_directory(directory.Path() / "dir");
  std::filesystem::create_symlink(directory.Path() / "file", directory.Path() / "link");
  {
    std::filesystem::resize_file(directory.Path() / "file", 0);
  }
  directory.Write("sparse", "");
  // Growing the file to 1 MiB writes no data, so it is sparse and reports kSparse on top of
  // kArchive.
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
  // A path with no entry throws FileException.
  EXPECT_THROW(Folder::GetAttributes(directory.PathOf("none")), FileException);
}

std::vector<std::string> Names(const AttributeList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(StdText(list.Get(i).GetName()));
  // Sorting lets the tests compare names without depending on List's order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderTest, ListNamesEveryEntry) {
  TemporaryDirectory directory;
  directory.Write("a.kwl", "");
  directory.Write("b", "");
  std::filesystem::create_directory(directory.Path() / "sub");
  std::filesystem::create_directory_symlink(directory.Path() / "sub", directory.Path() / "link");
  // List includes "." and ".." and shows a symlink under its own name.
  const std::vector<std::string> expected{".", "..", "a.kwl", "b", "link", "sub"};
  EXPECT_EQ(Names(Folder(directory.Text()).List()), expected);
  // A link to a directory lists as the directory.
  EXPECT_EQ(Names(Folder(directory.PathOf("link")).List()), (std::vector<std::string>{".", ".."}));
}

// Entries come in the text ordering: unsigned bytes, a proper prefix after
// the longer name; List holds them in that same order.
TEST(FolderTest, ListNamesInTextOrder) {
  TemporaryDirectory directory;
  for (const char* name : {"b", "ab", "\xC3\xA9", "abc", "B", "ab\xFF", "abcdefg", "abcdefgh",
                           "abcdefghi", "abcdefgha"}) {
    directory.Write(name, "");
  }
  // Worked order: "B" (0x42) comes before "a"; "abcdefgha" before "abcdefghi" before their prefix
  // "abcdefgh"; "ab\xFF" before its prefix "ab"; and a name whose first byte is 0xC3 comes last,
  // because bytes count unsigned. ".." comes before "." by the same prefix rule.
  const std::vector<std::string> expected{"..",       ".",        "B",   "abcdefgha", "abcdefghi",
                                          "abcdefgh", "abcdefg",  "abc", "ab\xFF",    "ab",
                                          "b",        "\xC3\xA9"};
  EXPECT_EQ(Folder(directory.Text()).ListNames(), expected);
  const AttributeList entries = Folder(directory.Text()).List();
  std::vector<std::string> listed;
  for (int i = 0; i < entries.Count(); ++i) listed.push_back(StdText(entries.Get(i).GetName()));
  EXPECT_EQ(listed, expected);
}

// The plain names come in the list's own order: that of its keys, where a
// name sorts before its proper prefix and bytes count unsigned.
TEST(FolderTest, ListNamesKeepTheListsOrder) {
  TemporaryDirectory directory;
  for (const char* name : {"file", "file.bak", "B", "a", "\xc3\xa9t\xc3\xa9", "z"}) directory.Write(name, "");
  const AttributeList list = Folder(directory.Text()).List();
  std::vector<std::string> listed;
  for (int i = 0; i < list.Count(); ++i) listed.push_back(StdText(list.Get(i).GetName()));
  // "file.bak" comes before its proper prefix "file", following the same order as above.
  EXPECT_EQ(listed, (std::vector<std::string>{"..", ".", "B", "a", "file.bak", "file", "z",
                                              "\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(Folder(directory.Text()).ListNames(), listed);
  const std::string missing = directory.Path().string() + "/none";
  // For a missing folder, ListNames fails with the same message as List.
  EXPECT_EQ(FailureOf([&] { Folder(String(missing.c_str())).ListNames(); }),
            FailureOf([&] { Folder(String(missing.c_str())).List(); }));
}

TEST(FolderTest, ListFailures) {
  TemporaryDirectory directory;
  directory.Write("file", "");
  const std::string missing = directory.Path().string() + "/none";
  const std::string file = directory.Path().string() + "/file";
  // A missing path and a path naming a regular file fail with different messages.
  EXPECT_EQ(FailureOf([&] { Folder(String(missing.c_str())).List(); }),
            "FileException  -  Win32 operating system call to retrieve directory file attributes "
            "has failed.  Directory '" + missing +
                "' may not exist, or it this user may not have permission to access it.");
  EXPECT_EQ(FailureOf([&] { Folder(String(file.c_str())).List(); }),
            "FileException  -  The path named: " + file +
                " could not be opened as a directory.  There may be a non-directory listing (such "
                "as a file or link) at this locality.");
}

TEST(FolderTest, FlagNamesOfTheSetBits) {
  struct Case {
    uint32_t bits;
    std::vector<std::string> names;
  } cases[] = {
      {0, {}},
      {0x20, {"Archive"}},
      {0x10 | 0x400, {"Directory", "ReparsePoint"}},
      // Hidden (0x2) and normal (0x80) have no name.
      {0x2 | 0x80, {}},
      {0x7FB5, {"Archive", "Compressed", "Directory", "Encrypted", "Not Content Indexed", "Offline",
                "ReadOnly", "ReparsePoint", "Sparse", "System", "Temporary"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(Names(Folder::GetFlags(c.bits)), c.names);
  }
  TemporaryDirectory directory;
  directory.Write("file", "x");
  // A freshly written file maps back through GetFlags to "Archive" alone.
  EXPECT_EQ(Names(Folder::GetFlags(Folder::GetAttributes(directory.PathOf("file")))),
            (std::vector<std::string>{"Archive"}));
}

}  // namespace
}  // namespace kw
