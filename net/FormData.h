#pragma once

// The body of a form POST: name/value pairs in the "QueryStringParser" form
// ("a=1&b=x%20y"), content type "application/x-www-form-urlencoded".
//
//   FormData form(Buffer("user=kw&mode=scan"));
//   form.GetPairs().Find("mode").GetValue();   // "scan"
//   form.ToBuffer();                           // the text sent

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "serialization/AttributeList.h"

namespace kw {

class FormData : public Object {
 public:
  FormData() = default;
  explicit FormData(const AttributeList& pairs);
  // Parses text; GetSize is its byte count.
  explicit FormData(const Buffer& text);
  FormData* Clone() const override { return new FormData(*this); }

  // Adds name = value after the fields already there. A form built this way
  // sends its fields in the order they were added (peers that read fields
  // by position need that); the other forms send them in name order.
  void AddField(const String& name, const String& value);
  const AttributeList& GetPairs() const { return pairs_; }
  // The byte count of the text the form was built from.
  unsigned GetSize() const { return size_; }
  // The text sent: the pairs written with the "QueryStringParser".
  Buffer ToBuffer() const;
  static const char* GetContentType() { return "application/x-www-form-urlencoded"; }

 private:
  AttributeList pairs_;
  unsigned size_ = 0;
  // The text of the fields added by AddField, in order.
  String orderedText_;
  bool ordered_ = false;
};

}  // namespace kw
