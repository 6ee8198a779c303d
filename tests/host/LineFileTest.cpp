/*
 * Checks LineFile, which indexes a file on disk by a separator and answers lookups both ways: from
 * a line number to its text, and from a byte offset to its line number. Each test writes its
 * content through the fixture's Make into a temporary file named lines, then opens a LineFile on
 * it with a chosen separator and batch size. Only text that ends in a separator counts as a line.
 * Indexing is lazy, so the tests also check that lookups made in any order agree with a full
 * count.
 */
#include "host/LineFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

class LineFileTest : public ::testing::Test {
 protected:
  // Defaults to a newline separator and a batch of 500; the batch tests pass 7 so that the file
  // spans many batches.
  LineFile Make(const std::string& content, const char* separator = "\n", unsigned batch = 500) {
    directory_.Write("lines", content);
    return LineFile(directory_.PathOf("lines"), Buffer(separator), batch);
  }
  TemporaryDirectory directory_;
};

TEST_F(LineFileTest, LinesBetweenSeparators) {
  LineFile file = Make("ab\ncd\n");
  EXPECT_EQ(StdText(file.GetLine(0)), "ab");
  EXPECT_EQ(StdText(file.GetLine(1)), "cd");
  // One past the last line and further past it both fail as IndexOutOfBoundsException, but with
  // different messages.
  EXPECT_EQ(FailureOf([&] { file.GetLine(2); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(FailureOf([&] { file.GetLine(3); }),
            "IndexOutOfBoundsException  -  Line specified exceeds the maximum in this file.");
  EXPECT_EQ(file.GetLineCount(), 2u);
}

TEST_F(LineFileTest, EmptyLinesAndAFileWithoutSeparators) {
  LineFile file = Make("\r\n\r\nx\r\n", "\r\n");
  EXPECT_EQ(file.GetLineCount(), 3u);
  EXPECT_EQ(StdText(file.GetLine(0)), "");
  EXPECT_EQ(StdText(file.GetLine(1)), "");
  EXPECT_EQ(StdText(file.GetLine(2)), "x");

  // Text after the last separator is not a line, so a file with no separator has zero lines and
  // its lookup fails with the empty-list message.
  LineFile unterminated = Make("no separator");
  EXPECT_EQ(unterminated.GetLineCount(), 0u);
  EXPECT_EQ(FailureOf([&] { unterminated.GetLine(0); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.");
}

TEST_F(LineFileTest, IndexesLazilyAcrossScanPiecesAndBatches) {
  // Lines of varied length, many more than a batch, over several scan
  // pieces, with "\r\n" often cut by a piece border.
  std::string content;
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    lines.push_back(std::string(static_cast<size_t>(i % 13), 'a' + i % 26) + std::to_string(i));
    content += lines.back() + "\r\n";
  }
  LineFile file = Make(content, "\r\n", 7);
  // Lines are asked for out of order, with 12 last after 19999, so both lines already indexed and
  // lines far ahead of the index must be found.
  for (const int line : {0, 1, 6, 7, 8, 5000, 19999, 12}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(StdText(file.GetLine(static_cast<unsigned>(line))), lines[static_cast<size_t>(line)]);
  }
  EXPECT_EQ(file.GetLineCount(), 20000u);
  // Stepping by 997 samples lines across the whole file once it has been fully counted.
  for (int line = 0; line < 20000; line += 997) {
    EXPECT_EQ(StdText(file.GetLine(static_cast<unsigned>(line))), lines[static_cast<size_t>(line)]);
  }
}

TEST_F(LineFileTest, LineOfByteIndexesAsFarAsTheByteNeeds) {
  std::string content;
  std::vector<int64_t> starts;
  for (int i = 0; i < 3000; ++i) {
    starts.push_back(static_cast<int64_t>(content.size()));
    content += std::string(static_cast<size_t>(i % 5), 'x') + "\r\n";
  }
  LineFile file = Make(content, "\r\n", 7);
  for (const int line : {2999, 0, 1500, 8, 7}) {
    SCOPED_TRACE(line);
    const int64_t start = starts[static_cast<size_t>(line)];
    const int64_t separatorEnd = start + line % 5 + 1;
    EXPECT_EQ(file.LineOfByte(start), static_cast<unsigned>(line));
    EXPECT_EQ(file.LineOfByte(separatorEnd), static_cast<unsigned>(line));
  }
  // The offset equal to the file size is one past the last byte.
  EXPECT_THROW(file.LineOfByte(static_cast<int64_t>(content.size())), ItemNotFoundException);
}

TEST_F(LineFileTest, LineOfByteCountsTheSeparatorWithItsLine) {
  LineFile file = Make("ab\ncd\nrest");
  struct Case {
    int64_t offset;
    unsigned line;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(file.LineOfByte(c.offset), c.line);
  }
  for (const int64_t outside : {int64_t{6}, int64_t{100}, int64_t{-1}}) {
    EXPECT_EQ(FailureOf([&] { file.LineOfByte(outside); }),
              "ItemNotFoundException  -  The byte requested falls outside of the size of the file.");
  }
}

TEST_F(LineFileTest, AppendKeepsTheLinesAndIndexesTheNewOnes) {
  LineFile file = Make("ab\n");
  EXPECT_EQ(file.GetLineCount(), 1u);
  file.Append(Buffer("cd\nef\n"));
  EXPECT_EQ(directory_.Read("lines"), "ab\ncd\nef\n");
  EXPECT_EQ(file.GetLineCount(), 3u);
  EXPECT_EQ(StdText(file.GetLine(2)), "ef");
}

TEST_F(LineFileTest, DumpListsEachSeparator) {
  LineFile file = Make("ab\ncdef\n");
  // Counting the lines first indexes the whole file, so Dump has both separators to list.
  file.GetLineCount();
  ::testing::internal::CaptureStdout();
  file.Dump();
  // Pos is each separator's byte position, 2 and 7. Offset is its distance from the previous one,
  // with the first measured from the start: 2, then 7 - 2 = 5.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Pos: 2\t Offset: 2\nPos: 7\t Offset: 5\n");
}

TEST_F(LineFileTest, RefusesAnEmptySeparator) {
  // An empty separator is refused as soon as the LineFile is built.
  EXPECT_THROW(Make("x", ""), InvalidArgumentException);
}

}  // namespace
}  // namespace kw
