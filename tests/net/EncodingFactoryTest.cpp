/*
 * Checks that the EncodingFactory singleton builds each of its three encoders by name or from
 * serialized text, refuses unknown names, and how the URL encoder treats escapes.
 */
#include "net/EncodingFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "net/URLEncoder.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(EncodingFactoryTest, MakesEachEncoderByName) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* text;
  } cases[] = {
      {"B64", "abc", "YWJj"},
      {"PHEX", "\x0a\xff", "0AFF"},
      {"URLEnc", "a b/c", "a%20b%2fc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each encoder the factory makes is checked by its name and by one encode and decode; the URL
    // encoder writes a space as %20 and a slash as lower-case %2f.
    const std::unique_ptr<Encoder> encoder = EncodingFactory::Instance().CreateEncoder(String(c.name));
    EXPECT_EQ(encoder->GetName(), c.name);
    EXPECT_EQ(StdText(encoder->Encode(Buffer(c.bytes))), c.text);
    EXPECT_EQ(StdText(encoder->Decode(Buffer(c.text))), c.bytes);
  }
  EXPECT_EQ(EncodingFactory::Instance().GetPrototypes().Count(), 3);
}

TEST(EncodingFactoryTest, UnknownNamesFail) {
  EXPECT_EQ(FailureOf<ItemNotFoundException>(
                [] { EncodingFactory::Instance().CreateEncoder(String("ROT13")); }),
            "ItemNotFoundException  -  Item \"ROT13\" not found in factory class "
            "\"EncodingFactory\". ");
}

TEST(EncodingFactoryTest, EncodersRebuildFromTheirSerializedText) {
  // Serializing an encoder and handing the text back gives a new object of the same class, checked
  // by the cast.
  const std::unique_ptr<Serializable> copy =
      EncodingFactory::Instance().CreateFromSerialized(URLEncoder().Serialize());
  auto* encoder = dynamic_cast<URLEncoder*>(copy.get());
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->GetName(), "URLEnc");
}

TEST(EncodingFactoryTest, URLEncodingExamples) {
  const URLEncoder encoder;
  // A plus decodes to a space and each escape is decoded once, so %2541 gives %41. A percent sign
  // without two hex digits after it, including one at the very end, stays as it is.
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a+b%2Fc", "a b/c"}, {"%2541", "%41"}, {"%", "%"}, {"%4", "%4"},
      {"%zz", "%zz"},       {"", ""},          {"100%", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StdText(encoder.Decode(Buffer(c.text))), c.decoded);
  }
  // Encoding escapes the plus as %2b, which keeps it apart from an encoded space when read back.
  EXPECT_EQ(StdText(encoder.Encode(Buffer("+ "))), "%2b%20");
}

}  // namespace
}  // namespace kw
