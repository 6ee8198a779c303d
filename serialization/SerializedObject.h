#pragma once

// The text of one serialized object, with the item operations of the
// "SERIALIZE" value form (decimal length, "-", the text):
//
//   SerializedObject list;
//   list.Append(String("ab")).Append(String("c"));   // "2-ab1-c"
//   while (list.HasMore()) Use(list.Next());           // "ab", then "c"
//
// Append grows the text with amortised reallocation, and Next takes items off
// the front by advancing a read position, so building or walking a text of n
// items costs time proportional to its length. The text "is" what remains
// after the items already taken.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/String.h"
#include "serialization/TextView.h"

namespace kw {

class SerializedObject {
 public:
  SerializedObject() = default;
  SerializedObject(const String& text);  // NOLINT: a text is a serialized object
  SerializedObject(const char* text);    // NOLINT
  explicit SerializedObject(std::string_view text) : text_(text) {}
  // Takes text over without copying it.
  explicit SerializedObject(std::string&& text) : text_(std::move(text)) {}

  // The remaining text.
  String ToString() const;
  operator String() const { return ToString(); }
  std::string_view View() const { return std::string_view(text_).substr(offset_); }
  size_t Length() const { return text_.size() - offset_; }
  bool operator==(const String& text) const { return View() == ViewOf(text); }
  bool operator==(const SerializedObject& other) const { return View() == other.View(); }

  void Clear();
  // Appends item in the "SERIALIZE" value form.
  SerializedObject& Append(const String& item);
  SerializedObject& Append(const SerializedObject& item);
  SerializedObject& Append(std::string_view item);
  bool HasMore() const { return Length() > 0; }
  // Removes the first "SERIALIZE" value from the front and returns it. Fails
  // like the "SERIALIZE" parser's Unwrap; a failure leaves the text unchanged.
  SerializedObject Next();

  // The items in the form Append gives them, one after the other, made in
  // one allocation.
  static String Join(const std::vector<std::string_view>& items);
  // Takes the first item off the front of a view of a text, as Next does.
  static std::string_view TakeItem(std::string_view& text);

  // t becomes length(t) + "-" + t.
  SerializedObject& Encapsulate();
  // Reverses Encapsulate: the text becomes the n characters after the first
  // "-", n being the number before it. Fails with NotInitializedException
  // "The Serialization data in question is not encapsulated." (the cause
  // attached) and leaves the text unchanged.
  SerializedObject& Decapsulate();

 private:
  void Compact();

  std::string text_;
  size_t offset_ = 0;
};

}  // namespace kw
