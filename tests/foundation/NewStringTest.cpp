/*
 * Unit tests pin how NewString behaves: its construction forms, conversions to String and Buffer,
 * terminated char copies, appending, checked indexing, substrings, searches, splitting, case
 * change, replacement, ordering and cloning. Most failing calls go through FailureOf, and the
 * tests compare its text with strings of the form exception name, two spaces, dash, message. Any
 * change to a message therefore breaks these tests. The Replace test shares the kReplaceCases
 * table with the String tests, so both classes must give the same results for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/NewString.h"
#include "tests/testing/TextCases.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Each form must give the expected length or text. A null char pointer yields an empty text rather
// than failing. The pointer-plus-count form keeps the embedded zero, so "a\0b" with count 3 has
// length 3.
TEST(NewStringTest, ConstructionForms) {
  EXPECT_EQ(NewString().Length(), 0);
  EXPECT_EQ(NewString("abc").Length(), 3);
  EXPECT_EQ(NewString('x'), "x");
  EXPECT_EQ(NewString("a\0b", 3).Length(), 3);
  // Room reserves storage only: the length stays 0 while Capacity is at least the requested 64.
  NewString room(Room{64});
  EXPECT_EQ(room.Length(), 0);
  EXPECT_GE(room.Capacity(), 64u);
  EXPECT_EQ(NewString(List<unsigned char>{'h', 'i'}), "hi");
  EXPECT_EQ(NewString(String("text")), "text");
  EXPECT_EQ(NewString(Buffer("bytes")), "bytes");
  EXPECT_EQ(NewString(static_cast<const char*>(nullptr)), "");
}

// Converting to String and to Buffer keeps all three bytes, including the zero. Converting the
// String back gives an equal NewString, so the round trip loses nothing.
TEST(NewStringTest, ConvertsToStringAndBufferWithEmbeddedZeros) {
  const NewString text("a\0b", 3);
  const String converted = text;
  EXPECT_EQ(converted.Length(), 3);
  EXPECT_EQ(converted, String("a\0b", 3));
  const Buffer bytes = text;
  EXPECT_EQ(bytes.Length(), 3u);
  EXPECT_EQ(NewString(converted), text);
}

TEST(NewStringTest, CharPointerIsATerminatedCopy) {
  NewString text("a\0b", 3);
  // GetCharPointer returns a new terminated copy of every byte. strlen-based checks stop at the
  // embedded zero, while copy[3] is the added terminator. Each copy, even the one from an empty
  // text, must go back through ReleaseCharPointer.
  char* copy = text.GetCharPointer();
  EXPECT_STREQ(copy, "a");
  EXPECT_EQ(copy[3], '\0');
  NewString::ReleaseCharPointer(copy);
  char* empty = NewString().GetCharPointer();
  EXPECT_STREQ(empty, "");
  NewString::ReleaseCharPointer(empty);
}

TEST(NewStringTest, SetAndAppend) {
  NewString text;
  text.Set("ab");
  // Append returns the text itself, which allows chaining.
  text.Append('c').Append(NewString("de"));
  text += "f";
  text += 'g';
  EXPECT_EQ(text, "abcdefg");
  EXPECT_EQ(text + NewString("h"), "abcdefgh");
  text = "new";
  EXPECT_EQ(text, "new");
  // Setting a text from itself must leave it unchanged.
  text.Set(text);
  EXPECT_EQ(text, "new");
}

TEST(NewStringTest, ManySmallAppendsKeepTheText) {
  NewString text;
  // Growing one character at a time over 5000 appends must keep every earlier character. The last
  // one is 'a' + 4999 % 26, which is 'a' + 7, that is 'h'.
  for (int i = 0; i < 5000; ++i) text.Append(static_cast<char>('a' + i % 26));
  EXPECT_EQ(text.Length(), 5000);
  EXPECT_EQ(text[4999], static_cast<char>('a' + 4999 % 26));
}

TEST(NewStringTest, AtChecksTheRange) {
  NewString text("abc");
  EXPECT_EQ(text.At(2), 'c');
  // operator[] returns a writable reference into the text.
  text[0] = 'x';
  EXPECT_EQ(text, "xbc");
  // Position 3, equal to the length, and position 4, beyond it, fail with different messages. An
  // empty text fails at 0 with the first message.
  EXPECT_EQ(FailureOf([&] { text.At(3); }),
            "IndexOutOfBoundsException  -  Cannot get a character that exceeds the string size.");
  EXPECT_EQ(FailureOf([&] { text.At(4); }),
            "IndexOutOfBoundsException  -  Position outside string range");
  EXPECT_EQ(FailureOf([&] { NewString().At(0); }),
            "IndexOutOfBoundsException  -  Cannot get a character that exceeds the string size.");
}

TEST(NewStringTest, SubStringTakesAStartAndACount) {
  NewString text("abcdef");
  // The second argument is a count, so (1, 3) takes "bcd". A start equal to the length with count
  // 0 gives an empty text. Start 4 with count 3 runs past the six characters and fails.
  EXPECT_EQ(text.SubString(1, 3), "bcd");
  EXPECT_EQ(text.SubString(0, 6), text);
  EXPECT_EQ(text.SubString(6, 0), "");
  EXPECT_EQ(FailureOf([&] { text.SubString(4, 3); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(FailureOf([&] { NewString().SubString(0, 1); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.");
}

TEST(NewStringTest, FindOfASubText) {
  NewString text("abcabc");
  EXPECT_EQ(text.Find(NewString("bc")), 1u);
  EXPECT_EQ(text.Find(NewString("bc"), 2), 4u);
  // An empty sub-text is found at 0 even when the search starts at 5.
  EXPECT_EQ(text.Find(NewString(""), 5), 0u);
  // From start 3 the search still finds "abc" in the last three characters, so a match may end
  // exactly at the end of the text.
  EXPECT_EQ(text.Find(NewString("abc"), 6 - 3), 3u);
}

TEST(NewStringTest, FindFailures) {
  struct Case {
    const char* text;
    const char* sub;
    unsigned start;
    const char* failure;
  } cases[] = {
      {"abc", "c", 4, "IndexOutOfBoundsException  -  Startposition exceeds NewString size"},
      {"", "x", 0, "ItemNotFoundException  -  NewString is empty."},
      {"abc", "zz", 0, "ItemNotFoundException  -  SubString \"zz\" not found."},
      {"abc", "a", 1, "ItemNotFoundException  -  SubString \"a\" not found."},
      {"abc", "abcd", 0, "ItemNotFoundException  -  SubString \"abcd\" not found."},
  };
  // The start is checked before emptiness. A sub-text longer than the text fails as not found
  // rather than as out of bounds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_EQ(FailureOf([&] { NewString(c.text).Find(NewString(c.sub), c.start); }), c.failure);
  }
}

TEST(NewStringTest, CharacterSearchesAreTheListSearches) {
  NewString text("abcabc");
  // With second arguments 4, 5 and 3, each of these searches still reports index 2, the first 'c'.
  // Their failure messages are those of the list searches, not those of the sub-text search.
  EXPECT_EQ(text.Find('c', 4, LIST_FORWARD), 2u);
  EXPECT_EQ(text.Find('c', 5, LIST_BACKWARD), 2u);
  EXPECT_EQ(text.FindAnyOf(NewString("xc"), 3), 2u);
  EXPECT_EQ(FailureOf([&] { text.Find('z'); }),
            "ItemNotFoundException  -  None of the items requested could be found.");
  EXPECT_EQ(FailureOf([&] { text.FindAnyOf(NewString("xyz")); }),
            "ItemNotFoundException  -  None of the items requested could be found.");
}

TEST(NewStringTest, Contains) {
  NewString text("hello world");
  EXPECT_TRUE(text.Contains(NewString("o w")));
  EXPECT_FALSE(text.Contains(NewString("wow")));
  // An empty sub-text is never contained, even though Find locates it at 0.
  EXPECT_FALSE(text.Contains(NewString("")));
  EXPECT_FALSE(NewString().Contains(NewString("a")));
  EXPECT_TRUE(text.Contains('w'));
  EXPECT_FALSE(text.Contains('z'));
  EXPECT_FALSE(NewString().Contains('a'));
}

TEST(NewStringTest, CaseChangesInPlace) {
  NewString text("ab1-Z");
  // ToUpper and ToLower change the text itself and return it; digits and punctuation stay as they
  // are.
  EXPECT_EQ(text.ToUpper(), "AB1-Z");
  EXPECT_EQ(text, "AB1-Z");
  EXPECT_EQ(text.ToLower(), "ab1-z");
  NewString empty;
  EXPECT_EQ(empty.ToUpper(), "");
}

TEST(NewStringTest, Replace) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.what + " -> " + c.with);
    const NewString text(c.text);
    EXPECT_EQ(text.Replace(c.what, c.with, c.all), c.expected);
    // Replace returns a new text and leaves the constant source unchanged.
    EXPECT_EQ(text, c.text);
  }
}

TEST(NewStringTest, Split) {
  struct Case {
    const char* text;
    const char* separator;
    unsigned maxPieces;
    List<NewString> expected;
  } cases[] = {
      {"a,b,c", ",", 0, {"a", "b", "c"}},
      {"a,b,c", ",", 2, {"a", "b,c"}},
      {"a,b,c", ",", 1, {"a,b,c"}},
      {"a,b,c", ",", 3, {"a", "b", "c"}},
      {"a,b,c", ",", 9, {"a", "b", "c"}},
      {"abc", ",", 0, {"abc"}},
      {"a,", ",", 0, {"a", ""}},
      {",a", ",", 0, {"", "a"}},
      {"", ",", 0, {""}},
      {"a::b::", "::", 0, {"a", "b", ""}},
      {"a,b", "", 0, {"a,b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" at ") + c.separator + " max " +
                 std::to_string(c.maxPieces));
    EXPECT_EQ(NewString(c.text).Split(c.separator, c.maxPieces), c.expected);
  }
}

TEST(NewStringTest, ComparisonIsTheListComparison) {
  // When one text is a prefix of the other, the longer one orders first, so "abc" is less than
  // "ab".
  EXPECT_TRUE(NewString("abc") < NewString("ab"));
  EXPECT_TRUE(NewString("ab") > NewString("abc"));
  EXPECT_TRUE(NewString("") < NewString("a"));
  EXPECT_FALSE(NewString("") < NewString(""));
  EXPECT_TRUE(NewString("") == NewString(""));
  EXPECT_TRUE(NewString("ab") < NewString("ac"));
  EXPECT_TRUE(NewString("\xff") > NewString("a"));  // unsigned bytes
  EXPECT_TRUE(NewString("ab") == "ab");
  EXPECT_TRUE(NewString("ab") != "abc");
  // Equality works with a String on either side.
  EXPECT_TRUE(NewString("ab") == String("ab"));
  EXPECT_TRUE(String("ab") == NewString("ab"));
  EXPECT_TRUE(NewString("ab") != String("a"));
}

TEST(NewStringTest, CloneIsANewString) {
  NewString text("abc");
  std::unique_ptr<Object> copy(text.Clone());
  // Clone returns an Object pointer owned by the caller; the dynamic cast shows the copy really is
  // a NewString.
  auto* cloned = dynamic_cast<NewString*>(copy.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(*cloned, "abc");
}

}  // namespace
}  // namespace kw
