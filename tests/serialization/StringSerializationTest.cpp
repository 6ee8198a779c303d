// The String operations defined in serialization/StringSerialization.cpp.

#include <gtest/gtest.h>

#include "foundation/String.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/TimeSerialization.h"
#include "serialization/XMLParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

TEST(StringSerializationTest, StringValuesInEachSyntax) {
  struct Case {
    const char* key;
    const char* serialized;
  };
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
    const String serialized = text.Serialize(parser);
    EXPECT_EQ(serialized, c.serialized);
    EXPECT_EQ(String::Deserialize(serialized, parser), text);
    EXPECT_EQ(String(serialized, parser), text);
  }
  EXPECT_EQ(text.Serialize(nullptr), "7-a b-c=d");
}

TEST(StringSerializationTest, ReplaceWithAttributesInListOrder) {
  AttributeList replacements;
  replacements.Add("%NAME%", "x%DAY%");
  replacements.Add("%DAY%", "Monday");
  // "%DAY%" sorts before "%NAME%", so the name's value is not replaced again.
  EXPECT_EQ(String("%NAME% on %DAY%, %NAME%").Replace(replacements, true),
            "x%DAY% on Monday, x%DAY%");
  EXPECT_EQ(String("%NAME% %NAME%").Replace(replacements, false), "x%DAY% %NAME%");
  EXPECT_EQ(String("none").Replace(replacements, true), "none");
}

TEST(StringSerializationTest, TimeIsOneMemberWithAnEmptyName) {
  const Time time(uint32_t{86400});
  const AttributeList members = TimeMembers(time);
  ASSERT_EQ(members.Count(), 1);
  EXPECT_EQ(members.Get(0), Attribute("", "86400"));
  EXPECT_EQ(SerializeTime(time, nullptr), "11-9-0-5-86400");
  EXPECT_EQ(DeserializeTime("11-9-0-5-86400", nullptr), time);
  XMLParser xml;
  EXPECT_EQ(DeserializeTime(SerializeTime(time, &xml), &xml), time);
}

}  // namespace
}  // namespace kw
