/*
 * Checks the stream pair that encodes on write and decodes on read. It covers their block sizes,
 * how written bytes are encoded block by block and passed on, how reads decode a source, chaining
 * one output stream into another, and what each stream does without an encoder. A MemorySource
 * Record collects each put, so the tests can see the block boundaries.
 */
#include "net/EncodingStream.h"
#include "net/EncodingOutputStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Gives deterministic bytes covering many values, wrapping past 255.
std::string Sample(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

TEST(EncodingStreamTest, BlockSizesFitBase64) {
  // 80 Base64 characters decode to 60 bytes, and 60 bytes encode to 80 characters, so every whole
  // block is a whole number of groups with no padding.
  EXPECT_EQ(EncodingStream().GetBlockSize(), 80u);
  EXPECT_EQ(EncodingOutputStream().GetBlockSize(), 60u);
}

TEST(EncodingStreamTest, OutputStreamEncodesBlocksThatJoinIntoOneText) {
  auto record = std::make_shared<MemorySource::Record>();
  EncodingOutputStream stream{Base64Encoder()};
  stream.SetDataSource(MemorySource(record));
  const std::string bytes = Sample(150);
  const Buffer relayed = stream.Write(Buffer(bytes.data(), 150));
  // 150 bytes go out as blocks of 60, 60 and 30, giving puts of 80, 80 and 40 characters. Each
  // block is a multiple of 3 bytes, so the joined text equals one encoding of the whole.
  ASSERT_EQ(record->puts.size(), 3u);
  EXPECT_EQ(record->puts[0].size(), 80u);
  EXPECT_EQ(record->puts[1].size(), 80u);
  std::string joined;
  for (const std::string& put : record->puts) joined += put;
  EXPECT_EQ(joined, StdText(Base64Encoder().Encode(Buffer(bytes.data(), 150))));
  EXPECT_EQ(StdText(relayed), joined);
}

TEST(EncodingStreamTest, InputStreamDecodesWhatTheOutputStreamWrote) {
  const std::string bytes = Sample(1000);
  auto record = std::make_shared<MemorySource::Record>();
  record->input = StdText(Base64Encoder().Encode(Buffer(bytes.data(), 1000)));
  EncodingStream stream{Base64Encoder()};
  stream.SetDataSource(MemorySource(record));
  const std::string head = StdText(stream.Read(100));
  EXPECT_EQ(head, bytes.substr(0, 100));
  // Read(100) gives exactly the first 100 decoded bytes, and Flush gives the rest.
  EXPECT_EQ(head + StdText(stream.Flush()), bytes);
}

TEST(EncodingStreamTest, HexThroughAChainOfStreams) {
  auto record = std::make_shared<MemorySource::Record>();
  EncodingOutputStream hex{HexEncoder()};
  hex.SetDataSource(MemorySource(record));
  EncodingOutputStream base64{Base64Encoder()};
  // SetWriter sends the Base64 stream's output into the hex stream, so the record holds the hex of
  // the Base64 text.
  base64.SetWriter(hex);
  base64.Write(Buffer("abc"));
  std::string written;
  for (const std::string& put : record->puts) written += put;
  EXPECT_EQ(written, StdText(HexEncoder().Encode(Buffer("YWJj"))));
}

TEST(EncodingStreamTest, EncoderAccessAndFailures) {
  EncodingStream input;
  EncodingOutputStream output;
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string failure;
  } cases[] = {
      {"input without encoder", [&] { input.Operate(Buffer("YQ==")); },
       "NotInitializedException  -  Encoder not initialized in EncodingStream"},
      {"output without encoder", [&] { output.Operate(Buffer("a")); },
       "NotInitializedException  -  Encoder not initialized in EncodingStream"},
      {"input encoder", [&] { input.GetEncoder(); },
       "NotInitializedException  -  Encoder not initialized."},
      {"output encoder", [&] { output.GetEncoder(); },
       "NotInitializedException  -  Encoder not initialized."},
      {"input encodes", [&] { input.Encode(Buffer("a")); },
       "NotImplementedException  -  Encode not implemented in EncodingOutputStream."},
      {"output decodes", [&] { output.Decode(Buffer("a")); },
       "NotImplementedException  -  Decode not implemented in EncodingOutputStream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.action), c.failure);
  }
  // Without an encoder, Encode and Decode give an empty buffer, whereas Operate and GetEncoder
  // throw.
  EXPECT_EQ(StdText(input.Decode(Buffer("YQ=="))), "");
  EXPECT_EQ(StdText(output.Encode(Buffer("a"))), "");

  input.SetEncoder(Base64Encoder());
  output.SetEncoder(HexEncoder());
  EXPECT_EQ(StdText(input.Decode(Buffer("YQ=="))), "a");
  EXPECT_EQ(StdText(output.Encode(Buffer("a"))), "61");
  // The copy holds its own encoder, so clearing the original's with nullptr leaves the copy
  // working.
  const EncodingOutputStream copy(output);
  output.SetEncoder(nullptr);
  EXPECT_EQ(copy.GetEncoder().GetName(), "PHEX");
  EXPECT_THROW(output.GetEncoder(), NotInitializedException);
}

}  // namespace
}  // namespace kw
