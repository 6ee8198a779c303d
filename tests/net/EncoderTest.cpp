/*
 * Checks the Base64 and hex encoders against worked examples, malformed input and random round
 * trips, and checks the Base64 encoder's split into init, update and finalize steps. Each case
 * pins the exact text and the exact failure message.
 */
#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Builds the buffer from the string's size so embedded zero bytes are kept.
Buffer Bytes(const std::string& text) {
  return Buffer(text.data(), static_cast<unsigned>(text.size()));
}

TEST(EncoderTest, NamesAndDescriptions) {
  EXPECT_EQ(Base64Encoder().GetName(), "B64");
  EXPECT_EQ(Base64Encoder().GetDescription(), "Single Line (non-uuencode) Base64 Encoding");
  EXPECT_EQ(HexEncoder().GetName(), "PHEX");
}

TEST(EncoderTest, Base64WorkedExamples) {
  std::string sixtyEncoded;
  for (int i = 0; i < 20; ++i) sixtyEncoded += "eHh4";
  // Each case is checked both ways. One byte gives two characters and two padding signs, two bytes
  // give one sign, and three bytes give none; sixty bytes give twenty groups on a single line.
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {std::string("\0\xff\xfe", 3), "AP/+"},
      {std::string(60, 'x'), sixtyEncoded},
  };
  const Base64Encoder encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StdText(encoder.Encode(Bytes(c.bytes))), c.text);
    EXPECT_EQ(StdText(encoder.Decode(Bytes(c.text))), c.bytes);
  }
}

TEST(EncoderTest, Base64DecodesPaddedGroupsAnywhere) {
  // Two encoded blocks written one after the other.
  EXPECT_EQ(StdText(Base64Encoder().Decode(Buffer("YQ==YWI=YWJj"))), "aababc");
}

TEST(EncoderTest, Base64DecodingFailures) {
  // A text whose length is not a multiple of 4 fails as an EncodingException. A padding sign that
  // is not at the end of a group with at least two data characters before it, or any character
  // outside the alphabet, fails as not present.
  struct Case {
    std::string text;
    std::string failure;
  } cases[] = {
      {"YWJjZ", "EncodingException  -  Cannot Base64 Decode due to unexpected data size.  "
                "Encoded Data length should be a multiple of 4"},
      {"YW=j", "ItemNotFoundException  -  Character \"=\" not present."},
      {"Y===", "ItemNotFoundException  -  Character \"=\" not present."},
      {"====", "ItemNotFoundException  -  Character \"=\" not present."},
      {"YW.j", "ItemNotFoundException  -  Character \".\" not present."},
      {"YWJjYW-j", "ItemNotFoundException  -  Character \"-\" not present."},
      {"YWJj\nYWJ", "ItemNotFoundException  -  Character \"\n\" not present."},
      // Bytes above 0x7F are looked up as unsigned values, never before the table.
      {"YW\xffj", "ItemNotFoundException  -  Character \"\xff\" not present."},
      {"YWJj\x80===", "ItemNotFoundException  -  Character \"\x80\" not present."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureOf([&] { Base64Encoder().Decode(Bytes(c.text)); }), c.failure);
  }
}

// Hex is written and read with upper-case digits only, so lower-case input is refused, and an odd
// number of digits fails on length.
TEST(EncoderTest, HexExamplesAndFailures) {
  const HexEncoder encoder;
  EXPECT_EQ(StdText(encoder.Encode(Bytes("\x0a\xff"))), "0AFF");
  EXPECT_EQ(StdText(encoder.Decode(Buffer("0AFF"))), "\x0a\xff");
  EXPECT_EQ(StdText(encoder.Encode(Buffer())), "");
  EXPECT_EQ(StdText(encoder.Decode(Buffer())), "");
  struct Case {
    std::string text;
    std::string failure;
  } cases[] = {
      {"0aff", "ItemNotFoundException  -  Character \"a\" not present."},
      {"0AF", "EncodingException  -  Encoded data is of invalid length for hex conversion."},
      {"0G", "ItemNotFoundException  -  Character \"G\" not present."},
      {"G0", "ItemNotFoundException  -  Character \"G\" not present."},
      {"0\xc1", "ItemNotFoundException  -  Character \"\xc1\" not present."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureOf([&] { encoder.Decode(Bytes(c.text)); }), c.failure);
  }
}

TEST(EncoderTest, EveryByteRoundTrips) {
  // A fixed seed makes the random bytes the same on every run; lengths 0 to 299 cover each
  // remainder modulo 3 for Base64 many times.
  std::mt19937 random(7);
  const Base64Encoder base64;
  const HexEncoder hex;
  for (unsigned length = 0; length < 300; ++length) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    SCOPED_TRACE(length);
    EXPECT_EQ(StdText(base64.Decode(base64.Encode(Bytes(bytes)))), bytes);
    EXPECT_EQ(StdText(hex.Decode(hex.Encode(Bytes(bytes)))), bytes);
  }
}

TEST(EncoderTest, UpdateAndFinalizeEncodeAndDecode) {
  Base64Encoder encoder;
  encoder.Init_Encoder();
  // Update is given one whole group of three bytes and gives unpadded text, while Finalize gets
  // the last byte, which comes out padded; the decoder is fed the same two pieces encoded.
  EXPECT_EQ(StdText(encoder.Update_Encoder(Buffer("abc"))), "YWJj");
  EXPECT_EQ(StdText(encoder.Finalize_Encoder(Buffer("a"))), "YQ==");
  encoder.Init_Decoder();
  EXPECT_EQ(StdText(encoder.Update_Decoder(Buffer("YWJj"))), "abc");
  EXPECT_EQ(StdText(encoder.Finalize_Decoder(Buffer("YQ=="))), "a");
  // Clone gives an Encoder of the same kind, shown by its name.
  std::unique_ptr<Encoder> copy(encoder.Clone());
  EXPECT_EQ(copy->GetName(), "B64");
}

}  // namespace
}  // namespace kw
