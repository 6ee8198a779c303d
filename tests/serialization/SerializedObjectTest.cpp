/*
 * Exercises SerializedObject, a buffer of length-framed items. Append adds items at the end and
 * Next takes them from the front. Next returns one frame's payload as a new SerializedObject, and
 * HasMore tells whether a frame remains. Encapsulate and Decapsulate add or remove one frame
 * around the whole text. A failing Decapsulate raises NotInitializedException chained to its cause
 * and keeps the text.
 */
#include "serialization/SerializedObject.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(SerializedObjectTest, AppendsAndTakesItems) {
  SerializedObject list;
  list.Append(String("ab")).Append(String("")).Append(SerializedObject("3-a-b"));
  // A SerializedObject is framed like a string. "3-a-b" is 5 bytes, so it becomes "5-3-a-b".
  EXPECT_EQ(list.ToString(), "2-ab0-5-3-a-b");
  EXPECT_EQ(list.Next().ToString(), "ab");
  EXPECT_EQ(list.Next().ToString(), "");
  EXPECT_TRUE(list.HasMore());
  // The first Next removes the outer frame, and Next on that result removes the inner "3-" frame.
  EXPECT_EQ(list.Next().Next().ToString(), "a-b");
  EXPECT_FALSE(list.HasMore());
}

TEST(SerializedObjectTest, AppendAfterNextKeepsTheRemainingItems) {
  SerializedObject list("1-a1-b");
  list.Next();
  list.Append(String("c"));
  // After Next, ToString shows only the items not yet taken, and Append adds behind them.
  EXPECT_EQ(list.ToString(), "1-b1-c");
  list.Clear();
  EXPECT_FALSE(list.HasMore());
}

TEST(SerializedObjectTest, AppendsItselfAsAnItem) {
  SerializedObject list("1-a");
  list.Append(list);
  // Appending itself frames the text as it was before the call, so "1-a" becomes "3-1-a".
  EXPECT_EQ(list.ToString(), "1-a3-1-a");
}

TEST(SerializedObjectTest, AppendsAViewOfItsOwnText) {
  SerializedObject list("1-a1-b");
  list.Next();  // the taken item stays in the storage until compacted
  list.Append(list.View());
  // The view covers only the untaken "1-b", so the appended frame is "3-1-b".
  EXPECT_EQ(list.ToString(), "1-b3-1-b");
}

TEST(SerializedObjectTest, FailedNextLeavesTheText) {
  SerializedObject list("5-abc");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Next(); }),
            "IndexOutOfBoundsException  -  The SubString specified exceeds the length of the "
            "original string.");
  EXPECT_EQ(list.ToString(), "5-abc");
}

TEST(SerializedObjectTest, EncapsulateAndDecapsulate) {
  SerializedObject text("a-b");
  EXPECT_EQ(text.Encapsulate().ToString(), "3-a-b");
  EXPECT_EQ(text.Decapsulate().ToString(), "a-b");
  SerializedObject longer("2-abc");
  // The frame's length alone decides the payload, so the "c" past two bytes is discarded.
  EXPECT_EQ(longer.Decapsulate().ToString(), "ab");  // what follows is dropped
  SerializedObject empty;
  EXPECT_EQ(empty.Encapsulate().ToString(), "0-");
}

TEST(SerializedObjectTest, DecapsulateOfMalformedTextNamesTheCause) {
  struct Case {
    const char* text;
    const char* cause;
  };
  const Case cases[] = {
      {"abc", "ItemNotFoundException  -  SubString \"-\" not found."},
      {"", "ItemNotFoundException  -  String is empty."},
      {"x-abc", "ParsingException  -  The length \"x\" of a serialized value is not a decimal "
                "number."},
      {"9-abc", "IndexOutOfBoundsException  -  The SubString specified exceeds the length of "
                "the original string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SerializedObject text(c.text);
    try {
      text.Decapsulate();
      ADD_FAILURE() << "nothing thrown";
    } catch (const NotInitializedException& failure) {
      EXPECT_EQ(failure.StackTrace(","),
                String("NotInitializedException  -  The Serialization data in question is not "
                       "encapsulated.,") + String(c.cause));
    }
    // Whatever the cause, the object still holds its original text.
    EXPECT_EQ(text.ToString(), c.text);
  }
}

}  // namespace
}  // namespace kw
