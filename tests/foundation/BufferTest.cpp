/*
 * Tests Buffer, a counted block of bytes that may hold zero bytes: an empty buffer has null data,
 * a zero byte count fails, copies and clones are deep and a move empties its source. Appending
 * works even from the buffer's own bytes. The search methods take a start index and, for
 * characters, a direction, and report a miss with ItemNotFoundException and a bad start or index
 * with IndexOutOfBoundsException, leaving the bytes as they were. Comparison is by unsigned bytes,
 * and conversion to String stops at the first zero byte. Shared cut cases come from TextCases;
 * FailureOf gives the message of the expected exception.
 */
#include "foundation/Buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/String.h"
#include "tests/testing/TextCases.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Builds a Buffer from a text literal that may hold zero bytes.
template <unsigned N>
Buffer Bytes(const char (&text)[N]) {
  // N - 1 drops the literal's own closing zero and keeps inner ones, so Bytes("ab\0") is the three
  // bytes a, b, 0.
  return Buffer(text, N - 1);
}

TEST(BufferTest, ConstructionKeepsExactlyTheGivenBytes) {
  struct Case {
    const char* name;
    Buffer made;
    std::string bytes;
  };
  // Three bytes with no terminator and a zero in the middle.
  const char withZero[] = {'a', 0, 'b'};
  const Case cases[] = {
      {"empty", Buffer(), ""},
      {"character", Buffer('x'), "x"},
      {"zero character", Buffer('\0'), std::string(1, '\0')},
      {"terminated text", Buffer("abc"), "abc"},
      {"empty text", Buffer(""), ""},
      {"null text", Buffer(static_cast<const char*>(nullptr)), ""},
      {"pointer and count", Buffer(withZero, 3), std::string(withZero, 3)},
      {"pointer and no count", Buffer(withZero, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StdText(c.made), c.bytes);
    EXPECT_EQ(c.made.Length(), c.bytes.size());
    EXPECT_EQ(c.made.NotEmpty(), !c.bytes.empty());
    EXPECT_EQ(c.made.Data() == nullptr, c.bytes.empty());  // null exactly when empty
  }
}

TEST(BufferTest, ByteCountAllocatesThatManyBytes) {
  // The unsigned argument selects the byte-count constructor, not the character one; LastIndex is
  // Length - 1.
  Buffer made(5u);
  EXPECT_EQ(made.Length(), 5u);
  EXPECT_NE(made.Data(), nullptr);
  EXPECT_EQ(made.LastIndex(), 4u);
}

TEST(BufferTest, ByteCountOfZeroFails) {
  // Unlike a pointer with a count of 0, a bare count of 0 fails.
  EXPECT_EQ(FailureOf<MemoryException>([] { Buffer(0u); }),
            "Memory Exception  -  Cannot allocate a buffer of zero length.");
}

TEST(BufferTest, CopiesAreIndependent) {
  Buffer original("abc");
  // Writes through [] and Append on the copies must not reach the original, whose data pointer
  // differs.
  Buffer copy(original);
  copy[0] = 'X';
  Buffer assigned;
  assigned = original;
  assigned.Append(Buffer("d"));
  EXPECT_EQ(original, Buffer("abc"));
  EXPECT_EQ(copy, Buffer("Xbc"));
  EXPECT_EQ(assigned, Buffer("abcd"));
  EXPECT_NE(copy.Data(), original.Data());
}

TEST(BufferTest, SelfAssignmentKeepsTheBytes) {
  Buffer made("abc");
  Buffer& alias = made;
  // Assigning through an alias to itself must keep the bytes.
  made = alias;
  EXPECT_EQ(made, Buffer("abc"));
}

TEST(BufferTest, MoveLeavesTheSourceEmpty) {
  Buffer source("abc");
  Buffer target(std::move(source));
  EXPECT_EQ(target, Buffer("abc"));
  // A moved-from buffer is empty with null data and may be assigned to again.
  EXPECT_EQ(source.Length(), 0u);  // NOLINT: checking the moved-from state
  EXPECT_EQ(source.Data(), nullptr);
  source = std::move(target);
  EXPECT_EQ(source, Buffer("abc"));
}

TEST(BufferTest, CloneIsADeepCopy) {
  const Buffer original("abc");
  // Clone gives a new buffer the caller owns, here held by unique_ptr; through the Object pointer
  // its dynamic type is still Buffer.
  std::unique_ptr<Buffer> clone(original.Clone());
  EXPECT_EQ(*clone, original);
  EXPECT_NE(clone->Data(), original.Data());
  std::unique_ptr<Object> asObject(original.Clone());
  EXPECT_NE(dynamic_cast<Buffer*>(asObject.get()), nullptr);
}

TEST(BufferTest, AppendJoinsTheBytes) {
  Buffer made("ab");
  made.Append(reinterpret_cast<const unsigned char*>("cd"), 2);
  EXPECT_EQ(made, Buffer("abcd"));
  // A count of 0 appends nothing even with a valid pointer.
  made.Append(reinterpret_cast<const unsigned char*>("zz"), 0);
  EXPECT_EQ(made, Buffer("abcd"));
  made += Buffer("e");
  made.Append(Buffer());
  EXPECT_EQ(made, Buffer("abcde"));
  EXPECT_EQ(Buffer("x") + Buffer("yz"), Buffer("xyz"));
  EXPECT_EQ(Buffer() + Buffer(), Buffer());
  // Joining two empty buffers still gives null data.
  EXPECT_EQ((Buffer() + Buffer()).Data(), nullptr);
}

TEST(BufferTest, AppendToItselfDoublesTheBytes) {
  Buffer made("ab");
  // The source is the buffer itself, so its bytes must still be readable while it grows: "ab"
  // becomes "abab".
  made.Append(made);
  EXPECT_EQ(made, Buffer("abab"));
  // Bytes 1 and 2 of "abab" are "ba", giving "ababba".
  made.Append(made.Data() + 1, 2);  // bytes from inside its own block
  EXPECT_EQ(made, Buffer("ababba"));
}

TEST(BufferTest, AppendTerminatorAddsOneZeroByte) {
  Buffer made("ab");
  // The zero byte counts in Length.
  made.AppendTerminator();
  EXPECT_EQ(made, Bytes("ab\0"));
  Buffer empty;
  empty.AppendTerminator();
  EXPECT_EQ(empty.Length(), 1u);
  EXPECT_EQ(empty[0], 0);
}

TEST(BufferTest, LastIndex) {
  // An empty buffer gives 0, the same as a one-byte buffer, not a wrapped value.
  EXPECT_EQ(Buffer().LastIndex(), 0u);
  EXPECT_EQ(Buffer("a").LastIndex(), 0u);
  EXPECT_EQ(Buffer("abc").LastIndex(), 2u);
}

TEST(BufferTest, AtReachesEveryByteAndWritesThrough) {
  Buffer made("abc");
  EXPECT_EQ(made.At(0), 'a');
  EXPECT_EQ(made[2], 'c');
  // At and [] return a reference that writes into the buffer; the const form only reads.
  made.At(1) = 'B';
  EXPECT_EQ(made, Buffer("aBc"));
  const Buffer& constant = made;
  EXPECT_EQ(constant[1], 'B');
}

TEST(BufferTest, AtBeyondTheLastIndexFails) {
  const std::string message =
      "IndexOutOfBoundsException  -  Cannot get a character that exceeds the string size.";
  const Buffer abc("abc");
  const Buffer empty;
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { abc.At(3); }), message);
  // A start far past the end fails with the same message.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { abc[4000000000u]; }), message);
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { empty.At(0); }), message);
}

TEST(BufferTest, SubBuffer) {
  const Buffer hello("hello");
  // Each shared case gives either the expected bytes or, when expected is null, the failure text.
  for (const CutCase& c : kHelloCutCases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    if (c.expected != nullptr) {
      EXPECT_EQ(hello.SubBuffer(c.start, c.end), Buffer(c.expected));
    } else {
      EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { hello.SubBuffer(c.start, c.end); }),
                c.failure);
    }
  }
  // Cutting leaves the source unchanged.
  EXPECT_EQ(hello, Buffer("hello"));
}

TEST(BufferTest, SubBufferOfAnEmptyBuffer) {
  const Buffer empty;
  EXPECT_EQ(empty.SubBuffer(0, 0), Buffer());
  // An empty buffer allows only the cut (0, 0).
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { empty.SubBuffer(0, 1); }),
            "IndexOutOfBoundsException  -  The SubString specified exceeds the length of the "
            "original string.");
}

TEST(BufferTest, Contains) {
  struct Case {
    Buffer text;
    Buffer sub;
    bool expected;
  };
  // An empty sub-buffer is never contained, not even in an empty buffer; zero bytes match like any
  // other byte.
  const Case cases[] = {
      {Buffer("abcabd"), Buffer("abd"), true}, {Buffer("abc"), Buffer("abc"), true},
      {Buffer("abc"), Buffer("abcd"), false},  {Buffer("abc"), Buffer("x"), false},
      {Buffer("abc"), Buffer(), false},        {Buffer(), Buffer(), false},
      {Buffer(), Buffer("a"), false},          {Bytes("a\0b"), Bytes("\0b"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StdText(c.text) + " / " + StdText(c.sub));
    EXPECT_EQ(c.text.Contains(c.sub), c.expected);
  }
  EXPECT_TRUE(Buffer("abc").Contains('c'));
  EXPECT_FALSE(Buffer("abc").Contains('d'));
  // An empty buffer contains no character, not even a zero byte.
  EXPECT_FALSE(Buffer().Contains('\0'));
  EXPECT_TRUE(Bytes("a\0").Contains('\0'));
}

TEST(BufferTest, FindCharacterScansFromStartInTheDirection) {
  struct Case {
    char c;
    unsigned start;
    SEARCH_DIRECTION direction;
    int expected;  // -1 when not present
  };
  const Case cases[] = {
      {'a', 0, SEARCH_FORWARD, 0},    {'a', 1, SEARCH_FORWARD, 3},   {'a', 3, SEARCH_FORWARD, 3},
      {'a', 4, SEARCH_FORWARD, -1},   {'c', 0, SEARCH_FORWARD, 2},   {'z', 0, SEARCH_FORWARD, -1},
      {'a', 5, SEARCH_BACKWARD, 3},   {'a', 2, SEARCH_BACKWARD, 0},  {'a', 0, SEARCH_BACKWARD, 0},
      {'c', 1, SEARCH_BACKWARD, -1},  {'b', 9, SEARCH_BACKWARD, -1}, {'b', 9, SEARCH_FORWARD, -1},
      {'\0', 0, SEARCH_FORWARD, -1},
  };
  const Buffer text("abcabc");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.c) + " from " + std::to_string(c.start) +
                 (c.direction == SEARCH_FORWARD ? " forward" : " backward"));
    if (c.expected >= 0) {
      EXPECT_EQ(text.Find(c.c, c.start, c.direction), static_cast<unsigned>(c.expected));
    } else {
      EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { text.Find(c.c, c.start, c.direction); }),
                std::string("ItemNotFoundException  -  Character \"") + c.c + "\" not present.");
    }
  }
}

TEST(BufferTest, FindCharacterInAnEmptyBufferFails) {
  EXPECT_EQ(FailureOf<ItemNotFoundException>([] { Buffer().Find('x', 0, SEARCH_FORWARD); }),
            "ItemNotFoundException  -  Character \"x\" not present.");
  EXPECT_EQ(FailureOf<ItemNotFoundException>([] { Buffer().Find('x', 0, SEARCH_BACKWARD); }),
            "ItemNotFoundException  -  Character \"x\" not present.");
}

TEST(BufferTest, FindSubBuffer) {
  struct Case {
    Buffer sub;
    unsigned start;
    int expected;
  };
  const Case cases[] = {
      {Buffer("ab"), 0, 0},   {Buffer("ab"), 1, 3},   {Buffer("abx"), 0, 3},
      {Buffer("abx"), 4, 6},  {Buffer("x"), 8, 8},    {Buffer("abx"), 7, -1},
      {Buffer("xy"), 8, -1},  {Buffer(), 0, 0},       {Buffer(), 5, 0},
      {Buffer("aabx"), 0, 2}, {Buffer("abaabxabxy"), 0, -1},
  };
  const Buffer text("abaabxabx");
  for (const Case& c : cases) {
    SCOPED_TRACE(StdText(c.sub) + " from " + std::to_string(c.start));
    if (c.expected >= 0) {
      EXPECT_EQ(text.Find(c.sub, c.start), static_cast<unsigned>(c.expected));
    } else {
      EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { text.Find(c.sub, c.start); }),
                "ItemNotFoundException  -  SubBuffer \"" + StdText(c.sub) + "\" not found.");
    }
  }
}

TEST(BufferTest, FindSubBufferInShortAndLongTexts) {
  // Texts up to 256 bytes and longer ones are searched by different means.
  struct Case {
    size_t length;      // of a text of 'a's ...
    size_t bPosition;   // ... with one 'b' here
    const char* sub;
    unsigned start;
    int expected;
  };
  const Case cases[] = {
      {8, 7, "aaab", 0, 4},      {8, 7, "aaab", 4, 4},      {8, 7, "aaab", 5, -1},
      {256, 255, "ab", 0, 254},  {256, 255, "ab", 255, -1}, {256, 0, "ba", 0, 0},
      {257, 256, "ab", 0, 255},  {257, 256, "ab", 255, 255}, {257, 256, "ab", 256, -1},
      {5000, 4000, "aaaaab", 0, 3995}, {5000, 4000, "aaaaab", 3996, -1},
      {5000, 4999, "aab", 100, 4997},  {5000, 10, "aaaaaaaaaaab", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes, " + c.sub + " from " +
                 std::to_string(c.start));
    std::string text(c.length, 'a');
    text[c.bPosition] = 'b';
    const Buffer bytes(text.data(), static_cast<unsigned>(text.size()));
    if (c.expected >= 0) {
      EXPECT_EQ(bytes.Find(Buffer(c.sub), c.start), static_cast<unsigned>(c.expected));
      // Each found sub-buffer must also be reported as contained.
      EXPECT_TRUE(bytes.Contains(Buffer(c.sub)));
    } else {
      EXPECT_THROW(bytes.Find(Buffer(c.sub), c.start), ItemNotFoundException);
    }
  }
}

TEST(BufferTest, FindSubBufferStartBeyondTheLastIndexFails) {
  const Buffer text("abc");
  // A start at or past the length fails before any search, even for an empty sub-buffer.
  for (unsigned start : {3u, 4u, 4000000000u}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { text.Find(Buffer("a"), start); }),
              "IndexOutOfBoundsException  -  Startposition exceeds buffersize");
    EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { text.Find(Buffer(), start); }),
              "IndexOutOfBoundsException  -  Startposition exceeds buffersize");
  }
}

TEST(BufferTest, FindSubBufferInAnEmptyBuffer) {
  // The start check is made in unsigned arithmetic: size - 1 wraps, so no start fails it.
  EXPECT_EQ(Buffer().Find(Buffer(), 7), 0u);
  // A non-empty sub-buffer is never found in an empty buffer.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([] { Buffer().Find(Buffer("a"), 0); }),
            "ItemNotFoundException  -  SubBuffer \"a\" not found.");
}

TEST(BufferTest, FindSubBufferMessageShowsTheTextUpToAZeroByte) {
  // The message shows the sub-buffer only up to its first zero byte, so "q\0r" appears as "q".
  EXPECT_EQ(FailureOf<ItemNotFoundException>([] { Buffer("abc").Find(Bytes("q\0r"), 0); }),
            "ItemNotFoundException  -  SubBuffer \"q\" not found.");
  // The search itself runs across zero bytes: "\0c" is found at 3 in "a\0b\0c".
  EXPECT_EQ(Bytes("a\0b\0c").Find(Bytes("\0c"), 0), 3u);
}

TEST(BufferTest, FindAnyOfAndFindNotOf) {
  struct Case {
    bool any;
    const char* chars;
    unsigned start;
    SEARCH_DIRECTION direction;
    int expected;
  };
  const Case cases[] = {
      {true, "xc", 0, SEARCH_FORWARD, 2},    {true, "xc", 3, SEARCH_FORWARD, 5},
      {true, "ab", 5, SEARCH_BACKWARD, 4},   {true, "a", 2, SEARCH_BACKWARD, 0},
      {true, "a", 0, SEARCH_BACKWARD, 0},    {true, "c", 5, SEARCH_FORWARD, 5},
      {true, "xyz", 0, SEARCH_FORWARD, -1},  {true, "c", 1, SEARCH_BACKWARD, -1},
      {true, "", 0, SEARCH_FORWARD, -1},     {true, "a", 6, SEARCH_FORWARD, -1},
      {false, "ab", 0, SEARCH_FORWARD, 2},   {false, "a", 0, SEARCH_FORWARD, 1},
      {false, "bc", 5, SEARCH_BACKWARD, 3},  {false, "", 4, SEARCH_FORWARD, 4},
      {false, "abc", 0, SEARCH_FORWARD, -1}, {false, "abc", 5, SEARCH_BACKWARD, -1},
  };
  const Buffer text("abcabc");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.any ? "any of " : "not of ") + c.chars + " from " +
                 std::to_string(c.start));
    // Wrapped in a lambda so FailureOf can call either method.
    const auto find = [&] {
      return c.any ? text.FindAnyOf(Buffer(c.chars), c.start, c.direction)
                   : text.FindNotOf(Buffer(c.chars), c.start, c.direction);
    };
    if (c.expected >= 0) {
      EXPECT_EQ(find(), static_cast<unsigned>(c.expected));
    } else {
      EXPECT_EQ(FailureOf<ItemNotFoundException>(find),
                std::string("ItemNotFoundException  -  Unable to locate character(s) \"") +
                    c.chars + "\" in the string.");
    }
  }
}

TEST(BufferTest, FindAnyOfComparesBytesAsUnsigned) {
  // 0xE9 has its top bit set; it must be matched and skipped like any other byte.
  const Buffer text("a\xE9z");
  EXPECT_EQ(text.FindAnyOf(Buffer("\xE9"), 0, SEARCH_FORWARD), 1u);
  EXPECT_EQ(text.FindNotOf(Buffer("a\xE9"), 0, SEARCH_FORWARD), 2u);
}

TEST(BufferTest, EqualityAndOrdering) {
  struct Case {
    Buffer left;
    Buffer right;
    bool equal, less, greater;
  };
  const Case cases[] = {
      {Buffer(), Buffer(), true, false, false},
      {Buffer(), Buffer("a"), false, true, false},
      {Buffer("a"), Buffer(), false, false, true},
      {Buffer("abc"), Buffer("abc"), true, false, false},
      {Buffer("abc"), Buffer("abd"), false, true, false},
      {Buffer("abd"), Buffer("abc"), false, false, true},
      // A proper prefix is the greater text.
      {Buffer("abc"), Buffer("ab"), false, true, false},
      {Buffer("ab"), Buffer("abc"), false, false, true},
      {Buffer("b"), Buffer("abc"), false, false, true},
      // Bytes compare unsigned.
      {Buffer("\x80"), Buffer("\x7F"), false, false, true},
      {Buffer("\x01"), Buffer("\xFF"), false, true, false},
      {Bytes("a\0b"), Bytes("a\0c"), false, true, false},
      {Bytes("a\0"), Buffer("a"), false, true, false},
      // Longer than one word, differing in the tail.
      {Buffer("0123456789abcdefX"), Buffer("0123456789abcdefY"), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StdText(c.left) + " vs " + StdText(c.right));
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
    EXPECT_EQ(c.left < c.right, c.less);
    EXPECT_EQ(c.left > c.right, c.greater);
  }
}

TEST(BufferTest, ToStringEndsAtTheFirstZeroByte) {
  struct Case {
    Buffer bytes;
    std::string text;
  };
  const Case cases[] = {
      {Buffer(), ""},
      {Buffer("abc"), "abc"},
      {Bytes("a\0b"), "a"},
      {Bytes("\0ab"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StdText(c.bytes.ToString()), c.text);
    const String converted = c.bytes;  // the conversion operator
    EXPECT_EQ(StdText(converted), c.text);
  }
}

TEST(BufferTest, FailedOperationsLeaveTheBufferUnchanged) {
  // Each call throws, and the bytes stay "abc" after all of them.
  Buffer text("abc");
  EXPECT_ANY_THROW(text.At(3));
  EXPECT_ANY_THROW(text.SubBuffer(0, 9));
  EXPECT_ANY_THROW(text.Find(Buffer("z"), 0));
  EXPECT_ANY_THROW(text.Find('z', 0, SEARCH_FORWARD));
  EXPECT_ANY_THROW(text.FindAnyOf(Buffer("z"), 0, SEARCH_FORWARD));
  EXPECT_EQ(text, Buffer("abc"));
}

TEST(BufferTest, AdoptTakesOverABlock) {
  auto* block = new unsigned char[2]{'h', 'i'};
  const Buffer adopted = Buffer::Adopt(block, 2);
  // Adopt uses the given block as its data with no copy; the test frees neither block itself.
  EXPECT_EQ(adopted.Data(), block);
  EXPECT_EQ(adopted, Buffer("hi"));
  // A length of 0 gives null data even when a block is passed.
  const Buffer empty = Buffer::Adopt(new unsigned char[1], 0);
  EXPECT_EQ(empty.Data(), nullptr);
}

}  // namespace
}  // namespace kw
