/*
 * Checks how a BlockBuffer splits its pending bytes into blocks of a set size. It covers block and
 * remainder counts, taking bytes from the front, keeping order across many small adds and takes,
 * and refusing a zero block size. Filled preloads the text as pending bytes, so each test starts
 * from a known buffer.
 */
#include "net/BlockBuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// The using declaration makes AddPending public, so tests can add more bytes after construction.
class Filled : public BlockBuffer {
 public:
  explicit Filled(const std::string& text) { AddPending(Buffer(text.data(), static_cast<unsigned>(text.size()))); }
  using BlockBuffer::AddPending;
};

TEST(BlockBufferTest, CountsBlocksAndRemainder) {
  // Counts round up: 100 bytes in blocks of 60 give 2 blocks with a remainder of 40, while an
  // exact multiple such as 120 gives a remainder of 0.
  struct Case {
    unsigned pending;
    unsigned blockSize;
    unsigned blocks;
    unsigned remainder;
  } cases[] = {{0, 512, 0, 0}, {1, 512, 1, 1}, {512, 512, 1, 0}, {513, 512, 2, 1},
               {100, 60, 2, 40}, {120, 60, 2, 0}, {7, 1, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pending) + "/" + std::to_string(c.blockSize));
    Filled buffer(std::string(c.pending, 'x'));
    buffer.SetBlockSize(c.blockSize);
    EXPECT_EQ(buffer.GetBufferedSize(), c.pending);
    EXPECT_EQ(buffer.GetBlockCount(), c.blocks);
    EXPECT_EQ(buffer.GetRemainder(), c.remainder);
  }
  // At the default size of 512, 0xFFFFFFFF bytes need 8388608 blocks, the rounded-up quotient of
  // 4294967295 by 512, with no wrap to a smaller count.
  EXPECT_EQ(BlockBuffer().BlocksFor(0xFFFFFFFFu), 8388608u);
}

TEST(BlockBufferTest, TakeBlockTakesFromTheFront) {
  Filled buffer("0123456789");
  buffer.SetBlockSize(4);
  // A take of 0 gives nothing, a take with no argument gives one block of 4, and a take larger
  // than what is buffered gives all of it and empties the buffer.
  EXPECT_EQ(StdText(buffer.TakeBlock(0)), "");
  EXPECT_EQ(StdText(buffer.TakeBlock()), "0123");
  EXPECT_EQ(StdText(buffer.TakeBlock(2)), "45");
  buffer.AddPending(Buffer("ab"));
  EXPECT_EQ(buffer.GetBufferedSize(), 6u);
  EXPECT_EQ(StdText(buffer.TakeBlock(100)), "6789ab");
  EXPECT_EQ(StdText(buffer.TakeBlock()), "");
  EXPECT_EQ(buffer.GetBufferedSize(), 0u);
}

// Each step adds a piece of up to four characters and takes only three, so bytes pile up until the
// final unlimited take drains them.
TEST(BlockBufferTest, KeepsOrderThroughManySmallSteps) {
  Filled buffer("");
  std::string expected;
  std::string taken;
  for (int i = 0; i < 1000; ++i) {
    const std::string piece = std::to_string(i) + ";";
    buffer.AddPending(Buffer(piece.c_str()));
    expected += piece;
    taken += StdText(buffer.TakeBlock(3));
  }
  taken += StdText(buffer.TakeBlock(0xFFFFFFFFu));
  EXPECT_EQ(taken, expected);
}

TEST(BlockBufferTest, RefusesABlockSizeOfZero) {
  BlockBuffer buffer;
  EXPECT_EQ(FailureOf<InvalidArgumentException>([&] { buffer.SetBlockSize(0); }),
            "InvalidArgumentException  -  A block size of 0 cannot be used in "
            "BlockBuffer::SetBlockSize().");
  EXPECT_EQ(buffer.GetBlockSize(), 512u);
}

}  // namespace
}  // namespace kw
