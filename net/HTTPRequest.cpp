/*
 * Builds request heads and bodies on top of the inherited header lines. Every constructor calls
 * ResetLines, and SetBody replaces the body lines instead of adding copies. GetHead checks the
 * target, the host and every line before writing anything, then writes them in a fixed order, with
 * Host last.
 */
#include "net/HTTPRequest.h"

#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/Base64Encoder.h"
#include "net/HTTPText.h"

namespace kw {
namespace {

using http::View;

// The view is given a length of 3, so the NUL is one of the searched characters rather than the
// end of the set.
void RefuseLineBreaks(std::string_view text, const char* what) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw InvalidArgumentException(String("The HTTP request ") + String(what) + String(" ") +
                                   http::Quoted(text) +
                                   String(" holds a line break or a NUL character."));
  }
}

// The target with each blank written "%20".
void AddTarget(TextBuilder& head, std::string_view target) {
  // "/a b" becomes "/a%20b"; no other character is escaped.
  size_t start = 0;
  for (size_t blank = target.find(' '); blank != std::string_view::npos;
       blank = target.find(' ', start)) {
    head.Add(target.data() + start, blank - start).Add("%20");
    start = blank + 1;
  }
  head.Add(target.data() + start, target.size() - start);
}

}  // namespace

// Default URL and type GET, with the three standard lines.
HTTPRequest::HTTPRequest() { ResetLines(); }

HTTPRequest::HTTPRequest(HTTP_REQUEST_TYPE type, const URL& location)
    : location_(location), type_(type) {
  ResetLines();
}

HTTPRequest::HTTPRequest(const URL& location, const FormData& body) : location_(location) {
  ResetLines();
  SetBody(body);
}

void HTTPRequest::ResetLines() {
  Add(UserAgent());
  Add(Accept());
  Add(Connection());
}

void HTTPRequest::SetBody(const FormData& body) {
  type_ = POST;
  body_ = body;
  // Removing first keeps repeated SetBody calls from leaving stale or duplicate lines.
  Remove(String("Content-Length"));
  Remove(String("Content-Type"));
  Remove(String("Expect"));
  Add(ContentLength(body_.ToBuffer().Length()));
  Add(ContentType());
  Add(Expectation());
}

void HTTPRequest::SetBasicAuthorization(const String& user, const String& password) {
  // The first ":" splits user from password, so only the user is refused; a password may hold ":".
  if (View(user).find(':') != std::string_view::npos) {
    throw InvalidArgumentException(
        String("A user name for basic authorization cannot hold \":\"."));
  }
  const String credentials = user + String(":") + password;
  const Buffer encoded = Base64Encoder().Encode(Buffer(credentials.Data(), credentials.Length()));
  // Appended, not replaced: a second call adds a second Authorization line.
  Add(Authorization(String(encoded)));
}

Buffer HTTPRequest::GetHead(bool originForm) const {
  const String target = originForm ? location_.GetRequestTarget() : location_.ToString();
  const String host = location_.GetHost();
  // All checks run before the TextBuilder starts, so a refused request yields no partial head.
  RefuseLineBreaks(View(target), "target");
  RefuseLineBreaks(View(host), "host");
  TextBuilder head(256);
  head.Add(MethodText(type_)).Add(' ');
  AddTarget(head, View(target));
  head.Add(" HTTP/1.1\r\n");
  for (const Attribute& pair : GetPairs()) {
    RefuseLineBreaks(View(pair.GetName()), "header name");
    RefuseLineBreaks(View(pair.GetValue()), "header value");
    head.Add(pair.GetName()).Add(": ").Add(pair.GetValue()).Add("\r\n");
  }
  head.Add("Host: ").Add(host).Add("\r\n\r\n");
  return head.ToBuffer();
}

// Any non-POST type yields an empty body, even when body_ holds data.
Buffer HTTPRequest::GetBody() const { return type_ == POST ? body_.ToBuffer() : Buffer(); }

Integer HTTPRequest::GetRemaining() const {
  if (!HasContentLength()) return Integer(0);
  // With Content-Length 7 and a 3-byte body this gives 4, so IsComplete is false.
  return Integer(static_cast<int>(GetContentLength()) - static_cast<int>(GetBody().Length()));
}

}  // namespace kw
