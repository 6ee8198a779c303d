/*
 * Checks HTTPHeader as an ordered list of name and value pairs. It covers building and printing a
 * header, the named pairs, reading received header lines, the rules for Content-Length, and
 * serializing.
 */
#include "net/HTTPHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

TEST(HTTPHeaderTest, KeepsInsertionOrderAndGivesTheFirstOfAName) {
  HTTPHeader header;
  header.Add(String("Zeta"), String("1"));
  header.Add(HTTPHeader::Accept());
  header.Add(String("zeta"), String("2"));
  // Names keep the case they were added with, and pairs print in insertion order joined by CRLF
  // with no trailing line end.
  EXPECT_EQ(StdText(header.ToString()), "Zeta: 1\r\nAccept: */*\r\nzeta: 2");
  // Lookup ignores case and gives the first pair with that name.
  EXPECT_EQ(StdText(header.Get(String("ZETA"))), "1");
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { header.Get(String("Location")); }),
            "  -  ");
  EXPECT_EQ(StdText(header.GetType()), "HTTPHeader");
}

TEST(HTTPHeaderTest, NamedPairs) {
  EXPECT_EQ(StdText(HTTPHeader::UserAgent().GetValue()), "Kestrelward-HALCYON/0.1 (Win32 ; I386)");
  EXPECT_EQ(StdText(HTTPHeader::Connection().GetValue()), "Close");
  EXPECT_EQ(StdText(HTTPHeader::Authorization(String("eDp5")).GetValue()), "Basic eDp5");
  EXPECT_EQ(StdText(HTTPHeader::ContentLength(12).GetValue()), "12");
  EXPECT_EQ(StdText(HTTPHeader::ContentType().GetValue()), "application/x-www-form-urlencoded");
  EXPECT_EQ(StdText(HTTPHeader::Expectation().GetValue()), "100-continue");
}

TEST(HTTPHeaderTest, ReadsReceivedLinesAtTheFirstColonWithoutCase) {
  // Each line splits at its first colon, so the port colon in Location stays in the value. Blanks
  // and tabs around the value are dropped, and Chunked matches without regard to case. A line with
  // no colon becomes a name with an empty value.
  const HTTPHeader header(
      String("content-length:4\r\nTransfer-Encoding:\tChunked \r\nLocation: http://h:81/x\r\n"
             "Odd line\r\nX-Empty:"));
  EXPECT_EQ(static_cast<int>(header.GetContentLength()), 4);
  EXPECT_TRUE(header.IsChunked());
  EXPECT_EQ(StdText(header.GetLocation()), "http://h:81/x");
  EXPECT_EQ(StdText(header.Get(String("odd line"))), "");
  EXPECT_EQ(StdText(header.Get(String("x-empty"))), "");
  EXPECT_FALSE(HTTPHeader(String("Transfer-Encoding: gzip")).IsChunked());
}

TEST(HTTPHeaderTest, ContentLengthIsPlainDigitsBelowTwoToThe31) {
  // Only plain decimal digits are accepted, with leading zeros allowed, up to 2147483647. A sign,
  // trailing text, a blank, an empty value, overflow, or two different values are refused, while a
  // repeat of the same value is accepted.
  struct Case {
    const char* block;
    int length;  // -1: refused
  } cases[] = {
      {"Content-Length: 0", 0},
      {"Content-Length: 2147483647", 2147483647},
      {"Content-Length: 007", 7},
      {"Content-Length: 4\r\ncontent-length: 4", 4},
      {"Content-Length: 2147483648", -1},
      {"Content-Length: 12abc", -1},
      {"Content-Length: -1", -1},
      {"Content-Length: +4", -1},
      {"Content-Length: ", -1},
      {"Content-Length: 4 4", -1},
      {"Content-Length: 99999999999999999999", -1},
      {"Content-Length: 4\r\nContent-Length: 5", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const HTTPHeader header{String(c.block)};
    // HasContentLength only reports that the name is present; the value is checked when
    // GetContentLength reads it.
    EXPECT_TRUE(header.HasContentLength());
    if (c.length >= 0) {
      EXPECT_EQ(static_cast<int>(header.GetContentLength()), c.length);
    } else {
      EXPECT_THROW(header.GetContentLength(), IOException);
    }
  }
  EXPECT_FALSE(HTTPHeader(String("Host: h")).HasContentLength());
}

TEST(HTTPHeaderTest, SerializesAndReadsBack) {
  HTTPHeader header;
  header.Add(String("B"), String("2"));
  header.Add(String("A"), String("1"));
  HTTPHeader copy;
  copy.Deserialize(header.Serialize());
  // The pair order survives the round trip.
  EXPECT_EQ(StdText(copy.ToString()), "B: 2\r\nA: 1");
}

}  // namespace
}  // namespace kw
