/*
 * Covers the free functions SerializeString and DeserializeString in each syntax that
 * ParserFactory hands out. Also covers Replace, driven by an AttributeList, and Time, written as
 * an attribute list with one member.
 */
#include <gtest/gtest.h>

#include "serialization/StringSerialization.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/TimeSerialization.h"
#include "serialization/XMLParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(StringSerializationTest, StringValuesInEachSyntax) {
  struct Case {
    const char* key;
    const char* serialized;
  };
  // The empty key gives a parser that leaves the text unchanged. The query syntax also escapes
  // "-", because it escapes every non-alphanumeric byte.
  const Case cases[] = {
      {"SERIALIZE", "7-a b-c=d"},
      {"XMLParser", "<String>a b-c=d</String>"},
      {"QueryStringParser", "a%20b%2dc%3dd"},
      {"", "a b-c=d"},
  };
  const String text("a b-c=d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SerializationParser* parser = ParserFactory::Instance().GetParser(c.key);
    const String serialized = SerializeString(text, parser);
    EXPECT_EQ(serialized, c.serialized);
    EXPECT_EQ(DeserializeString(serialized, parser), text);
  }
  // With a null parser, the SERIALIZE framing is used.
  EXPECT_EQ(SerializeString(text, nullptr), "7-a b-c=d");
}

TEST(StringSerializationTest, ReplaceWithAttributesInListOrder) {
  AttributeList replacements;
  replacements.Add("%NAME%", "x%DAY%");
  replacements.Add("%DAY%", "Monday");
  // "%DAY%" sorts before "%NAME%", so the name's value is not replaced again.
  EXPECT_EQ(Replace("%NAME% on %DAY%, %NAME%", replacements, true),
            "x%DAY% on Monday, x%DAY%");
  // With false, only the first occurrence of each name is replaced.
  EXPECT_EQ(Replace("%NAME% %NAME%", replacements, false), "x%DAY% %NAME%");
  EXPECT_EQ(Replace("none", replacements, true), "none");
}

TEST(StringSerializationTest, TimeIsOneMemberWithAnEmptyName) {
  const Time time(uint32_t{86400});
  const AttributeList members = TimeMembers(time);
  ASSERT_EQ(members.Count(), 1);
  EXPECT_EQ(members.Get(0), Attribute("", "86400"));
  // The empty name and "86400" frame as "0-5-86400", a 9-byte item, which is then framed as an
  // 11-byte list.
  EXPECT_EQ(SerializeTime(time, nullptr), "11-9-0-5-86400");
  EXPECT_EQ(DeserializeTime("11-9-0-5-86400", nullptr), time);
  XMLParser xml;
  EXPECT_EQ(DeserializeTime(SerializeTime(time, &xml), &xml), time);
}

}  // namespace
}  // namespace kw
