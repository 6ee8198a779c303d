/*
 * Parses URL text into scheme, host, port, path, directory, stem, extension and two query parts,
 * and renders it back. Parse cuts off the query first. Unless the text starts with a slash or
 * backslash, it then takes the scheme, host and port, and the rest becomes the path. Copies store
 * the directory with one %NAME% environment variable expanded.
 */
#include "net/URL.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/Environment.h"

namespace kw {
namespace {

// A String with null data is read as empty.
std::string_view View(const String& text) {
  return std::string_view(text.Data() == nullptr ? "" : text.Data(),
                          static_cast<size_t>(text.Length()));
}

String Text(std::string_view text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

String UpperCase(std::string_view text) {
  String upper = Text(text);
  upper.ToUpper();
  return upper;
}

// A port text that is all decimal digits and fits 16 bits; else -1.
long ReadPort(std::string_view text) {
  // More than five characters are rejected before adding up, so the value stays within five
  // digits. "8080" gives 8080, and "65536" gives -1.
  if (text.empty() || text.size() > 5) return -1;
  long value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    value = value * 10 + (c - '0');
  }
  return value <= 65535 ? value : -1;
}

std::string_view After(std::string_view text, size_t position) {
  // Gives the text after position, or nothing when position is at or past the last character.
  return position + 1 < text.size() ? text.substr(position + 1) : std::string_view();
}

}  // namespace

URL::URL(const String& text) { Parse(text); }

// Copying expands the directory, so a copy can throw ItemNotFoundException.
URL::URL(const URL& other)
    : Object(other),
      directory_(other.ExpandEnvironment()),
      path_(other.path_),
      scheme_(other.scheme_),
      host_(other.host_),
      rawQuery_(other.rawQuery_),
      queryPairs_(other.queryPairs_),
      port_(other.port_),
      local_(other.local_) {}

URL& URL::operator=(const URL& other) {
  if (this == &other) return *this;
  directory_ = other.ExpandEnvironment();
  path_ = other.path_;
  stem_ = String();
  extension_ = String();
  scheme_ = other.scheme_;
  host_ = other.host_;
  rawQuery_ = other.rawQuery_;
  queryPairs_ = other.queryPairs_;
  port_ = other.port_;
  local_ = other.local_;
  return *this;
}

// Schemes are stored in upper case; DefaultPort lowercases its argument, so either case matches.
void URL::SetScheme(const String& scheme) { scheme_ = UpperCase(View(scheme)); }

unsigned short URL::DefaultPort(const String& scheme) {
  String lower = scheme;
  lower.ToLower();
  if (lower == "http") return 80;
  if (lower == "https") return 443;
  if (lower == "ftp") return 21;
  return 0;
}

void URL::Parse(String source) {
  std::string_view text = View(source);
  if (text.empty()) return;
  local_ = text.front() == '/' || text.front() == '\\';

  // "h/p?a?x=1" gives a raw query of "a" and query pairs of "x=1". "h/p?abc" gives a raw query of
  // "abc", and "h/p?x=1" gives only pairs.
  const size_t question = text.find('?');
  if (question != std::string_view::npos) {
    std::string_view rest = After(text, question);
    if (rest.find('=') != std::string_view::npos) {
      const size_t further = rest.find('?');
      if (further != std::string_view::npos) {
        rawQuery_ = Text(rest.substr(0, further));
        rest = After(rest, further);
      }
      queryPairs_ = Text(rest);
    } else {
      rawQuery_ = Text(rest);
    }
    text = text.substr(0, question);
  }

  if (!local_) {
    const size_t marker = text.find("://");
    if (marker != std::string_view::npos) {
      scheme_ = UpperCase(text.substr(0, marker));
      text = text.substr(marker + 3);
    }
    const size_t end = std::min(text.find_first_of(":/"), text.size());
    host_ = Text(text.substr(0, end));
    const bool hasPort = end < text.size() && text[end] == ':';
    text = After(text, end);
    long port = -1;
    if (hasPort) {
      const size_t separator = std::min(text.find_first_of("/\\"), text.size());
      port = ReadPort(text.substr(0, separator));
      text = After(text, separator);
    }
    port_ = port >= 0 ? static_cast<unsigned short>(port) : DefaultPort(scheme_);
  }

  path_ = Text(text);
  const size_t lastSeparator = text.find_last_of("/\\");
  if (lastSeparator != std::string_view::npos) directory_ = Text(text.substr(0, lastSeparator + 1));
  // The first dot of the whole path splits it: "a/b.tar.gz" gives stem "a/b" and extension "tar".
  const size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    stem_ = Text(text.substr(0, dot));
    const std::string_view afterDot = text.substr(dot + 1);
    extension_ = Text(afterDot.substr(0, afterDot.find('.')));
  } else {
    stem_ = path_;
  }
}

String URL::QuerySuffix() const {
  TextBuilder suffix;
  // Each part gets its own "?", so raw "a" and pairs "x=1" give "?a?x=1", the form Parse splits.
  if (rawQuery_.NotEmpty()) suffix.Add('?').Add(rawQuery_);
  if (queryPairs_.NotEmpty()) suffix.Add('?').Add(queryPairs_);
  return suffix.ToString();
}

String URL::GetRequestTarget() const {
  TextBuilder target(path_.Length() + 1);
  target.Add('/').Add(path_).Add(QuerySuffix());
  return target.ToString();
}

String URL::ToString() const {
  // A local URL renders as its request target alone.
  if (local_) return GetRequestTarget();
  TextBuilder text;
  text.Add(scheme_).Add("://").Add(host_);
  if (port_ != 0) text.Add(':').AddNumber(port_);
  if (path_.NotEmpty()) text.Add('/').Add(path_);
  text.Add(QuerySuffix());
  return text.ToString();
}

String URL::ExpandEnvironment() const {
  const std::string_view directory = View(directory_);
  const size_t first = directory.find('%');
  // Only a directory with exactly two "%" signs is expanded; with none, one, or three or more, it
  // is returned as is.
  if (first == std::string_view::npos) return directory_;
  const size_t second = directory.find('%', first + 1);
  if (second == std::string_view::npos ||
      directory.find('%', second + 1) != std::string_view::npos) {
    return directory_;
  }
  const String name = Text(directory.substr(first + 1, second - first - 1));
  const std::string variable(directory.substr(first + 1, second - first - 1));
  const std::optional<std::string> value = platform::EnvironmentValue(variable);
  // A named variable that is not set fails rather than leaving the name in place.
  if (!value) {
    throw ItemNotFoundException(String("String ") + name +
                                String(" was not found in the environment."));
  }
  // Replaces "%NAME%" with the variable's value.
  return directory_.Replace(String("%") + name + String("%"),
                           String(value->data(), static_cast<unsigned>(value->size())), true);
}

}  // namespace kw
