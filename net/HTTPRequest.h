#pragma once

// An HTTP request: its header lines, URL, method and form body.
//
//   HTTPRequest get(GET, URL("http://h/a/b"));
//   get.GetHead(true);   // "GET /a/b HTTP/1.1\r\nUser-Agent: ...\r\nHost: h\r\n\r\n"
//   HTTPRequest post(URL("http://h/form"), FormData(Buffer("k=v")));
//
// Every request starts with the User-Agent, Accept and Connection lines;
// SetBody adds Content-Length, Content-Type and Expect; GetHead adds Host.
// A head is checked before it is built: a CR, LF or NUL in the target, the
// host or a header line would let one text write lines of its own into the
// request, so it is refused.

#include "foundation/Buffer.h"
#include "foundation/Integer.h"
#include "net/FormData.h"
#include "net/HTTPHeader.h"
#include "net/HTTPRequestType.h"
#include "net/URL.h"

namespace kw {

class HTTPRequest : public HTTPHeader {
 public:
  // A GET with no URL.
  HTTPRequest();
  HTTPRequest(HTTP_REQUEST_TYPE type, const URL& location);
  // A POST of body to location.
  HTTPRequest(const URL& location, const FormData& body);
  HTTPRequest* Clone() const override { return new HTTPRequest(*this); }

  // Makes this a POST of body; its three lines replace earlier ones.
  void SetBody(const FormData& body);
  // Adds "Authorization: Basic " + Base64(user:password); a user holding ":"
  // is refused with InvalidArgumentException.
  void SetBasicAuthorization(const String& user, const String& password);

  const URL& GetURL() const { return location_; }
  void SetURL(const URL& location) { location_ = location; }
  HTTP_REQUEST_TYPE GetRequestType() const { return type_; }
  void SetRequestType(HTTP_REQUEST_TYPE type) { type_ = type; }

  // Method, target (the request target in origin form, else the whole URL),
  // "HTTP/1.1", the header lines and Host, ending in an empty line. A blank
  // in the target goes out as "%20"; CR, LF or NUL anywhere is
  // InvalidArgumentException.
  Buffer GetHead(bool originForm) const;
  // The body text (empty for a GET).
  Buffer GetBody() const;
  Buffer GetRequest(bool originForm) const { return GetHead(originForm) + GetBody(); }
  // Content-Length minus the body's byte count (0 without Content-Length).
  Integer GetRemaining() const;
  bool IsComplete() const { return static_cast<int>(GetRemaining()) < 1; }

 private:
  void ResetLines();

  URL location_;
  FormData body_;
  HTTP_REQUEST_TYPE type_ = GET;
};

}  // namespace kw
