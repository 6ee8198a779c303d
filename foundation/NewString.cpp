/*
 * Implements NewString on the byte list. Every constructor ends in the byte-and-count constructor,
 * which reserves room and copies with CopyOntoArray, so the list's count becomes the text length.
 * Substring search, Replace and Split all scan forward with the list's IndexOfRun from a given
 * position. GetCharPointer makes a new terminated copy that must go back through
 * ReleaseCharPointer.
 */
#include "foundation/NewString.h"

#include <cctype>
#include <cstring>

#include "foundation/Exception.h"

namespace kw {
namespace {

// A null text counts as length 0, so NewString(nullptr) is empty and compares equal to an empty
// text.
unsigned TextLength(const char* text) {
  return text == nullptr ? 0 : static_cast<unsigned>(std::strlen(text));
}

}  // namespace

NewString::NewString(const char* text) : NewString(text, TextLength(text)) {}

// The cast picks the list's one-element constructor, so NewString('x') holds one character rather
// than being an empty text with room.
NewString::NewString(char c) : Base(static_cast<unsigned char>(c)) {}

// CopyOntoArray raises the count only for a nonzero count, so a count of 0 leaves an empty text.
NewString::NewString(const char* bytes, unsigned count) : Base(Room{count}) {
  CopyOntoArray(reinterpret_cast<const unsigned char*>(bytes), count, 0);
}

NewString::NewString(const String& text)
    : NewString(text.Data(), static_cast<unsigned>(text.Length())) {}

NewString::NewString(const Buffer& bytes)
    : NewString(reinterpret_cast<const char*>(bytes.Data()), bytes.Length()) {}

NewString& NewString::Set(const char* text) { return Set(NewString(text)); }

NewString& NewString::Set(const NewString& text) {
  *this = text;
  return *this;
}

char* NewString::GetCharPointer() const {
  // The () zero-fills all count_ + 1 bytes, which puts the terminator in place; an empty text
  // gives a one-byte array holding only that terminator.
  char* copy = new char[count_ + 1]();
  if (count_ > 0) std::memcpy(copy, data_, count_);
  return copy;
}

void NewString::ReleaseCharPointer(char* pointer) { delete[] pointer; }

NewString::operator String() const { return String(Data(), count_); }

NewString::operator Buffer() const { return Buffer(data_, count_); }

NewString& NewString::Append(const NewString& text) {
  Base::Append(static_cast<const Base&>(text));
  return *this;
}

NewString NewString::operator+(const NewString& text) const {
  NewString result(Room{count_ + text.count_});
  result.CopyOntoArray(data_, count_, 0);
  result.CopyOntoArray(text.data_, text.count_, count_);
  return result;
}

char& NewString::At(unsigned position) {
  // On "ab", At(3) fails with this message and At(2) with the next one.
  if (position > count_) throw IndexOutOfBoundsException(String("Position outside string range"));
  if (position == count_) {
    throw IndexOutOfBoundsException(String("Cannot get a character that exceeds the string size."));
  }
  return reinterpret_cast<char&>(data_[position]);
}

const char& NewString::At(unsigned position) const {
  // Shares the non-const checks; the cast only reaches At, which changes nothing.
  return const_cast<NewString*>(this)->At(position);
}

NewString NewString::SubString(unsigned start, unsigned count) const {
  return NewString(SubList(start, count));
}

unsigned NewString::Find(char c, unsigned start, LIST_NAVIGATION_DIRECTION direction) const {
  return Base::Find(static_cast<unsigned char>(c), start, direction);
}

unsigned NewString::Find(const NewString& sub, unsigned start) const {
  // Checks run in order: a start beyond the length fails first, then an empty text fails even for
  // an empty sub. A start equal to the length passes here, but IndexOfRun then reports not found.
  if (start > count_)
    throw IndexOutOfBoundsException(String("Startposition exceeds NewString size"));
  if (count_ == 0) throw ItemNotFoundException(String("NewString is empty."));
  if (sub.count_ == 0) return 0;
  const unsigned index = IndexOfRun(sub, start);
  if (index >= count_) {
    throw ItemNotFoundException(String("SubString \"") + String(sub) + String("\" not found."));
  }
  return index;
}

unsigned NewString::FindAnyOf(const NewString& chars, unsigned start,
                              LIST_NAVIGATION_DIRECTION direction) const {
  return Base::FindAnyOf(chars, start, direction);
}

NewString& NewString::ToUpper() {
  for (unsigned char& c : *this) c = static_cast<unsigned char>(std::toupper(c));
  return *this;
}

NewString& NewString::ToLower() {
  for (unsigned char& c : *this) c = static_cast<unsigned char>(std::tolower(c));
  return *this;
}

NewString NewString::Replace(const NewString& what, const NewString& with, bool all) const {
  // Returns an unchanged copy.
  if (what.count_ == 0 || count_ == 0) return *this;
  NewString result(Room{count_});
  unsigned position = 0;
  while (position < count_) {
    // On "aXbX", replacing "X" with "yy" and all set cuts at 1 and 3, leaving position 4 and
    // giving "ayybyy".
    const unsigned index = IndexOfRun(what, position);
    if (index >= count_) break;
    result.CopyOntoArray(data_ + position, index - position, result.count_);
    result.Append(with);
    position = index + what.count_;
    if (!all) break;
  }
  result.CopyOntoArray(data_ + position, count_ - position, result.count_);
  return result;
}

List<NewString> NewString::Split(const NewString& separator, unsigned maxPieces) const {
  List<NewString> pieces;
  unsigned position = 0;
  // A maxPieces of 0 counts down through the unsigned range: no limit.
  for (unsigned left = maxPieces; left != 1 && separator.count_ > 0; --left) {
    // On "a,b,c" with maxPieces 2, one cut gives "a"; left then reaches 1, and "b,c" stays as the
    // rest.
    const unsigned index = IndexOfRun(separator, position);
    if (index >= count_) break;
    pieces.Append(NewString(Data() + position, index - position));
    position = index + separator.count_;
  }
  // Always runs, so a trailing separator or an empty text yields an empty last piece.
  pieces.Append(NewString(Data() + position, count_ - position));
  return pieces;
}

bool NewString::operator==(const char* other) const {
  const unsigned length = TextLength(other);
  // The length-0 shortcut keeps memcmp from being called with a null data_ pointer on an empty
  // text.
  return length == count_ && (length == 0 || std::memcmp(data_, other, length) == 0);
}

bool NewString::operator==(const String& other) const {
  const auto length = static_cast<unsigned>(other.Length());
  return length == count_ && (length == 0 || std::memcmp(data_, other.Data(), length) == 0);
}

}  // namespace kw
