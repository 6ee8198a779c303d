/*
 * Exercises File, a DataSource bound to a path. Reads, puts and appends move one position, and
 * Find and FindAll search the file in chunks of a set size. Failure messages name the path and the
 * open mode, such as 'rb', 'wb' or 'ab'. Delete, Clone and GetInfo are checked too. The fixture
 * writes a file into a temporary directory and returns a File for it.
 */
#include "host/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

class FileTest : public ::testing::Test {
 protected:
  File Make(const std::string& name, const std::string& content) {
    // The content is written first, so the file exists before the File object touches it.
    directory_.Write(name, content);
    return File(directory_.PathOf(name));
  }
  TemporaryDirectory directory_;
};

TEST_F(FileTest, TwoAppendsMakeSixBytesAndPositionSix) {
  File file(directory_.PathOf("new"));
  // Append creates a file that does not exist yet.
  file.Append(Buffer("abc"));
  file.Append(Buffer("def"));
  EXPECT_EQ(directory_.Read("new"), "abcdef");
  EXPECT_EQ(file.GetPosition(), 6);
  EXPECT_EQ(file.GetSize(), 6);
}

TEST_F(FileTest, ReadAdvancesAndStopsAtTheEnd) {
  File file = Make("f", "0123456789");
  EXPECT_EQ(StdText(file.Read(4)), "0123");
  // A read past the end returns only the 6 bytes left and stops the position at 10.
  EXPECT_EQ(StdText(file.Read(10)), "456789");
  EXPECT_EQ(file.GetPosition(), 10);
  EXPECT_EQ(StdText(file.Read(10)), "");
  EXPECT_EQ(file.GetPosition(), 10);
  EXPECT_FALSE(file.HasMore());
}

TEST_F(FileTest, ReadAtKeepsThePosition) {
  File file = Make("f", "0123456789");
  file.SetPosition(3);
  EXPECT_EQ(StdText(file.ReadAt(7, 2)), "78");
  // ReadAt takes an absolute offset and leaves the position alone; -5 reads from the start, like
  // 0.
  EXPECT_EQ(StdText(file.ReadAt(-5, 2)), "01");
  EXPECT_EQ(file.GetPosition(), 3);
}

TEST_F(FileTest, ReadAllReadsFromThePositionToTheEnd) {
  std::string content(1000, 'x');
  content[999] = 'z';
  File file = Make("f", content);
  file.SetPosition(10);
  EXPECT_EQ(StdText(file.ReadAll()), content.substr(10));
  EXPECT_EQ(file.GetPosition(), 1000);
  EXPECT_EQ(StdText(file.ReadAll()), "");
  // Reset puts the position back to 0.
  file.Reset();
  EXPECT_EQ(file.ReadAll().Length(), 1000u);
}

// A stream relays block after block through Put: the file must end up
// holding all of them, not only the last.
TEST_F(FileTest, PutsContinueAtThePosition) {
  File file = Make("f", "old content that is longer");
  // The first Put truncates the longer old content, and the second continues at position 6. After
  // Reset, a Put at 0 truncates again, leaving only "X".
  file.Put(Buffer("abc"));
  file.Put(Buffer("def"));
  EXPECT_EQ(directory_.Read("f"), "abcdef");
  EXPECT_EQ(file.GetPosition(), 6);
  file.Reset();
  file.Put(Buffer("X"));
  EXPECT_EQ(directory_.Read("f"), "X");
}

TEST_F(FileTest, OpeningFailuresNameThePathAndMode) {
  File missing(directory_.PathOf("missing"));
  const std::string path = StdText(missing.GetPath());
  const std::string readFailure = "FileException  -  File '" + path + "' could not be opened with flags 'rb'";
  EXPECT_EQ(FailureOf<FileException>([&] { missing.Read(1); }), readFailure);
  EXPECT_EQ(FailureOf<FileException>([&] { missing.ReadAll(); }), readFailure);
  EXPECT_EQ(FailureOf<FileException>([&] { missing.GetSize(); }), readFailure);
  EXPECT_EQ(FailureOf<FileException>([&] { missing.Find(Buffer("a")); }), readFailure);

  // A directory is no file, whatever the system lets open.
  File folder(directory_.PathOf("sub"));
  // The folder is created after the File object, so nothing is opened when the File is
  // constructed.
  std::filesystem::create_directory(directory_.Path() / "sub");
  const std::string folderFailure =
      "FileException  -  File '" + StdText(folder.GetPath()) + "' could not be opened with flags 'rb'";
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Read(1); }), folderFailure);
  EXPECT_EQ(FailureOf<FileException>([&] { folder.GetSize(); }), folderFailure);
  EXPECT_EQ(FailureOf<FileException>([&] { folder.Find(Buffer("a")); }), folderFailure);

  File inMissingFolder(directory_.PathOf("no/such"));
  const std::string other = StdText(inMissingFolder.GetPath());
  EXPECT_EQ(FailureOf<FileException>([&] { inMissingFolder.Put(Buffer("a")); }),
            "FileException  -  File '" + other + "' could not be opened with flags 'wb'");
  EXPECT_EQ(FailureOf<FileException>([&] { inMissingFolder.Append(Buffer("a")); }),
            "FileException  -  File '" + other + "' could not be opened with flags 'ab'");
}

TEST_F(FileTest, FindsAtEveryPlaceAroundChunkBorders) {
  // With the default 80-byte chunk, offsets 0 to 170 include every case where the 4-byte needle
  // straddles a chunk border at 80 or 160.
  for (int offset = 0; offset <= 170; ++offset) {
    SCOPED_TRACE(offset);
    std::string content(200, '.');
    content.replace(offset, 4, "WXYZ");
    File file = Make("f", content);
    EXPECT_EQ(file.Find(Buffer("WXYZ")), offset);
    // A successful Find leaves the position just past the match.
    EXPECT_EQ(file.GetPosition(), offset + 4);
  }
}

TEST_F(FileTest, FindAtOffset78WithTheDefaultChunk) {
  std::string content(100, '.');
  // Bytes 78 to 81 straddle the border of the first 80-byte chunk.
  content.replace(78, 4, "abcd");
  File file = Make("f", content);
  EXPECT_EQ(file.GetChunkSize(), 80u);
  EXPECT_EQ(file.Find(0, Buffer("abcd")), 78);
  EXPECT_EQ(file.GetPosition(), 82);
}

TEST_F(FileTest, FindFailures) {
  File file = Make("f", std::string(300, 'a'));
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { file.Find(Buffer()); }),
            "NotInitializedException  -  The buffer you want to look for is empty.");
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { file.Find(Buffer("b")); }),
            "ItemNotFoundException  -  Buffer not found in file.");
  // Longer than a chunk: never found, though present.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { file.Find(Buffer(std::string(81, 'a').c_str())); }),
            "ItemNotFoundException  -  Buffer not found in file.");
  // From offset 290 only 10 bytes remain, too few for a 12-byte needle.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { file.Find(290, Buffer("aaaaaaaaaaaa")); }),
            "ItemNotFoundException  -  Buffer not found in file.");
  // A negative start is treated as 0.
  EXPECT_EQ(file.Find(-3, Buffer("aa")), 0);
}

TEST_F(FileTest, FindAllCollectsSuccessiveMatches) {
  File file = Make("f", "ab...ab..");
  // The second argument is where the search starts and the third caps the number of matches, so a
  // cap of 1 gives only offset 0.
  EXPECT_EQ(file.FindAll(Buffer("ab"), 0, 10), (std::vector<int64_t>{0, 5}));
  EXPECT_EQ(file.FindAll(Buffer("ab"), 0, 1), (std::vector<int64_t>{0}));
  EXPECT_EQ(file.FindAll(Buffer("ab"), 1, 10), (std::vector<int64_t>{5}));
  File overlapping = Make("g", "aaaa");
  // The search resumes after each match, so "aaaa" gives 0 and 2, not the overlapping 1 and 3.
  EXPECT_EQ(overlapping.FindAll(Buffer("aa"), 0, 10), (std::vector<int64_t>{0, 2}));
}

TEST_F(FileTest, DeleteRemovesTheFileAndReportsFailure) {
  File file = Make("f", "x");
  file.Delete();
  EXPECT_FALSE(std::filesystem::exists(directory_.Path() / "f"));
  // Deleting a file that is already gone throws.
  EXPECT_THROW(file.Delete(), FileException);
}

TEST_F(FileTest, CloneKeepsPathPositionAndLocation) {
  File file = Make("f", "abc");
  file.SetPosition(2);
  file.SetChunkSize(7);
  DataSource* copy = file.Clone();
  auto* same = dynamic_cast<File*>(copy);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetPath(), file.GetPath());
  EXPECT_EQ(same->GetPosition(), 2);
  EXPECT_EQ(same->GetChunkSize(), 7u);
  EXPECT_EQ(same->GetLocation().GetPath(), file.GetPath());
  // The copy keeps position 2, so reading 5 bytes from "abc" gives only "c".
  EXPECT_EQ(StdText(copy->Read(5)), "c");
  // The clone is freed with Release rather than delete.
  copy->Release();
}

TEST_F(FileTest, InfoTellsSizeAndKind) {
  File file = Make("f", "abcd");
  const FileInfo info = file.GetInfo();
  EXPECT_EQ(info.GetSize(), 4u);
  // 0x20 is the bit that Folder::GetFlags names "Archive".
  EXPECT_NE(info.GetAttributes() & 0x20, 0u);
  EXPECT_GT(info.GetModifiedTime(), 0);
}

}  // namespace
}  // namespace kw
