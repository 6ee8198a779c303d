/*
 * Checks the plain name=value syntax of the base SerializationParser and the separator properties
 * of its query-string, HTTP-header and path forms. Each test writes an AttributeList to exact text
 * and reads it back. Per these tests, written output is sorted by name and reading keeps the first
 * of any duplicate names.
 */
#include "serialization/SerializationParser.h"

#include <gtest/gtest.h>

#include "serialization/HTTPHeaderParser.h"
#include "serialization/PathParser.h"
#include "serialization/QueryStringParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(SerializationParserTest, PlainSyntax) {
  SerializationParser parser;
  AttributeList list;
  list.Add("b", "2");
  list.Add("a", "1");
  list.Add("x", "");
  // The list was filled b, a, x but is written a, b, x. An empty value drops the "=" as well.
  EXPECT_EQ(parser.WriteAttributeList(list), "a=1;b=2;x");
  EXPECT_EQ(parser.ReadAttributeList("a=1;b=2;x"), list);
  EXPECT_EQ(parser.ReadAttribute("x"), Attribute("x", ""));
  // Only the first "=" splits the name from the value, so "b=c" stays whole as the value.
  EXPECT_EQ(parser.ReadAttribute("a=b=c"), Attribute("a", "b=c"));
  EXPECT_EQ(parser.ReadAttribute(""), Attribute());
  EXPECT_EQ(parser.ReadAttributeList("").Count(), 0);
  // With a repeated name the first occurrence wins, giving 1 rather than 2.
  EXPECT_EQ(parser.ReadAttributeList("a=1;a=2").Find("a").GetValue(), "1");
  EXPECT_EQ(parser.GetType(), "");
  // In the plain syntax Wrap adds nothing, whatever the tag.
  EXPECT_EQ(parser.Wrap("v", "StringTag"), "v");
}

TEST(SerializationParserTest, UnwrapTakesTheWholeText) {
  SerializationParser parser;
  String text = "a;b";
  // Unwrap returns all the remaining text, separators included, and consumes it.
  EXPECT_EQ(parser.Unwrap(text, "StringTag"), "a;b");
  EXPECT_EQ(text, "");
}

TEST(SerializationParserTest, PropertiesOfEachSyntax) {
  struct Case {
    SerializationParser* parser;
    const char* key;
    const char* value;
  };
  SerializationParser plain;
  QueryStringParser query;
  HTTPHeaderParser header;
  PathParser path;
  // Each parser reports its own separators. Only the path syntax has a PropertySeparator, and the
  // header separators are two characters long.
  const Case cases[] = {
      {&plain, "ItemSeparator", ";"},      {&plain, "NameValSeparator", "="},
      {&query, "ItemSeparator", "&"},      {&query, "NameValSeparator", "="},
      {&header, "ItemSeparator", "\r\n"},  {&header, "NameValSeparator", ": "},
      {&path, "ItemSeparator", "\\"},      {&path, "PropertySeparator", ";"},
      {&path, "NameValSeparator", "="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.parser->GetProperty(c.key), c.value);
  }
  // A key that is not a property, here a tag name, throws ItemNotFoundException with an empty
  // message.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { plain.GetProperty("StringTag"); }),
            "ItemNotFoundException  -  ");
}

TEST(SerializationParserTest, QueryStringEncodesNamesAndValues) {
  QueryStringParser parser;
  AttributeList list;
  list.Add("a b", "x&y=z");
  list.Add("c", "100%");
  const String text = parser.WriteAttributeList(list);
  // Every non-alphanumeric byte is percent-encoded in lowercase hex (space %20, & %26, = %3d, %
  // %25), so no name or value can contain a bare separator.
  EXPECT_EQ(text, "a%20b=x%26y%3dz&c=100%25");
  EXPECT_EQ(parser.ReadAttributeList(text), list);
  // When reading, "+" decodes to a space.
  EXPECT_EQ(parser.ReadAttribute("q=a+b"), Attribute("q", "a b"));
  EXPECT_EQ(parser.Wrap("a b", "ListTag"), "a b");  // only string values are encoded
}

TEST(SerializationParserTest, HttpHeaderLines) {
  HTTPHeaderParser parser;
  AttributeList list;
  list.Add("Host", "example.org");
  list.Add("Accept", "*/*");
  const String text = parser.WriteAttributeList(list);
  // Header lines are joined by CRLF with no trailing one, and sorted so that Accept comes before
  // Host.
  EXPECT_EQ(text, "Accept: */*\r\nHost: example.org");
  EXPECT_EQ(parser.ReadAttributeList(text), list);
}

}  // namespace
}  // namespace kw
