/*
 * Checks Pipe, a byte channel whose write end takes data through Append or Put and whose read end
 * returns it in order. Read returns what is buffered, up to the count asked for, while ReadAll
 * waits until the write end is closed. Copying, cloning and Reset are not supported and throw.
 */
#include "host/Pipe.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(PipeTest, BytesComeOutInOrder) {
  Pipe pipe;
  pipe.Append(Buffer("ping"));
  pipe.Put(Buffer("pong"));
  EXPECT_EQ(StdText(pipe.Read(3)), "pin");
  EXPECT_EQ(StdText(pipe.Read(100)), "gpong") << "one read returns what is there";
  EXPECT_EQ(StdText(pipe.Read(0)), "");
}

TEST(PipeTest, ReadAllEndsWhenTheWriteEndCloses) {
  Pipe pipe;
  std::string sent(5000, 'x');
  // The writer thread closes its end after writing, and ReadAll returns only then, with all 5000
  // bytes.
  std::thread writer([&] {
    pipe.Append(Buffer(sent.data(), static_cast<unsigned>(sent.size())));
    pipe.CloseWrite();
  });
  const Buffer all = pipe.ReadAll();
  writer.join();
  EXPECT_EQ(StdText(all), sent);
  EXPECT_EQ(StdText(pipe.Read(10)), "") << "nothing after the end";
}

TEST(PipeTest, FailuresHaveThePipesMessages) {
  Pipe pipe;
  // Once the read end is closed, both writing and reading fail with IOException.
  pipe.CloseRead();
  EXPECT_EQ(FailureOf<IOException>([&] { pipe.Append(Buffer("lost")); }),
            "IOException  -  Could not write to Pipe.");
  EXPECT_EQ(FailureOf<IOException>([&] { pipe.Read(1); }),
            "IOException  -  Could not read from Pipe.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { pipe.Reset(); }),
            "NotImplementedException  -  Pipe::Reset() has not been implemented.");
  // Clone, copy construction and assignment all report the same operator= message.
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { delete pipe.Clone(); }),
            "NotImplementedException  -  Pipe::operator=() not implemented.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { Pipe copy(pipe); }),
            "NotImplementedException  -  Pipe::operator=() not implemented.");
  Pipe other;
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { other = pipe; }),
            "NotImplementedException  -  Pipe::operator=() not implemented.");
}

}  // namespace
}  // namespace kw
