#pragma once

// Case tables shared by the text types whose operations behave alike (String
// and NewString replace the same way; String and Buffer cut the same way).

namespace kw::test {

struct ReplaceCase {
  const char* text;
  const char* what;
  const char* with;
  bool all;
  const char* expected;
};

inline constexpr ReplaceCase kReplaceCases[] = {
    {"aXa", "a", "aa", true, "aaXaa"},  // inserted text is not re-scanned
    {"aXa", "a", "aa", false, "aaXa"},
    {"aXa", "a", "b", false, "bXa"},
    {"abc", "q", "r", true, "abc"},  // no occurrence: unchanged, no failure
    {"one two one", "one", "1", true, "1 two 1"},
    {"one two one", "one", "1", false, "1 two one"},
    {"aaa", "aa", "b", true, "ba"},  // left to right, no overlap
    {"abab", "ab", "", true, ""},
    {"xabx", "ab", "", true, "xx"},
    {"abc", "abc", "XYZW", true, "XYZW"},
    {"abc", "", "z", true, "abc"},  // empty pattern: unchanged
    {"abc", "", "z", false, "abc"},
    {"", "a", "b", true, ""},
    {"", "", "b", true, ""},
    {"a.b.c", ".", "..", true, "a..b..c"},
};

// [start, end) of "hello"; a null expected means the cut fails with failure.
struct CutCase {
  unsigned start, end;
  const char* expected;
  const char* failure;
};

inline constexpr char kNegativeCut[] =
    "IndexOutOfBoundsException  -  Cannot allocate a negative length string.";
inline constexpr char kCutBeyond[] =
    "IndexOutOfBoundsException  -  The SubString specified exceeds the length of the original "
    "string.";

inline constexpr CutCase kHelloCutCases[] = {
    {0, 5, "hello", nullptr},  {1, 4, "ell", nullptr},     {1, 3, "el", nullptr},
    {4, 5, "o", nullptr},      {3, 3, "", nullptr},        {7, 7, "", nullptr},
    {9, 9, "", nullptr},       {2, 1, nullptr, kNegativeCut}, {0, 6, nullptr, kCutBeyond},
    {4, 9, nullptr, kCutBeyond}, {5, 99, nullptr, kCutBeyond},
};

}  // namespace kw::test
