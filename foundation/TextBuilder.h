#pragma once

// Builds a long text in one pass: pieces go into a growing block with
// amortised growth, and the finished String or Buffer is made with one copy.
//
//   TextBuilder text(expectedLength);
//   text.Add(name).Add('=').Add(value);
//   String result = text.ToString();

#include <cstddef>
#include <string>

#include "foundation/String.h"

namespace kw {

class TextBuilder {
 public:
  explicit TextBuilder(size_t expectedLength = 0) { text_.reserve(expectedLength); }

  TextBuilder& Add(const String& text) { return Add(text.Data(), text.Length()); }
  TextBuilder& Add(const Buffer& bytes) { return Add(bytes.Data(), bytes.Length()); }
  TextBuilder& Add(const char* text) {
    text_.append(text);
    return *this;
  }
  TextBuilder& Add(char c) {
    text_.push_back(c);
    return *this;
  }
  TextBuilder& Add(const void* bytes, size_t count) {
    if (count > 0) text_.append(static_cast<const char*>(bytes), count);
    return *this;
  }
  // The decimal text of number.
  TextBuilder& AddNumber(long long number) {
    text_.append(std::to_string(number));
    return *this;
  }
  void Reserve(size_t length) { text_.reserve(length); }

  size_t Length() const { return text_.size(); }
  String ToString() const { return String(text_.data(), static_cast<unsigned>(text_.size())); }
  Buffer ToBuffer() const { return Buffer(text_.data(), static_cast<unsigned>(text_.size())); }

 private:
  std::string text_;
};

}  // namespace kw
