#pragma once

// The name/value lines of an HTTP head, kept in the order they were added:
//
//   HTTPHeader header;
//   header.Add(HTTPHeader::Accept());            // "Accept: */*"
//   header.Add(String("X-Trace"), String("1"));
//   header.ToString();                           // "Accept: */*\r\nX-Trace: 1"
//   HTTPHeader received(String("content-length:  12\r\nServer: x"));
//   received.GetContentLength();                 // 12
//
// Names are compared without case, as HTTP has it; Get gives the first line
// of a name. A received block splits each line at its first ":" and trims
// blanks and tabs from the value.

#include <vector>

#include "foundation/Integer.h"
#include "foundation/String.h"
#include "serialization/Attribute.h"
#include "serialization/Serializable.h"

namespace kw {

class HTTPHeader : public Serializable {
 public:
  HTTPHeader() { SetType("HTTPHeader"); }
  // Reads a received header block: lines separated by "\r\n".
  explicit HTTPHeader(const String& block);
  HTTPHeader* Clone() const override { return new HTTPHeader(*this); }

  // The pairs every request is built from.
  static Attribute UserAgent();
  static Attribute Accept();
  static Attribute Connection();
  static Attribute Authorization(const String& credentials);
  static Attribute Host(const String& host);
  static Attribute ContentLength(unsigned length);
  static Attribute ContentType();
  static Attribute Expectation();

  // Appends pair at the end.
  void Add(const Attribute& pair) { pairs_.push_back(pair); }
  void Add(const String& name, const String& value) { pairs_.emplace_back(name, value); }
  // Removes every line named name.
  void Remove(const String& name);
  // The value of the first line named name; ItemNotFoundException (empty
  // message, as an attribute list's lookup) when there is none.
  String Get(const String& name) const;
  bool Has(const String& name) const;
  const std::vector<Attribute>& GetPairs() const { return pairs_; }

  // The "Content-Length" value. IOException when it is not plain decimal
  // digits below 2^31, or when two lines give different values;
  // ItemNotFoundException when there is no such line.
  Integer GetContentLength() const;
  // A "Content-Length" line is present (GetContentLength reads it).
  bool HasContentLength() const { return Has(String("Content-Length")); }
  // "Transfer-Encoding" is "chunked" (any case).
  bool IsChunked() const;
  String GetLocation() const { return Get(String("Location")); }

  // "name: value" lines joined by "\r\n" (the "HTTPHeaderParser" syntax).
  String ToString() const;

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 private:
  void Read(const String& block);
  const Attribute* Find(const String& name) const;

  std::vector<Attribute> pairs_;
};

}  // namespace kw
