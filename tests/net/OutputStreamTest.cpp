/*
 * Checks how OutputStream cuts written data into blocks of its size, passes each through Operate
 * and relays it to the next writer or to its data source. The fixture's stream uses blocks of 60
 * over a MemorySource that records each put and each reset. Chains are built with SetWriter, and
 * Flush and Reset travel down to the last stage. Misconfigured chains fail with named exceptions,
 * and copies clone their writer. A final test writes through a File and checks that the file ends
 * up holding exactly what was written.
 */
#include "net/OutputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "host/File.h"
#include "net/ConsoleWriter.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

using Strings = std::vector<std::string>;

// Brackets every block, to show where blocks were cut.
class Bracketing : public OutputStream {
 public:
  // Wraps each block in brackets, which shows where each stage cut its blocks.
  explicit Bracketing(unsigned blockSize) : OutputStream(blockSize) {}
  Bracketing* Clone() const override { return new Bracketing(*this); }
  Buffer Operate(const Buffer& block) override {
    return Buffer("[") + block + Buffer("]");
  }
};

// A writer that is not a stream.
class PlainWriter : public Writer {
 public:
  PlainWriter* Clone() const override { return new PlainWriter(*this); }
  Buffer Write(const Buffer& data) override { return data; }
};

class OutputStreamTest : public ::testing::Test {
 protected:
  OutputStreamTest() { stream_.SetDataSource(MemorySource(record_)); }
  std::shared_ptr<MemorySource::Record> record_ = std::make_shared<MemorySource::Record>();
  OutputStream stream_{60};
};

TEST_F(OutputStreamTest, RelaysEveryBlockOfOneWrite) {
  const std::string data(100, 'x');
  // 100 bytes in blocks of 60 go out as one full block and the other 40 within the same Write, so
  // nothing stays buffered; Write returns everything it relayed.
  const Buffer relayed = stream_.Write(Buffer(data.c_str()));
  EXPECT_EQ(record_->puts, (Strings{std::string(60, 'x'), std::string(40, 'x')}));
  EXPECT_EQ(StdText(relayed), data);
  EXPECT_EQ(stream_.GetBufferedSize(), 0u);
}

TEST_F(OutputStreamTest, FlushRelaysAnEmptyBlockAndTheFinalBlock) {
  stream_.Write(Buffer("abc"));
  // Write has already relayed "abc", so Flush has no data of its own but still puts an empty block
  // and an empty final block.
  EXPECT_EQ(StdText(stream_.Flush()), "");
  EXPECT_EQ(record_->puts, (Strings{"abc", "", ""}));
}

TEST_F(OutputStreamTest, ChainsRelayThroughEveryStage) {
  Bracketing outer(4);
  Bracketing inner(3);
  inner.SetDataSource(MemorySource(record_));
  outer.SetWriter(inner);
  const Buffer relayed = outer.Write(Buffer("abcdef"));
  // The outer stage cuts "abcd" and "ef" and brackets them; the inner one
  // cuts what it receives into threes.
  EXPECT_EQ(record_->puts, (Strings{"[[ab]", "[cd]]", "[[ef]", "[]]"}));
  // Write returns the concatenation of everything the last stage put.
  EXPECT_EQ(StdText(relayed), "[[ab][cd]][[ef][]]");
}

TEST_F(OutputStreamTest, FlushGoesDownTheChain) {
  OutputStream outer(4);
  OutputStream inner(4);
  inner.SetDataSource(MemorySource(record_));
  outer.SetWriter(inner);
  outer.Write(Buffer("abcdef"));
  outer.Flush();
  // Only the last stage's flush puts the empty and final blocks.
  EXPECT_EQ(record_->puts, (Strings{"abcd", "ef", "", ""}));
}

TEST_F(OutputStreamTest, ResetReachesTheDataSourceAtTheEndOfTheChain) {
  OutputStream outer;
  outer.SetWriter(stream_);
  // Reset on outer passes through stream_ and reaches its MemorySource once.
  outer.Reset();
  EXPECT_EQ(record_->resets, 1);
}

TEST_F(OutputStreamTest, MisconfiguredChainsFail) {
  OutputStream withRealWriter;
  withRealWriter.SetWriter(PlainWriter());
  OutputStream alone;
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string failure;
  } cases[] = {
      {"relay to a real writer", [&] { withRealWriter.Write(Buffer("a")); },
       "IncompatibleTypeException  -  An incompatible stream was detected during a call to "
       "OutputStream::RelayToNextStream()."},
      {"flush a real writer", [&] { withRealWriter.Flush(); },
       "IncompatibleTypeException  -  An incompatible stream was detected during a call to "
       "OutputStream::RelayToNextStream()."},
      {"reset a real writer", [&] { withRealWriter.Reset(); },
       "IncompatibleTypeException  -  OutputStream::Reset has been initialized with a downstream "
       "that is not a stream."},
      {"reset nothing", [&] { alone.Reset(); },
       "IncompatibleTypeException  -  OutputStream::Reset has been initialized with a downstream "
       "that is not a data source."},
      {"write to nothing", [&] { alone.Write(Buffer("a")); },
       "NotInitializedException  -  A source has not been initialized in a call to "
       "DataSourceHandler::GetDataSource()."},
      {"no writer", [&] { alone.GetWriter(); },
       "NotInitializedException  -  Writer stream not initialized in OutputStream."},
      {"console writers cannot be copied in", [&] { alone.SetWriter(ConsoleWriter()); },
       "NotImplementedException  -  Method not implemented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.action), c.failure);
  }
}

TEST_F(OutputStreamTest, CopiesOwnTheirWriter) {
  OutputStream outer;
  outer.SetWriter(stream_);
  OutputStream copy(outer);
  EXPECT_NE(&copy.GetWriter(), &outer.GetWriter());
  // Clearing outer's writer leaves the copy's clone in place, and the clone still writes to the
  // shared record.
  outer.SetWriter(nullptr);
  copy.Write(Buffer("z"));
  EXPECT_EQ(record_->puts, (Strings{"z"}));
  EXPECT_THROW(outer.GetWriter(), NotInitializedException);
}

TEST(OutputStreamFileTest, AStreamWrittenToAFileLeavesAllOfIt) {
  kw::test::TemporaryDirectory directory;
  // The file already holds other content before the stream writes to it.
  directory.Write("out", "previous content, longer than what follows......................");
  OutputStream stream(60);
  stream.SetDataSource(File(directory.PathOf("out")));
  std::string text;
  // 10 lines of 7 bytes and 40 of 8 make 390 bytes, six full blocks of 60 and a partial block of
  // 30, followed by a separate 4-byte write.
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\n";
  stream.Write(Buffer(text.c_str()));
  stream.Write(Buffer("tail"));
  stream.Flush();
  EXPECT_EQ(directory.Read("out"), text + "tail");
}

}  // namespace
}  // namespace kw
