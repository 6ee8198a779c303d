/*
 * Checks how InputStream fills its buffer in whole blocks, from a data source or from an upstream
 * reader, and serves reads from that buffer. The fixture's stream uses blocks of 4 over a
 * MemorySource holding "0123456789" that records the size of each read. Subclasses override
 * Operate to transform each raw block, or ReadRawBlock to supply blocks their own way. SetReader
 * chains one stream behind another, and a copy clones the reader it holds.
 */
#include "net/InputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Wraps each block that Operate receives in brackets, which shows where the stream cut its blocks.
class Bracketing : public InputStream {
 public:
  explicit Bracketing(unsigned blockSize) : InputStream(blockSize) {}
  Bracketing* Clone() const override { return new Bracketing(*this); }
  Buffer Operate(const Buffer& block) override { return Buffer("[") + block + Buffer("]"); }
};

// A Reader that is not an InputStream; the cases below show that streams cannot chain through it.
class PlainReader : public Reader {
 public:
  PlainReader* Clone() const override { return new PlainReader(*this); }
  Buffer Read(unsigned) override { return Buffer("x"); }
};

class InputStreamTest : public ::testing::Test {
 protected:
  InputStreamTest() {
    record_->input = "0123456789";
    stream_.SetDataSource(MemorySource(record_));
  }
  std::shared_ptr<MemorySource::Record> record_ = std::make_shared<MemorySource::Record>();
  InputStream stream_{4};
};

TEST_F(InputStreamTest, ReadsWholeBlocksForWhatIsMissing) {
  // Five bytes need two blocks of 4: eight bytes are fetched, five are returned and three stay
  // buffered.
  EXPECT_EQ(StdText(stream_.Read(5)), "01234");
  EXPECT_EQ(record_->reads, (std::vector<unsigned>{4, 4}));
  EXPECT_EQ(stream_.GetBufferedSize(), 3u);
  // Three are pending, so one more block is enough for four.
  EXPECT_EQ(StdText(stream_.Read(4)), "5678");
  EXPECT_EQ(record_->reads, (std::vector<unsigned>{4, 4, 4}));
  // Asking for more than is left returns only the remaining "9".
  EXPECT_EQ(StdText(stream_.Read(100)), "9");
}

TEST_F(InputStreamTest, ReadOfZeroReadsNothing) {
  // A read of zero bytes returns an empty buffer without asking the source for anything.
  EXPECT_EQ(StdText(stream_.Read(0)), "");
  EXPECT_TRUE(record_->reads.empty());
}

TEST_F(InputStreamTest, FlushReturnsEverythingThatRemains) {
  EXPECT_EQ(StdText(stream_.Read(1)), "0");
  // Flush returns the buffered bytes together with the rest of the source, and a second flush
  // finds nothing left.
  EXPECT_EQ(StdText(stream_.Flush()), "123456789");
  EXPECT_EQ(StdText(stream_.Flush()), "");
}

TEST_F(InputStreamTest, FlushOperatesOnBlocksOfTheSource) {
  Bracketing stream(4);
  stream.SetDataSource(MemorySource(record_));
  // Flush passes each source block through Operate on its own: 4 bytes, 4 bytes, then the last 2.
  EXPECT_EQ(StdText(stream.Flush()), "[0123][4567][89]");
}

// Stands for a stream that frames its data source's bytes its own way (as a
// protocol stream does): two raw blocks, then the end.
class Framing : public InputStream {
 public:
  Framing() : InputStream(4) {}
  Framing* Clone() const override { return new Framing(*this); }

 protected:
  // Returns "ab", then "cd", then empty blocks from then on; Flush stops at the first empty block.
  Buffer ReadRawBlock(unsigned) override {
    return ++served_ <= 2 ? Buffer(served_ == 1 ? "ab" : "cd") : Buffer();
  }

 private:
  int served_ = 0;
};

TEST_F(InputStreamTest, FlushReadsThroughTheStreamsOwnRawReading) {
  Framing stream;
  stream.SetDataSource(MemorySource(record_));
  EXPECT_EQ(StdText(stream.Flush()), "abcd");
  // Flush got its blocks only through ReadRawBlock and never read the data source.
  EXPECT_TRUE(record_->reads.empty());
}

TEST_F(InputStreamTest, ReadStopsAtTheFirstEmptyBlock) {
  // 1 << 30 asks for far more than exists. The read ends at the first empty block, not when the
  // count is reached.
  EXPECT_EQ(StdText(stream_.Read(1u << 30)), "0123456789");
  // Three blocks hold the data; the fourth comes back empty and ends it.
  EXPECT_EQ(record_->reads, (std::vector<unsigned>{4, 4, 4, 4}));
  EXPECT_EQ(StdText(stream_.Flush()), "");
}

TEST_F(InputStreamTest, ChainsReadThroughTheUpstreamStream) {
  Bracketing outer(3);
  // outer now takes its raw blocks from stream_ instead of from a data source.
  outer.SetReader(stream_);
  // The outer stream reads raw blocks of 3 from the inner one and brackets
  // each.
  EXPECT_EQ(StdText(outer.Read(5)), "[012]");
  EXPECT_EQ(StdText(outer.Flush()), "[345][6789]");
}

TEST_F(InputStreamTest, AddToBufferCutsBlocksOrFeedsTheUpstreamStream) {
  Bracketing alone(2);
  // With no reader, AddToBuffer cuts the bytes it is given into blocks of the stream's size, here
  // 2, and Operate brackets each one.
  alone.AddToBuffer(Buffer("abcde"));
  EXPECT_EQ(StdText(alone.Flush()), "[ab][cd][e]");

  Bracketing inner(2);
  InputStream outer;
  outer.SetReader(inner);
  // With a reader, the bytes go to the upstream stream, so outer buffers none of them and its
  // flush brings them back as inner bracketed them.
  outer.AddToBuffer(Buffer("abc"));
  EXPECT_EQ(outer.GetBufferedSize(), 0u);
  EXPECT_EQ(StdText(outer.Flush()), "[ab][c]");
}

TEST_F(InputStreamTest, MisconfiguredChainsFail) {
  InputStream withRealReader;
  withRealReader.SetReader(PlainReader());
  InputStream alone;
  // Each misconfiguration fails with its own exception and message. A plain Reader upstream cannot
  // be read from, flushed or fed, and a stream with neither a source nor a reader can neither read
  // nor hand out a reader.
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string failure;
  } cases[] = {
      {"read from a real reader", [&] { withRealReader.Read(1); },
       "IncompatibleTypeException  -  An incompatible stream was detected during a call to "
       "OutputStream::RelayToNextStream()."},
      {"flush a real reader", [&] { withRealReader.Flush(); },
       "IncompatibleTypeException  -  InputStream::Read cannot be asked to Flush when you are "
       "using a real Reader."},
      {"feed a real reader", [&] { withRealReader.AddToBuffer(Buffer("a")); },
       "IncompatibleTypeException  -  InputStream::AddToBuffer cannot be called when you are "
       "using a real Reader."},
      {"read from nothing", [&] { alone.Read(1); },
       "NotInitializedException  -  A source has not been initialized in a call to "
       "DataSourceHandler::GetDataSource()."},
      {"no reader", [&] { alone.GetReader(); },
       "NotInitializedException  -  Reader stream not initialized in InputStream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.action), c.failure);
  }
  // Without a source or reader, a flush gives what was fed in.
  alone.AddToBuffer(Buffer("fed"));
  EXPECT_EQ(StdText(alone.Flush()), "fed");
}

TEST_F(InputStreamTest, CopiesOwnTheirReader) {
  InputStream outer;
  outer.SetReader(stream_);
  // The copy holds its own clone of the reader, so replacing outer leaves the copy reading the
  // source from its start.
  InputStream copy(outer);
  EXPECT_NE(&copy.GetReader(), &outer.GetReader());
  outer = InputStream();
  EXPECT_EQ(StdText(copy.Read(2)), "01");
  // Assigning a default stream drops outer's reader.
  EXPECT_THROW(outer.GetReader(), NotInitializedException);
}

}  // namespace
}  // namespace kw
