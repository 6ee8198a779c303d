/*
 * Checks UrlEncode and UrlDecode. Encoding escapes every byte except ASCII letters and digits as
 * lowercase %xx. Decoding accepts either case, turns "+" into a space and copies malformed escapes
 * through as literal text.
 */
#include "serialization/UrlEncoding.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(UrlEncodingTest, EncodesEverythingButLettersAndDigits) {
  EXPECT_EQ(UrlEncode(String("a b/c")), "a%20b%2fc");
  EXPECT_EQ(UrlEncode(String("Az09+")), "Az09%2b");
  // High bytes are escaped too, so the output is plain ASCII.
  EXPECT_EQ(UrlEncode(String("\xff")), "%ff");
  EXPECT_EQ(UrlEncode(String()), "");
}

TEST(UrlEncodingTest, Decodes) {
  struct Case {
    const char* encoded;
    const char* decoded;
  };
  // Decoding makes one pass from left to right. A "%" not followed by two hex digits is copied as
  // is, so in "%%41" the first "%" stays and "%41" is decoded.
  const Case cases[] = {
      {"a+b%2Fc", "a b/c"},
      {"a%20b%2fc", "a b/c"},
      {"%2541", "%41"},  // a decoded "%" is not decoded again
      {"100%", "100%"},  // too short to be an escape
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(UrlDecode(String(c.encoded)), c.decoded);
  }
}

TEST(UrlEncodingTest, EveryByteRoundTrips) {
  Buffer all(256u);
  for (unsigned i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  // All 256 byte values, NUL and high bytes included, survive an encode followed by a decode.
  EXPECT_EQ(UrlDecode(UrlEncode(all)), all);
}

}  // namespace
}  // namespace kw
