/*
 * Tests AttributeList, the name-sorted list of name/value attributes. The tests cover the order of
 * names, replace-or-keep on a duplicate name, lookup across a thousand names, and the exceptions
 * for a missing name, an empty list and a non-attribute item. They also check pairwise equality
 * and round trips through the serialized text. Attribute text is checked with a SerializeParser
 * and with a null parser, and the two give the same length-prefixed form.
 */
#include "serialization/AttributeList.h"

#include <gtest/gtest.h>

#include "serialization/SerializeParser.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Not an attribute; reaches an attribute list only through ObjectList::Add.
class Other : public Serializable {
 public:
  explicit Other(const char* name) { SetName(name); }
  Other* Clone() const override { return new Other(*this); }
};

// In the expected order "abc" comes before "ab", which comes before "b", so a name that is a
// prefix of a longer name sorts after it. The empty name sorts first of all.
TEST(AttributeListTest, SortedUniqueNamesWithReplaceOrKeep) {
  AttributeList list;
  list.Add("b", "1");
  list.Add("ab", "2");
  list.Add("abc", "3");
  list.Add("", "4");
  EXPECT_EQ(list.Get(0).GetName(), "");
  EXPECT_EQ(list.Get(1).GetName(), "abc");
  EXPECT_EQ(list.Get(2).GetName(), "ab");
  EXPECT_EQ(list.Get(3).GetName(), "b");
  // With the flag false, the stored "b" keeps its value "1" and Add returns that stored attribute.
  // With true, the new value takes its place. Neither call changes the count of 4.
  EXPECT_EQ(list.Add(Attribute("b", "kept?"), false).GetValue(), "1");
  EXPECT_EQ(list.Add(Attribute("b", "replaced"), true).GetValue(), "replaced");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find("b").GetValue(), "replaced");
}

TEST(AttributeListTest, FindsEveryNameOfALargeList) {
  AttributeList list;
  // Names are added from 999 down to 0, so each one goes into a new place in the sort. The check
  // after the lookups needs every neighbouring pair to compare strictly less, which rules out any
  // duplicate.
  for (int i = 999; i >= 0; --i) list.Add(String(std::to_string(i).c_str()), String("v"));
  for (int i = 0; i < 1000; ++i) {
    const String name(std::to_string(i).c_str());
    ASSERT_EQ(list.Find(name).GetName(), name);
  }
  for (int i = 1; i < list.Count(); ++i) EXPECT_TRUE(list.Get(i - 1).GetName() < list.Get(i).GetName());
}

// Find on an absent name throws with an empty message. Get and Current on an empty list report the
// object-list bounds message instead.
TEST(AttributeListTest, MissingNameFailsWithEmptyMessage) {
  AttributeList list;
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { list.Find("x"); }),
            "ItemNotFoundException  -  ");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Get(0); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Current(); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
}

TEST(AttributeListTest, NonAttributesAreRefusedOnAccess) {
  AttributeList list;
  const Other other("x");
  // The object-list overload of Add stores an item that is not an Attribute. Every typed accessor
  // and WriteAttributeList then refuse it.
  list.Add(&other, true);
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { list.Find("x"); }),
            "IncompatibleTypeException  -  Cannot handle non-attributes in attribute list.");
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { list.Get(0); }),
            "IncompatibleTypeException  -  Cannot handle non-attributes in attribute list.");
  // Current needs the cursor on an item, so the cursor is moved onto the one stored entry. Its
  // message is worded differently from the other accessors.
  list.SetPosition(0);
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { list.Current(); }),
            "IncompatibleTypeException  -  Cannot handle non-Attribute items in attributelist.");
  SerializeParser parser;
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { parser.WriteAttributeList(list); }),
            "IncompatibleTypeException  -  Cannot handle non-attributes in attribute list.");
}

// Lists are equal when their items match pair by pair. The two-argument Add replaces the value of
// an existing name, so after adding "x" = "1" to b, the list b holds one item equal to a's.
TEST(AttributeListTest, EqualityIsPairwise) {
  AttributeList a;
  AttributeList b;
  EXPECT_EQ(a, b);
  a.Add("x", "1");
  EXPECT_NE(a, b);
  b.Add("x", "2");
  EXPECT_NE(a, b);
  b.Add("x", "1");
  EXPECT_EQ(a, b);
}

TEST(AttributeListTest, SerializesAsAnObjectListOfAttributeTexts) {
  AttributeList list;
  list.SetName("L");
  list.Add("a", "b");
  AttributeList back;
  // The name "L" survives the round trip along with the items.
  back.Deserialize(list.Serialize());
  EXPECT_EQ(back, list);
  EXPECT_EQ(back.GetName(), "L");
}

TEST(AttributeListTest, AttributeTextWithAnyParser) {
  SerializeParser parser;
  const Attribute bias("Bias", "0.5");
  // Each part is written as its length, a dash, then the text. "Bias" has 4 characters and "0.5"
  // has 3, which gives "4-Bias3-0.5". A null parser produces the same text.
  EXPECT_EQ(bias.ToString(&parser), "4-Bias3-0.5");
  EXPECT_EQ(bias.ToString(nullptr), "4-Bias3-0.5");
  EXPECT_EQ(Attribute("4-Bias3-0.5", &parser), bias);
  EXPECT_EQ(Attribute::FromString("4-Bias3-0.5", nullptr), bias);
  Attribute read;
  read.Deserialize(bias.Serialize());
  EXPECT_EQ(read, bias);
}

}  // namespace
}  // namespace kw
