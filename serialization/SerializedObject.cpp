#include "serialization/SerializedObject.h"

#include <functional>

#include "foundation/Exception.h"
#include "serialization/LengthPrefix.h"

namespace kw {
namespace {

constexpr std::string_view kSeparator = "-";

void AppendPrefixed(std::string& text, std::string_view item) {
  const size_t start = text.size();
  text.resize(start + LengthPrefixedSize(item.size(), kSeparator.size()));
  WriteLengthPrefixed(text.data() + start, item, kSeparator);
}

}  // namespace

SerializedObject::SerializedObject(const String& text) : text_(ViewOf(text)) {}

SerializedObject::SerializedObject(const char* text) : text_(text == nullptr ? "" : text) {}

String SerializedObject::ToString() const {
  return TextOf(View());
}

void SerializedObject::Clear() {
  text_.clear();
  offset_ = 0;
}

SerializedObject& SerializedObject::Append(const String& item) { return Append(ViewOf(item)); }

SerializedObject& SerializedObject::Append(const SerializedObject& item) {
  return Append(item.View());
}

// An item that lies in this text (this object itself, or a view of it) is
// copied first: compacting or growing the text would move it.
SerializedObject& SerializedObject::Append(std::string_view item) {
  const std::less_equal<const char*> notAfter;
  if (!item.empty() && notAfter(text_.data(), item.data()) &&
      notAfter(item.data(), text_.data() + text_.size())) {
    const std::string copy(item);
    return Append(std::string_view(copy));
  }
  Compact();
  AppendPrefixed(text_, item);
  return *this;
}

String SerializedObject::Join(const std::vector<std::string_view>& items) {
  size_t length = 0;
  for (const std::string_view item : items) length += LengthPrefixedSize(item.size(), kSeparator.size());
  return WriteText(length, [&](char* out) {
    for (const std::string_view item : items) out = WriteLengthPrefixed(out, item, kSeparator);
  });
}

std::string_view SerializedObject::TakeItem(std::string_view& text) {
  return TakeLengthPrefixed(text, kSeparator);
}

SerializedObject SerializedObject::Next() {
  std::string_view rest = View();
  const std::string_view item = TakeItem(rest);
  offset_ = text_.size() - rest.size();
  return SerializedObject(item);
}

SerializedObject& SerializedObject::Encapsulate() {
  std::string wrapped;
  AppendPrefixed(wrapped, View());
  text_ = std::move(wrapped);
  offset_ = 0;
  return *this;
}

SerializedObject& SerializedObject::Decapsulate() {
  std::string_view rest = View();
  try {
    const std::string_view inner = TakeItem(rest);
    text_ = std::string(inner);
    offset_ = 0;
  } catch (const Exception& cause) {
    NotInitializedException failure(
        String("The Serialization data in question is not encapsulated."));
    failure += cause;
    throw failure;
  }
  return *this;
}

// Drops the items already taken once they are the larger part, so that a
// text used alternately for Next and Append does not keep growing.
void SerializedObject::Compact() {
  if (offset_ == 0 || offset_ < text_.size() / 2) return;
  text_.erase(0, offset_);
  offset_ = 0;
}

}  // namespace kw
