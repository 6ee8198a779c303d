/*
 * Pins down the SERIALIZE syntax, in which every value is framed as its decimal length, a "-" and
 * then exactly that many bytes, so any text round-trips. An attribute is its framed name followed
 * by its framed value. A list frames each attribute as an item, then frames the joined items once
 * more. Malformed input must fail with a specific exception message, and a failed Unwrap must
 * leave its text untouched.
 */
#include "serialization/SerializeParser.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

class SerializeParserTest : public testing::Test {
 protected:
  SerializeParser parser;
};

TEST_F(SerializeParserTest, WorkedExampleOfAnAttributeAndAList) {
  const Attribute bias("Bias", "0.5");
  // Traced: "Bias" has 4 bytes, giving "4-Bias", and "0.5" has 3, giving "3-0.5". The attribute is
  // the two joined.
  EXPECT_EQ(parser.WriteAttribute(bias), "4-Bias3-0.5");
  AttributeList list;
  list.Add(bias);
  // The 11-byte attribute becomes the 14-byte item "11-4-Bias3-0.5", which is framed again as the
  // whole list, hence the leading "14-".
  EXPECT_EQ(parser.WriteAttributeList(list), "14-11-4-Bias3-0.5");
  EXPECT_EQ(parser.ReadAttributeList("14-11-4-Bias3-0.5"), list);
  EXPECT_EQ(parser.ReadAttribute("4-Bias3-0.5"), bias);
}

TEST_F(SerializeParserTest, WrapsAndUnwrapsValues) {
  // An empty value still gets a frame, "0-".
  EXPECT_EQ(parser.Wrap(String()), "0-");
  EXPECT_EQ(parser.Wrap(String("hello")), "5-hello");
  // Each Unwrap takes one frame off the front. "3-" claims "a-b" despite its dash, then "5-"
  // claims "12-34", and the unframed "rest" is left.
  String text = "3-a-b5-12-34rest";
  EXPECT_EQ(parser.Unwrap(text), "a-b");
  EXPECT_EQ(parser.Unwrap(text), "12-34");
  EXPECT_EQ(text, "rest");
  String empty = "0-";
  EXPECT_EQ(parser.Unwrap(empty), "");
  EXPECT_EQ(empty, "");
}

TEST_F(SerializeParserTest, PropertiesAreOnlyItsOwn) {
  EXPECT_EQ(parser.GetProperty("NameValSeparator"), "-");
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { parser.GetProperty("ItemSeparator"); }),
            "ItemNotFoundException  -  ");
  EXPECT_EQ(parser.GetName(), "SERIALIZE");
}

TEST_F(SerializeParserTest, AnyTextRoundTrips) {
  // The length constructor keeps the embedded NUL. Digits, dashes and a NUL together mean only
  // byte counting, not scanning for "-", can recover this text.
  String awkward("12-", 3);
  awkward += String("\0-9", 3);
  awkward += String("--");
  AttributeList list;
  list.Add(awkward, awkward);
  list.Add("", "");
  list.Add("-", "0-");
  EXPECT_EQ(parser.ReadAttributeList(parser.WriteAttributeList(list)), list);
}

TEST_F(SerializeParserTest, ReadingKeepsTheFirstOfAName) {
  // Two items named "x": 1 and 2.
  const AttributeList list = parser.ReadAttributeList("16-6-1-x1-16-1-x1-2");
  // The list body is two 6-byte items, "1-x1-1" and "1-x1-2". Only the first survives.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Find("x").GetValue(), "1");
}

TEST_F(SerializeParserTest, EmptyItemReadsAsAnEmptyAttribute) {
  // An empty item reads as a default Attribute rather than failing, unlike an item that holds a
  // name with no value.
  const AttributeList list = parser.ReadAttributeList("4-0-0-");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), Attribute());
}

TEST_F(SerializeParserTest, AttributesAreWrittenInSortedOrder) {
  AttributeList list;
  list.Add("ab", "1");
  list.Add("abc", "2");
  // The expected text holds the items "8-3-abc1-2" (10 bytes) and "7-2-ab1-1" (9 bytes) under a
  // 19-byte list frame, with "abc" placed ahead of "ab".
  EXPECT_EQ(parser.WriteAttributeList(list), "19-8-3-abc1-27-2-ab1-1");
}

TEST_F(SerializeParserTest, MalformedListsFailWithoutReadingPastTheText) {
  struct Case {
    const char* text;
    const char* failure;
  };
  // Every over-long length must end in this bounds failure, however large the number.
  const char* const kBeyond =
      "IndexOutOfBoundsException  -  The SubString specified exceeds the length of the original "
      "string.";
  // A length must be plain decimal digits, so a sign, a leading space or an empty length is
  // rejected. The rejected length is quoted in the message, cut after 40 characters and followed
  // by "...".
  const Case cases[] = {
      {"", "ItemNotFoundException  -  String is empty."},
      {"abc", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"14", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"x-abc", "ParsingException  -  The length \"x\" of a serialized value is not a decimal "
                "number."},
      {"-5-abcde", "ParsingException  -  The length \"\" of a serialized value is not a decimal "
                   "number."},
      {"+5-abcde", "ParsingException  -  The length \"+5\" of a serialized value is not a decimal "
                   "number."},
      {" 5-abcde", "ParsingException  -  The length \" 5\" of a serialized value is not a decimal "
                   "number."},
      {"5-abc", kBeyond},
      {"99999999999999999999999-abc", kBeyond},
      {"4294967295-a", kBeyond},            // lengths about 2^32 and 2^64
      {"4294967296-abc", kBeyond},
      {"18446744073709551616-x", kBeyond},
      {"6-4-a-b-", "ParsingException  -  The length \"a\" of a serialized value is not a decimal "
                   "number."},              // garbage inside a well-framed item
      {"14-11-4-Bias3-0.", kBeyond},
      {"13-11-4-Bias3-0.5", kBeyond},         // item longer than the list
      {"14-11-4-Bias4-0.5", kBeyond},         // value longer than the item
      {"7-5-4-Bias", kBeyond},                // name longer than the item
      {"8-6-4-Bias", "ItemNotFoundException  -  String is empty."},  // no value
      {"5-3-abc", "ItemNotFoundException  -  SubString \"-\" not found."},  // item not wrapped
      {"11-9-1-a1-b1-c",
       "IncompatibleTypeException  -  Cannot handle non-attributes in attribute list."},
      {"12345678901234567890123456789012345678901x-a",  // a long length is quoted cut short
       "ParsingException  -  The length \"1234567890123456789012345678901234567890...\" of a "
       "serialized value is not a decimal number."},
  };
  // Every case goes through ReadAttributeList, so framing errors at the list, item, name and value
  // levels all surface from one call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureOf([&] { parser.ReadAttributeList(c.text); }), c.failure);
  }
}

TEST_F(SerializeParserTest, FailedUnwrapLeavesTheText) {
  String text = "9-abc";
  // Only the exception kind in the first 25 characters is compared. What matters here is that the
  // text is not consumed.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { parser.Unwrap(text); }).substr(0, 25),
            "IndexOutOfBoundsException");
  EXPECT_EQ(text, "9-abc");
}

TEST_F(SerializeParserTest, FailedWrapIsReportedAsEncapsulationFailure) {
  // A parser whose separator property is missing cannot frame any value.
  class WithoutSeparator : public SerializeParser {
   public:
    // The empty Init registers no properties, so the separator lookup inside Wrap throws.
    WithoutSeparator() : SerializeParser("Broken") {}
    void Init() override {}
  };
  const WithoutSeparator broken;
  try {
    broken.Wrap(String("x"));
    ADD_FAILURE() << "nothing thrown";
  } catch (const Exception& failure) {
    // Wrap turns the lookup's ItemNotFoundException into a general Exception. The trace lists the
    // outer message first and the cause after the comma.
    EXPECT_EQ(failure.StackTrace(","),
              "Exception  -  Cannot encapsulate serialized object.,ItemNotFoundException  -  ");
  }
}

TEST_F(SerializeParserTest, WriteListAndReadListAreTheListForms) {
  AttributeList list;
  list.Add("a", "b");
  // These forms give the same text as the attribute-list calls: "1-a1-b" framed as a 6-byte item,
  // then as an 8-byte list.
  EXPECT_EQ(parser.WriteList(list), "8-6-1-a1-b");
  EXPECT_EQ(parser.ReadList("8-6-1-a1-b"), list);
}

}  // namespace
}  // namespace kw
