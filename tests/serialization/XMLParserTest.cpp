/*
 * Tests XMLParser, which puts each value between an opening and a closing tag whose name comes
 * from a tag property, such as StringTag giving "String". An attribute is two String elements, and
 * a list wraps Attribute elements in one List element. Unwrap finds the opening tag, returns the
 * text up to the first matching closing tag and keeps what follows. Reading fails with
 * ItemNotFoundException naming the first tag it cannot find.
 */
#include "serialization/XMLParser.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

class XMLParserTest : public testing::Test {
 protected:
  XMLParser parser;
};

TEST_F(XMLParserTest, WrapsValuesInTags) {
  EXPECT_EQ(parser.Wrap("abc", "StringTag"), "<String>abc</String>");
  EXPECT_EQ(parser.OpenTag("ListTag"), "<List>");
  EXPECT_EQ(parser.CloseTag("AttributeTag"), "</Attribute>");
  String text = "junk<String>abc</String>rest";
  // Text before the opening tag is skipped, and only what follows the closing tag is left.
  EXPECT_EQ(parser.Unwrap(text, "StringTag"), "abc");
  EXPECT_EQ(text, "rest");
  String empty;
  // Empty input unwraps to an empty value instead of failing.
  EXPECT_EQ(parser.Unwrap(empty, "StringTag"), "");
}

TEST_F(XMLParserTest, AttributeAndListRoundTrip) {
  const Attribute attribute("Bias", "0.5");
  EXPECT_EQ(parser.WriteAttribute(attribute), "<String>Bias</String><String>0.5</String>");
  EXPECT_EQ(parser.ReadAttribute(parser.WriteAttribute(attribute)), attribute);
  AttributeList list;
  list.Add("a", "1");
  list.Add("b", "");
  const String text = parser.WriteAttributeList(list);
  EXPECT_EQ(text,
            "<List><Attribute><String>a</String><String>1</String></Attribute>"
            "<Attribute><String>b</String><String></String></Attribute></List>");
  EXPECT_EQ(parser.ReadAttributeList(text), list);
  // An empty text reads as a list with no attributes, not as a missing "<List>".
  EXPECT_EQ(parser.ReadAttributeList("").Count(), 0);
}

TEST_F(XMLParserTest, ElementsOfOneTagDoNotNest) {
  const Attribute attribute("a", "x</String>y");
  // Values are not escaped, and the first closing tag ends the element, so a value holding
  // "</String>" reads back cut to "x".
  EXPECT_EQ(parser.ReadAttribute(parser.WriteAttribute(attribute)).GetValue(), "x");
}

TEST_F(XMLParserTest, UnterminatedElementsFail) {
  struct Case {
    const char* text;
    const char* failure;
  };
  const Case cases[] = {
      {"<List><Attribute>", "ItemNotFoundException  -  SubString \"</List>\" not found."},
      {"abc", "ItemNotFoundException  -  SubString \"<List>\" not found."},
      {"<List>x</List>", "ItemNotFoundException  -  SubString \"<Attribute>\" not found."},
      {"<List><Attribute>x</Attribute></List>",
       "ItemNotFoundException  -  SubString \"<String>\" not found."},
      {"<List><Attribute><String>a</String></List>",
       "ItemNotFoundException  -  SubString \"</Attribute>\" not found."},
      {"<List><Attribute><String>a</Attribute></List>",
       "ItemNotFoundException  -  SubString \"</String>\" not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case lacks a tag at a different depth, and the message names the first one missing.
    EXPECT_EQ(FailureOf([&] { parser.ReadAttributeList(c.text); }), c.failure);
  }
  String text = "<String>abc";
  EXPECT_EQ(FailureOf([&] { parser.Unwrap(text, "StringTag"); }),
            "ItemNotFoundException  -  SubString \"</String>\" not found.");
  // A failed Unwrap leaves the text unchanged.
  EXPECT_EQ(text, "<String>abc");
}

}  // namespace
}  // namespace kw
