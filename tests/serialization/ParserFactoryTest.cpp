/*
 * Tests the ParserFactory singleton. Each built-in parser is stored under a key equal to both its
 * name and its type. Repeated lookups return the same stored object, and an unknown key throws. A
 * registered parser joins the set, with the first parser of a name kept. One shared parser writes
 * correct text from several threads at once.
 */
#include "serialization/ParserFactory.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ParserFactoryTest, HoldsEveryParserUnderItsKey) {
  ParserFactory& factory = ParserFactory::Instance();
  for (const char* key :
       {"XMLParser", "", "HTTPHeaderParser", "PathParser", "QueryStringParser", "SERIALIZE"}) {
    SCOPED_TRACE(key);
    SerializationParser* parser = factory.GetParser(key);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetName(), key);
    EXPECT_EQ(parser->GetType(), key);
    // GetParser returns the stored prototype, so two calls give the same pointer.
    EXPECT_EQ(factory.GetParser(key), parser);  // the same prototype, not a copy
  }
  // Calling with no key is the same as asking for the empty key.
  EXPECT_EQ(factory.GetParser(), factory.GetParser(""));
  EXPECT_EQ(factory.GetParser()->GetType(), "");
  EXPECT_EQ(factory.GetFactoryName(), "ParserFactory");
}

TEST(ParserFactoryTest, UnknownKeyMessageEndsWithABlank) {
  EXPECT_EQ(FailureOf<ItemNotFoundException>([] { ParserFactory::Instance().GetParser("Nope"); }),
            "ItemNotFoundException  -  Item \"Nope\" not found in factory class \"ParserFactory\". ");
}

TEST(ParserFactoryTest, RegisteredParsersJoinAndKeepTheFirstOfAName) {
  class Custom : public SerializationParser {
   public:
    Custom() : SerializationParser("CustomTestParser") {}
    Custom* Clone() const override { return new Custom(*this); }
  };
  ParserFactory::Instance().Register(Custom());
  SerializationParser* custom = ParserFactory::Instance().GetParser("CustomTestParser");
  // A parser given only a name reports ";" as its ItemSeparator property.
  EXPECT_EQ(custom->GetProperty("ItemSeparator"), ";");
  // Registering a second parser under the same name keeps the first one.
  ParserFactory::Instance().Register(Custom());
  EXPECT_EQ(ParserFactory::Instance().GetParser("CustomTestParser"), custom);
}

TEST(ParserFactoryTest, ParsersAreUsableFromManyThreads) {
  AttributeList list;
  list.Add("a", "b");
  std::vector<std::thread> threads;
  std::vector<String> texts(4);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) {
        // All four threads write through the single shared SERIALIZE prototype, 200 times each.
        texts[i] = ParserFactory::Instance().GetParser("SERIALIZE")->WriteAttributeList(list);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // The attribute "1-a1-b" is 6 characters, so the list "6-1-a1-b" is 8, which gives the outer
  // prefix of 8.
  for (const String& text : texts) EXPECT_EQ(text, "8-6-1-a1-b");
}

}  // namespace
}  // namespace kw
