/*
 * Parses a CRLF-separated header block into name/value pairs, answers lookups by name without
 * regard to case, and writes the pairs back as text. Read appends to the existing pairs, while
 * SetAllMembers clears them first, so a round trip through GetAllMembers restores the same list.
 * GetContentLength checks every Content-Length pair rather than the first.
 */
#include "net/HTTPHeader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/HTTPText.h"
#include "serialization/AttributeList.h"

namespace kw {
namespace {

using http::Quoted;
using http::Text;
using http::View;

// Case-insensitive ASCII compare; unequal lengths fail before any character is looked at.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  // Strips spaces and tabs at both ends; a view of a space, an "a" and a tab gives "a", and an
  // all-blank view gives an empty one.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  // When a non-blank character exists, find_last_not_of cannot return npos, so the length is at
  // least 1.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Plain decimal digits below 2^31; -1 otherwise.
long long ReadLength(std::string_view text) {
  // More than 10 digits cannot be below 2^31, and the cap also keeps value from overflowing;
  // "2147483648" has 10 digits but equals 2^31, so it gives -1.
  if (text.empty() || text.size() > 10) return -1;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < (1LL << 31) ? value : -1;
}

}  // namespace

HTTPHeader::HTTPHeader(const String& block) {
  SetType("HTTPHeader");
  Read(block);
}

Attribute HTTPHeader::UserAgent() {
  return Attribute(String("User-Agent"), String("Kestrelward-HALCYON/0.1 (Win32 ; I386)"));
}
Attribute HTTPHeader::Accept() { return Attribute(String("Accept"), String("*/*")); }
Attribute HTTPHeader::Connection() { return Attribute(String("Connection"), String("Close")); }
Attribute HTTPHeader::Authorization(const String& credentials) {
  return Attribute(String("Authorization"), String("Basic ") + credentials);
}
Attribute HTTPHeader::Host(const String& host) { return Attribute(String("Host"), host); }
Attribute HTTPHeader::ContentLength(unsigned length) {
  return Attribute(String("Content-Length"), String(std::to_string(length).c_str()));
}
Attribute HTTPHeader::ContentType() {
  return Attribute(String("Content-Type"), String("application/x-www-form-urlencoded"));
}
Attribute HTTPHeader::Expectation() { return Attribute(String("Expect"), String("100-continue")); }

void HTTPHeader::Read(const String& block) {
  std::string_view rest = View(block);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    // Blank lines, including one ending a header block, add nothing.
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      // A line without a colon becomes a name with an empty value.
      Add(Text(Trimmed(line)), String());
    } else {
      Add(Text(Trimmed(line.substr(0, colon))), Text(Trimmed(line.substr(colon + 1))));
    }
  }
}

void HTTPHeader::Remove(const String& name) {
  // Removes every pair of that name, not just the first.
  std::erase_if(pairs_, [&](const Attribute& pair) { return SameName(View(pair.GetName()), View(name)); });
}

const Attribute* HTTPHeader::Find(const String& name) const {
  for (const Attribute& pair : pairs_) {
    // The first pair of that name wins when it repeats.
    if (SameName(View(pair.GetName()), View(name))) return &pair;
  }
  return nullptr;
}

String HTTPHeader::Get(const String& name) const {
  const Attribute* pair = Find(name);
  if (pair == nullptr) throw ItemNotFoundException();
  return pair->GetValue();
}

bool HTTPHeader::Has(const String& name) const { return Find(name) != nullptr; }

Integer HTTPHeader::GetContentLength() const {
  long long length = -1;
  bool found = false;
  for (const Attribute& pair : pairs_) {
    // Every Content-Length pair is checked: a bad value throws at once, and repeats must agree,
    // e.g. 10 and 10 give 10 but 10 and 12 throw.
    if (!SameName(View(pair.GetName()), "Content-Length")) continue;
    const long long value = ReadLength(View(pair.GetValue()));
    if (value < 0) {
      throw IOException(String("The Content-Length value ") + Quoted(View(pair.GetValue())) +
                        String(" is not a byte count."));
    }
    if (found && value != length) {
      throw IOException(String("The response gives two different Content-Length values."));
    }
    length = value;
    found = true;
  }
  if (!found) throw ItemNotFoundException();
  return Integer(static_cast<int>(length));
}

bool HTTPHeader::IsChunked() const {
  const Attribute* pair = Find(String("Transfer-Encoding"));
  // Only a value that is exactly chunked, in any case, counts; a list such as "gzip, chunked"
  // gives false.
  return pair != nullptr && SameName(View(pair->GetValue()), "chunked");
}

String HTTPHeader::ToString() const {
  TextBuilder text;
  for (const Attribute& pair : pairs_) {
    // Pairs are joined by CRLF with none after the last, so the text carries no blank line ending
    // a block.
    if (text.Length() > 0) text.Add("\r\n");
    text.Add(pair.GetName()).Add(": ").Add(pair.GetValue());
  }
  return text.ToString();
}

AttributeList HTTPHeader::GetAllMembers(const SerializationParser*) const {
  AttributeList members;
  members.Add(String("Header"), ToString());
  return members;
}

void HTTPHeader::SetAllMembers(const AttributeList& members, const SerializationParser*) {
  pairs_.clear();
  Read(members.Find(String("Header")).GetValue());
}

}  // namespace kw
