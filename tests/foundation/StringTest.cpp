/*
 * Tests pin how String behaves as a byte string that keeps embedded zeros: construction,
 * value-semantic copies, Set, cloning, terminated char copies, conversion to and from Buffer,
 * appending, checked indexing, substrings, searches, case change, replacement, equality and
 * ordering. Failures are checked by exception type through FailureOf<T> or by the full exception
 * text, so the messages are part of what is tested. kWithZero checks that operations work by
 * length rather than stopping at a terminator. The replacement and cut tables come from the shared
 * text cases.
 */
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "tests/testing/TextCases.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// At reports a position equal to the length with this message, and any position beyond it with the
// next one.
const char* const kAtBeyondEnd =
    "IndexOutOfBoundsException  -  Cannot get a character that exceeds the string size.";
const char* const kAtOutsideRange = "IndexOutOfBoundsException  -  Position outside string range";

// Three bytes with a zero in the middle; anything that stopped at the first zero would see only
// "a".
const String kWithZero("a\0b", 3);

TEST(StringTest, Construction) {
  struct Case {
    const char* name;
    String made;
    std::string text;
  };
  // A null pointer gives an empty string. A pointer with a count takes exactly that many bytes,
  // zeros included.
  const Case cases[] = {
      {"empty", String(), ""},
      {"terminated text", String("hello"), "hello"},
      {"null text", String(static_cast<const char*>(nullptr)), ""},
      {"character", String('c'), "c"},
      {"bytes and count", String("abcdef", 3), "abc"},
      {"bytes with a zero", kWithZero, std::string("a\0b", 3)},
      {"bytes of a buffer", String(Buffer("a\0b", 3)), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StdText(c.made), c.text);
    EXPECT_EQ(c.made.Length(), static_cast<int>(c.text.size()));
    EXPECT_EQ(c.made.NotEmpty(), !c.text.empty());
  }
}

TEST(StringTest, CopiesHaveValueSemantics) {
  String original("abc");
  String copy(original);
  // Writing through copy's At must not change original, and appending to assigned must not either,
  // so copies never share visible storage.
  copy.At(0) = 'X';
  String assigned;
  assigned = original;
  assigned += String("d");
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(copy, "Xbc");
  EXPECT_EQ(assigned, "abcd");
  String& alias = original;
  // Assigning a string to itself keeps its content.
  original = alias;
  EXPECT_EQ(original, "abc");
  String moved(std::move(copy));
  EXPECT_EQ(moved, "Xbc");
}

TEST(StringTest, SetReplacesTheContent) {
  String made("old");
  // Set returns the string itself, so calls can be chained.
  EXPECT_EQ(&made.Set("new"), &made);
  EXPECT_EQ(made, "new");
  made.Set(String("other"));
  EXPECT_EQ(made, "other");
  made = "literal";
  EXPECT_EQ(made, "literal");
  made.Set(made);
  EXPECT_EQ(made, "literal");
  // Setting from a null pointer empties the string.
  made.Set(static_cast<const char*>(nullptr));
  EXPECT_EQ(made, "");
}

TEST(StringTest, CloneIsAnIndependentString) {
  const String original("abc");
  std::unique_ptr<String> clone(original.Clone());
  clone->Append('d');
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(*clone, "abcd");
}

TEST(StringTest, GetCharPointerIsATerminatedCopy) {
  const String text("abc");
  char* copy = text.GetCharPointer();
  EXPECT_STREQ(copy, "abc");
  // The copy is separate storage, so writing to it leaves text unchanged; it must be freed with
  // ReleaseCharPointer.
  copy[0] = 'X';
  EXPECT_EQ(text, "abc");
  String::ReleaseCharPointer(copy);

  // Even an empty string gives a non-null terminated copy.
  char* empty = String().GetCharPointer();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  String::ReleaseCharPointer(empty);
}

TEST(StringTest, EmbeddedZeroIsKeptButLostThroughTerminatedText) {
  EXPECT_EQ(kWithZero.Length(), 3);
  char* copy = kWithZero.GetCharPointer();
  EXPECT_EQ(std::strlen(copy), 1u);
  EXPECT_EQ(std::memcmp(copy, "a\0b\0", 4), 0);  // length + 1 bytes, all copied
  String::ReleaseCharPointer(copy);
  // Converting to Buffer keeps all three bytes. Converting that Buffer back to String, or calling
  // its ToString, stops at the zero and yields "a".
  const Buffer bytes = kWithZero;
  EXPECT_EQ(bytes.Length(), 3u);
  const String throughBuffer = bytes;
  EXPECT_EQ(throughBuffer, "a");
  EXPECT_EQ(bytes.ToString(), "a");
}

TEST(StringTest, GetBufferIsTheUnderlyingBuffer) {
  String text("abc");
  // GetBuffer(true) gives writable access to the string's own bytes. Converting to Buffer makes a
  // copy that does not write back.
  text.GetBuffer(true).At(1) = 'B';
  EXPECT_EQ(text, "aBc");
  Buffer copy = text;
  copy.At(0) = 'X';
  EXPECT_EQ(text, "aBc");
}

TEST(StringTest, Append) {
  String text("ab");
  EXPECT_EQ(&text.Append('c'), &text);
  EXPECT_EQ(&text.Append(String("de")), &text);
  text += String("f");
  text += String();
  EXPECT_EQ(text, "abcdef");
  // Appending the string to itself must give two full copies, "abcdef" twice.
  text.Append(text);
  EXPECT_EQ(text, "abcdefabcdef");
  // A zero byte is appended like any other and counts in the length, 12 + 1 = 13.
  text.Append('\0');
  EXPECT_EQ(text.Length(), 13);
  EXPECT_EQ(String("x") + String("yz"), "xyz");
  EXPECT_EQ(String() + String(), "");
  EXPECT_EQ(String("x") + "y", "xy");
}

TEST(StringTest, At) {
  struct Case {
    String text;
    unsigned position;
    char expected;          // when failure is null
    const char* failure;
  };
  // At and operator[] check the range with the same messages. 4000000000 lies far beyond the end
  // and reports the outside-range message.
  const Case cases[] = {
      {String("abc"), 0, 'a', nullptr},         {String("abc"), 2, 'c', nullptr},
      {String("abc"), 3, 0, kAtBeyondEnd},      {String("abc"), 4, 0, kAtOutsideRange},
      {String("abc"), 4000000000u, 0, kAtOutsideRange},
      {String(), 0, 0, kAtBeyondEnd},           {String(), 1, 0, kAtOutsideRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StdText(c.text) + " at " + std::to_string(c.position));
    if (c.failure == nullptr) {
      EXPECT_EQ(c.text.At(c.position), c.expected);
      EXPECT_EQ(c.text[c.position], c.expected);
    } else {
      EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { c.text.At(c.position); }), c.failure);
      EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { c.text[c.position]; }), c.failure);
    }
  }
}

TEST(StringTest, AtWritesThrough) {
  String text("abc");
  text[1] = 'X';
  text.At(2) = 'Y';
  EXPECT_EQ(text, "aXY");
}

TEST(StringTest, SubString) {
  const String hello("hello");
  for (const CutCase& c : kHelloCutCases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    if (c.failure == nullptr) {
      // Here the second argument is an end, not a count.
      EXPECT_EQ(hello.SubString(c.start, c.end), c.expected);
    } else {
      EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { hello.SubString(c.start, c.end); }),
                c.failure);
    }
  }
  EXPECT_EQ(hello, "hello");
  // For kWithZero, (1, 3) gives the two bytes at positions 1 and 2, the zero and 'b', so the end
  // is exclusive.
  EXPECT_EQ(kWithZero.SubString(1, 3), String("\0b", 2));  // keeps zero bytes
}

TEST(StringTest, FindSubString) {
  struct Case {
    const char* text;
    const char* sub;
    unsigned start;
    int expected;           // when failure is null
    const char* failure;
  };
  // The start is checked first, then emptiness: on "" a start of 1 is out of bounds, while start 0
  // reports the empty string even for an empty sub. On "abc", an empty sub is found at 0 from any
  // start up to 3. A sub "c" from start 3 is not found, and start 4 is out of bounds.
  const Case cases[] = {
      {"abcabc", "bc", 0, 1, nullptr},
      {"abcabc", "bc", 2, 4, nullptr},
      {"abcabc", "abc", 3, 3, nullptr},
      {"abc", "", 0, 0, nullptr},
      {"abc", "", 2, 0, nullptr},
      {"abc", "", 3, 0, nullptr},
      {"abc", "abcd", 0, -1, "ItemNotFoundException  -  SubString \"abcd\" not found."},
      {"abc", "zz", 0, -1, "ItemNotFoundException  -  SubString \"zz\" not found."},
      {"abc", "c", 3, -1, "ItemNotFoundException  -  SubString \"c\" not found."},
      {"abc", "c", 4, -1, "IndexOutOfBoundsException  -  Startposition exceeds String size"},
      {"abc", "", 4, -1, "IndexOutOfBoundsException  -  Startposition exceeds String size"},
      {"", "x", 0, -1, "ItemNotFoundException  -  String is empty."},
      {"", "", 0, -1, "ItemNotFoundException  -  String is empty."},
      {"", "x", 1, -1, "IndexOutOfBoundsException  -  Startposition exceeds String size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sub + " from " + std::to_string(c.start));
    const String text(c.text);
    if (c.failure == nullptr) {
      EXPECT_EQ(text.Find(String(c.sub), c.start), static_cast<unsigned>(c.expected));
    } else {
      EXPECT_EQ(FailureOf([&] { text.Find(String(c.sub), c.start); }), c.failure);
    }
  }
}

TEST(StringTest, FindFailuresAreTheirKinds) {
  // Out-of-bounds starts and absent sub-strings throw different exception types, so callers can
  // catch them separately.
  EXPECT_THROW(String("abc").Find(String("c"), 4), IndexOutOfBoundsException);
  EXPECT_THROW(String().Find(String("c"), 0), ItemNotFoundException);
  EXPECT_THROW(String("abc").Find(String("z"), 0), ItemNotFoundException);
}

TEST(StringTest, FindSubStringWithZeroBytes) {
  const String text("x\0y\0z", 5);
  // The search compares bytes by length: in "x\0y\0z", the sub "\0z" starts at the second zero,
  // index 3.
  EXPECT_EQ(text.Find(String("\0z", 2), 0), 3u);
}

TEST(StringTest, FindCharacter) {
  const String text("abcabc");
  EXPECT_EQ(text.Find('c', 0, SEARCH_FORWARD), 2u);
  // Without a direction the search runs forward, so from 3 it finds the second 'c' at 5. Backward
  // from 2 it finds 'a' at 0.
  EXPECT_EQ(text.Find('c', 3), 5u);
  EXPECT_EQ(text.Find('a', 2, SEARCH_BACKWARD), 0u);
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { text.Find('q', 0, SEARCH_FORWARD); }),
            "ItemNotFoundException  -  Character \"q\" not present.");
}

TEST(StringTest, FindAnyOf) {
  const String text("key = value");
  // In "key = value", the space at 3 is the first member of the set. Searching backward from 10,
  // the nearest match is the space at 5.
  EXPECT_EQ(text.FindAnyOf(String(" ="), 0), 3u);
  EXPECT_EQ(text.FindAnyOf(String(" ="), 10, SEARCH_BACKWARD), 5u);
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { text.FindAnyOf(String(";:"), 0); }),
            "ItemNotFoundException  -  Unable to locate character(s) \";:\" in the string.");
}

TEST(StringTest, Contains) {
  struct Case {
    const char* text;
    const char* sub;
    bool expected;
  };
  // An empty sub is never contained, even though Find reports it at 0.
  const Case cases[] = {
      {"hello", "ll", true}, {"hello", "hello", true}, {"hello", "lo!", false},
      {"hello", "", false},  {"", "", false},          {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
    EXPECT_EQ(String(c.text).Contains(String(c.sub)), c.expected);
  }
  EXPECT_TRUE(String("hello").Contains('o'));
  EXPECT_FALSE(String("hello").Contains('z'));
  EXPECT_FALSE(String().Contains('z'));
}

TEST(StringTest, CaseChange) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"ab1", "AB1", "ab1"},
      {"MiXeD-case_9!", "MIXED-CASE_9!", "mixed-case_9!"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    String upper(c.text);
    String lower(c.text);
    // Both case changes work in place and return the string itself.
    EXPECT_EQ(&upper.ToUpper(), &upper);
    EXPECT_EQ(&lower.ToLower(), &lower);
    EXPECT_EQ(upper, c.upper);
    EXPECT_EQ(lower, c.lower);
  }
}

TEST(StringTest, Replace) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.what + " -> " + c.with);
    const String text(c.text);
    EXPECT_EQ(text.Replace(String(c.what), String(c.with), c.all), c.expected);
    // Replace returns a new string, and the constant source stays unchanged.
    EXPECT_EQ(text, c.text);
  }
}

TEST(StringTest, ReplaceKeepsZeroBytes) {
  // Replacing "b" with three bytes that include a zero gives five bytes: a, zero, c, zero, d.
  EXPECT_EQ(kWithZero.Replace(String("b"), String("c\0d", 3), true), String("a\0c\0d", 5));
}

TEST(StringTest, EqualityWithTerminatedText) {
  EXPECT_TRUE(String("abc") == "abc");
  EXPECT_TRUE("abc" == String("abc"));
  EXPECT_FALSE(String("abc") == "ab");
  EXPECT_TRUE(String("abc") != "abd");
  EXPECT_TRUE(String() == "");
  // A null pointer compares equal to the empty string.
  EXPECT_TRUE(String() == static_cast<const char*>(nullptr));
  // Equality compares the full length, so the three-byte kWithZero differs from "a" even though
  // both read "a" up to the zero.
  EXPECT_FALSE(kWithZero == "a");
}

TEST(StringTest, Ordering) {
  struct Case {
    const char* left;
    const char* right;
    bool equal, less, greater;
  };
  // Bytes compare unsigned, so "B" orders before "a" and a byte with the high bit set orders after
  // "z". When one string is a prefix of the other, the longer one orders first, as "abc" before
  // "ab" shows.
  const Case cases[] = {
      {"", "", true, false, false},      {"", "a", false, true, false},
      {"a", "", false, false, true},     {"abc", "ab", false, true, false},
      {"ab", "abc", false, false, true}, {"abc", "abd", false, true, false},
      {"B", "a", false, true, false},    {"\xE4", "z", false, false, true},
      {"same", "same", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    const String left(c.left);
    const String right(c.right);
    EXPECT_EQ(left == right, c.equal);
    EXPECT_EQ(left != right, !c.equal);
    EXPECT_EQ(left < right, c.less);
    EXPECT_EQ(left > right, c.greater);
  }
}

TEST(StringTest, DataViewsTheCharacters) {
  const String text("abc");
  EXPECT_EQ(std::string(text.Data(), 3), "abc");
  // For an empty string Data returns null rather than a pointer to a terminator.
  EXPECT_EQ(String().Data(), nullptr);
}

}  // namespace
}  // namespace kw
