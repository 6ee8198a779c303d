#pragma once

// The second text type: the vocabulary of String on a List of bytes. The
// list's count is the length; appends grow the storage by the list's rule
// and the block is resized in place where the allocator can, so a NewString
// may be built piece by piece.
//
// Differences from String:
//   - searches take LIST_NAVIGATION_DIRECTION, and the character and
//     character-set searches are the list's (from element 0, failing with
//     "None of the items requested could be found.");
//   - SubString(start, count) takes a start and a count;
//   - comparison and ordering are the list's (a longer text is the lesser
//     one, as with String);
//   - Split cuts the text into a List of pieces.
// NewString and String convert into each other implicitly.
//
//   NewString line("a,b,c");
//   List<NewString> pieces = line.Split(",", 2);   // "a", "b,c"

#include <charconv>
#include <type_traits>

#include "foundation/List.h"
#include "foundation/String.h"

namespace kw {

class NewString : public List<unsigned char> {
  using Base = List<unsigned char>;

 public:
  NewString() = default;
  NewString(const char* text);  // NOLINT: implicit like a text literal
  explicit NewString(char c);
  NewString(const char* bytes, unsigned count);
  // An empty text with room for room.count characters.
  explicit NewString(Room room) : Base(room) {}
  NewString(const Base& characters) : Base(characters) {}  // NOLINT: a byte list is a text
  NewString(Base&& characters) noexcept : Base(std::move(characters)) {}  // NOLINT
  NewString(const String& text);  // NOLINT: the two text types convert freely
  explicit NewString(const Buffer& bytes);
  NewString(const NewString& other) = default;
  NewString(NewString&& other) noexcept = default;
  ~NewString() override = default;

  NewString& operator=(const NewString& other) = default;
  NewString& operator=(NewString&& other) noexcept = default;
  NewString& operator=(const char* text) { return Set(text); }
  NewString* Clone() const override { return new NewString(*this); }

  NewString& Set(const char* text);
  NewString& Set(const NewString& text);

  int Length() const { return static_cast<int>(count_); }
  bool NotEmpty() const { return count_ > 0; }
  // A new zero-terminated copy made with new[]; give it back with
  // ReleaseCharPointer, which uses delete[].
  char* GetCharPointer() const;
  static void ReleaseCharPointer(char* pointer);
  operator String() const;  // NOLINT: the two text types convert freely
  operator Buffer() const;  // NOLINT
  // Raw view of the characters (not terminated; null when nothing is allocated).
  const char* Data() const { return reinterpret_cast<const char*>(data_); }

  using Base::Append;
  NewString& Append(char c) {
    Base::Append(static_cast<unsigned char>(c));
    return *this;
  }
  NewString& Append(const NewString& text);
  NewString& operator+=(const NewString& text) { return Append(text); }
  NewString& operator+=(char c) { return Append(c); }
  NewString operator+(const NewString& text) const;

  // Fails with IndexOutOfBoundsException "Position outside string range"
  // beyond Length(), and "Cannot get a character that exceeds the string
  // size." at Length().
  char& At(unsigned position);
  const char& At(unsigned position) const;
  char& operator[](unsigned position) { return At(position); }
  const char& operator[](unsigned position) const { return At(position); }

  // count characters from start (the list's SubList, with its position checks).
  NewString SubString(unsigned start, unsigned count) const;

  // The list's element search: from 0 whatever start and direction are.
  unsigned Find(char c, unsigned start = 0,
                LIST_NAVIGATION_DIRECTION direction = LIST_FORWARD) const;
  // The first occurrence of sub at or after start; 0 for an empty sub.
  unsigned Find(const NewString& sub, unsigned start = 0) const;
  unsigned FindAnyOf(const NewString& chars, unsigned start = 0,
                     LIST_NAVIGATION_DIRECTION direction = LIST_FORWARD) const;
  // False when sub or this text is empty.
  bool Contains(const NewString& sub) const { return IndexOfRun(sub) < count_; }
  bool Contains(char c) const { return IndexOf(static_cast<unsigned char>(c)) < count_; }

  // Change the text in place with toupper/tolower and return it.
  NewString& ToUpper();
  NewString& ToLower();

  // Replaces occurrences of what from left to right, never re-scanning
  // inserted text; with all false only the first. Never fails; an empty
  // what leaves the text unchanged.
  NewString Replace(const NewString& what, const NewString& with, bool all) const;

  // At most maxPieces pieces (0: no limit), the last holding the unsplit
  // rest. "a,b,c" at "," gives "a", "b", "c"; "a," gives "a" and "". An
  // empty separator gives the whole text as one piece.
  List<NewString> Split(const NewString& separator, unsigned maxPieces = 0) const;

  bool operator==(const NewString& other) const { return Base::operator==(other); }
  bool operator==(const char* other) const;
  bool operator==(const String& other) const;
  bool operator!=(const NewString& other) const { return !(*this == other); }
  bool operator!=(const char* other) const { return !(*this == other); }
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator<(const NewString& other) const { return Base::operator<(other); }
  bool operator>(const NewString& other) const { return Base::operator>(other); }
};

namespace list_detail {

template <class>
inline constexpr bool kNoText = false;

// The text of one list element for List::ToNewStringList.
template <class T>
NewString ElementText(const T& element) {
  if constexpr (std::is_same_v<T, NewString>) {
    return element;
  } else if constexpr (std::is_same_v<T, String>) {
    return NewString(element);
  } else if constexpr (std::is_same_v<T, bool>) {
    return NewString(element ? "1" : "0");
  } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                       std::is_same_v<T, unsigned char>) {
    return NewString(static_cast<char>(element));
  } else if constexpr (std::is_arithmetic_v<T>) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof(text), element).ptr;
    return NewString(text, static_cast<unsigned>(end - text));
  } else if constexpr (requires { element.ToString(); }) {
    return NewString(element.ToString());
  } else {
    static_assert(kNoText<T>, "the element type has no text");
  }
}

}  // namespace list_detail

template <class T>
List<NewString> List<T>::ToNewStringList() const {
  List<NewString> texts(Room{count_});
  for (const T& element : *this) texts.Append(list_detail::ElementText(element));
  return texts;
}

}  // namespace kw
