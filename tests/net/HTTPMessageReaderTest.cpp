/*
 * Checks HTTPMessageReader, which reads an HTTP response head from a source and then the body by
 * its framing: Content-Length, chunked, or reading to the end. The fixture reuses one MemorySource
 * whose Record is reset for each input, so Rest shows what the reader left unread and proves it
 * stopped exactly at the end of each head or body. Reading a body needs ReadHead, then BeginBody
 * with the head's header, then ReadBody until it gives an empty block.
 */
#include "net/HTTPMessageReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

class HTTPMessageReaderTest : public ::testing::Test {
 protected:
  // Resets the shared record rather than making a new source, so the reader works against the same
  // source object every time.
  MemorySource& Source(const std::string& input) {
    record_->input = input;
    record_->position = 0;
    return source_;
  }
  // The whole body after the head, in reads of size bytes.
  std::string Body(const std::string& input, unsigned size = 1024) {
    MemorySource& source = Source(input);
    const HTTPResponse response = reader_.ReadHead(source);
    reader_.BeginBody(response.GetHeader());
    std::string body;
    // An empty block ends the body; each call asks for at most size bytes.
    for (Buffer block; (block = reader_.ReadBody(source, size)).NotEmpty();) body += StdText(block);
    return body;
  }
  std::string Rest() const { return record_->input.substr(record_->position); }

  std::shared_ptr<MemorySource::Record> record_ = std::make_shared<MemorySource::Record>();
  MemorySource source_{record_};
  HTTPMessageReader reader_;
};

TEST_F(HTTPMessageReaderTest, ReadsAHeadExactlyAndLeavesWhatFollows) {
  // An interim 100 Continue head ends at its blank line, leaving the following response for the
  // next ReadHead.
  const HTTPResponse response = reader_.ReadHead(
      Source("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  EXPECT_EQ(StdText(response.GetStatusLine().GetCode()), "100");
  EXPECT_EQ(response.GetHeader().GetPairs().size(), 0u);
  EXPECT_EQ(Rest(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const HTTPResponse final = reader_.ReadHead(source_);
  EXPECT_EQ(StdText(final.GetStatusLine().GetReason()), "OK");
  EXPECT_EQ(static_cast<int>(final.GetHeader().GetContentLength()), 2);
  EXPECT_EQ(Rest(), "ok");
}

TEST_F(HTTPMessageReaderTest, BadHeadsAreRefused) {
  // A status line quoted in a message is cut to its first 64 characters followed by three dots:
  // the one X and 63 of the 100 y characters.
  struct Case {
    const char* label;
    std::string input;
    std::string message;
  } cases[] = {
      {"nothing", "", "IOException  -  The connection closed before an HTTP response."},
      {"half a head", "HTTP/1.1 200 OK\r\nContent-Le",
       "IOException  -  The connection closed inside an HTTP response head: \"HTTP/1.1 200 "
       "OK\r\nContent-Le\""},
      {"not HTTP", "SMTP/1.0 220 ready\r\n\r\n",
       "IOException  -  The response does not begin with an HTTP status line: \"SMTP/1.0 220 "
       "ready\""},
      {"long status line", "X" + std::string(100, 'y') + "\r\n\r\n",
       "IOException  -  The response does not begin with an HTTP status line: \"X" +
           std::string(63, 'y') + "...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FailureOf<IOException>([&] { reader_.ReadHead(Source(c.input)); }), c.message);
  }
}

TEST_F(HTTPMessageReaderTest, AHeadStopsAt64KiB) {
  // This head never ends, so reading stops with the position exactly at the 65536-byte limit.
  std::string endless = "HTTP/1.1 200 OK\r\n";
  while (endless.size() < 200 * 1024) endless += "X-Filler: aaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
  const std::string failure = FailureOf<IOException>([&] { reader_.ReadHead(Source(endless)); });
  EXPECT_EQ(failure.substr(0, 64), "IOException  -  The HTTP response head is longer than 65536 byte");
  EXPECT_EQ(record_->position, 65536u);
  // Exactly at the limit is still a head.
  std::string full = "HTTP/1.1 200 OK\r\nX: ";
  // The prefix is 20 bytes, so 65512 letters and the final CRLF CRLF make the head exactly 65536
  // bytes.
  full += std::string(65536 - full.size() - 4, 'a') + "\r\n\r\n";
  EXPECT_NO_THROW(reader_.ReadHead(Source(full)));
}

TEST_F(HTTPMessageReaderTest, DeliversBodiesByTheirFraming) {
  // A chunked body ends after the zero-size line, leaving the blank line after it unread. Chunked
  // framing takes precedence over Content-Length, and chunk sizes may use upper-case digits with
  // leading zeros up to eight digits.
  struct Case {
    const char* label;
    std::string input;
    std::string body;
    std::string rest;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA", "abcd", "EXTRA"},
      {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nEXTRA", "", "EXTRA"},
      {"to close", "HTTP/1.1 200 OK\r\n\r\nall of it", "all of it", ""},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\nA\r\n and "
                  "more!\r\n0\r\n\r\n",
       "first and more!", "\r\n"},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: CHUNKED\r\n\r\nb\r\nhello "
       "world\r\n0\r\n",
       "hello world", ""},
      {"upper-case hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000B\r\nhello "
                         "world\r\n0\r\n",
       "hello world", ""},
  };
  for (const Case& c : cases) {
    // Each framing is read in pieces of 1, 3 and 1024 bytes, so the outcome cannot depend on how
    // reads split the input.
    for (unsigned size : {1u, 3u, 1024u}) {
      SCOPED_TRACE(std::string(c.label) + " in pieces of " + std::to_string(size));
      EXPECT_EQ(Body(c.input, size), c.body);
      EXPECT_EQ(Rest(), c.rest);
    }
  }
}

TEST_F(HTTPMessageReaderTest, BadBodiesAreRefused) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // A size line must be 1 to 8 hex digits with nothing else, and at most 52428800 bytes, which is
  // 0x3200000; 0x3200001 is one byte over. Lines over 1024 bytes are cut to 64 characters and
  // three dots in the message, and cut-off cases report where the input ended.
  struct Case {
    const char* label;
    std::string input;
    std::string message;
  } cases[] = {
      {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
       "The connection closed after 4 of 10 body bytes."},
      {"length with letters", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabcdabcdabcd",
       "The Content-Length value \"12abc\" is not a byte count."},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabcd",
       "The Content-Length value \"-1\" is not a byte count."},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nabcde",
       "The response gives two different Content-Length values."},
      {"star size", chunked + "*\r\nabc\r\n0\r\n\r\n",
       "The chunk-size line \"*\" is not 1 to 8 hexadecimal digits."},
      {"empty size line", chunked + "\r\nabc\r\n0\r\n\r\n",
       "The chunk-size line \"\" is not 1 to 8 hexadecimal digits."},
      {"nine digits", chunked + "100000000\r\nabc\r\n",
       "The chunk-size line \"100000000\" is not 1 to 8 hexadecimal digits."},
      {"extension", chunked + "3;x=y\r\nabc\r\n0\r\n\r\n",
       "The chunk-size line \"3;x=y\" is not 1 to 8 hexadecimal digits."},
      {"blank after size", chunked + "3 \r\nabc\r\n0\r\n\r\n",
       "The chunk-size line \"3 \" is not 1 to 8 hexadecimal digits."},
      {"above 50 MiB", chunked + "3200001\r\nabc",
       "The chunk-size line \"3200001\" is above 52428800 bytes."},
      {"no line end after data", chunked + "3\r\nabcXY0\r\n\r\n",
       "A chunk is not followed by a line end: \"XY\""},
      {"cut before the zero chunk", chunked + "3\r\nabc\r\n",
       "The connection closed before the last chunk: \"\""},
      {"cut inside a size line", chunked + "3\r\nabc\r\n1",
       "The connection closed before the last chunk: \"1\""},
      {"cut inside a chunk", chunked + "10\r\nabc",
       "The connection closed inside a chunk after 3 body bytes."},
      {"size line over 1 KiB", chunked + std::string(4096, '0'),
       "A chunk-size line is longer than 1024 bytes: \"" + std::string(64, '0') + "...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Body is given the whole input at once, with the default read size.
    EXPECT_EQ(FailureOf<IOException>([&] { Body(c.input); }), "IOException  -  " + c.message);
  }
}

TEST_F(HTTPMessageReaderTest, AChunkOfExactly50MiBIsAccepted) {
  // 0x3200000 is 52428800, exactly the limit, and the body is read back in 1 MiB pieces.
  const std::string input = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3200000\r\n" +
                            std::string(50 * 1024 * 1024, 'x') + "\r\n0\r\n\r\n";
  EXPECT_EQ(Body(input, 1 << 20).size(), 50u * 1024 * 1024);
}

}  // namespace
}  // namespace kw
