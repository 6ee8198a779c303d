/*
 * Checks that HTTPRequest turns a method, a URL, headers and a form body into byte-exact HTTP/1.1
 * request text, and that it refuses text that would break lines. A request is built by a GET or
 * POST constructor, changed with SetBody, Add, Remove and SetBasicAuthorization, then written out
 * by GetHead or GetRequest. Header lines keep a fixed order that ends with Host. FormData converts
 * to and from the query-string form. HTTPStatusLine splits a response's first line and classifies
 * its code, and HTTPTransaction only refuses to run.
 */
#include "net/HTTPRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Exception.h"
#include "net/HTTPStatusLine.h"
#include "net/HTTPTransaction.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

// The agent line that every request carries right after its request line; the expected texts
// splice it in at that place.
const char kAgent[] = "User-Agent: Kestrelward-HALCYON/0.1 (Win32 ; I386)\r\n";

TEST(HTTPRequestTest, GetHeadIsByteExact) {
  const HTTPRequest request(GET, URL(String("http://h/a/b")));
  // GetHead(true) writes the origin form, with the path alone as the target. The default port is
  // left out of Host.
  EXPECT_EQ(StdText(request.GetHead(true)),
            std::string("GET /a/b HTTP/1.1\r\n") + kAgent +
                "Accept: */*\r\nConnection: Close\r\nHost: h\r\n\r\n");
  // A GET has no body, so the whole request is exactly its head.
  EXPECT_EQ(StdText(request.GetRequest(true)), StdText(request.GetHead(true)));
  // With false the target takes the absolute form: the scheme is written upper-case and the
  // default port 80 is written out. The 30 characters cover just the request line.
  EXPECT_EQ(StdText(request.GetHead(false)).substr(0, 30), "GET HTTP://h:80/a/b HTTP/1.1\r\n");
}

TEST(HTTPRequestTest, PostHeadOrderAndBody) {
  AttributeList pairs;
  pairs.Add(String("user"), String("k w"));
  pairs.Add(String("id"), String("7"));
  HTTPRequest request(URL(String("http://h:8080/form")), FormData(pairs));
  request.SetBasicAuthorization(String("x"), String("y"));
  // The body is written in name order, id before user, with the blank escaped as %20:
  // "id=7&user=k%20w" is 5 + 1 + 9 = 15 bytes, the Content-Length. A form body adds the
  // Content-Length, Content-Type and Expect lines, Authorization follows them, and Host stays
  // last.
  EXPECT_EQ(StdText(request.GetRequest(true)),
            std::string("POST /form HTTP/1.1\r\n") + kAgent +
                "Accept: */*\r\nConnection: Close\r\nContent-Length: 15\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                "Authorization: Basic eDp5\r\nHost: h\r\n\r\nid=7&user=k%20w");
  EXPECT_EQ(request.GetRequestType(), POST);
  EXPECT_TRUE(request.IsComplete());
  // A body exactly as long as its Content-Length leaves 0 bytes remaining, so the request is
  // complete.
  EXPECT_EQ(static_cast<int>(request.GetRemaining()), 0);
}

TEST(HTTPRequestTest, SetBodyTwiceReplacesItsLines) {
  HTTPRequest request(GET, URL(String("http://h/f")));
  request.SetBody(FormData(Buffer("a=1")));
  request.SetBody(FormData(Buffer("a=12345")));
  const std::string head = StdText(request.GetHead(true));
  // There is only one Content-Length line, so the second SetBody replaced the lines the first one
  // added rather than appending more.
  EXPECT_EQ(head.find("Content-Length"), head.rfind("Content-Length"));
  // The replaced lines keep their place just before Host, and 7 is the length of "a=12345".
  EXPECT_NE(head.find("Content-Length: 7\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Expect: 100-continue\r\nHost: h\r\n"),
            std::string::npos);
  EXPECT_EQ(StdText(request.GetBody()), "a=12345");
}

TEST(HTTPRequestTest, RemainingComparesContentLengthWithTheBody) {
  HTTPRequest request(URL(String("http://h/f")), FormData(Buffer("a=1")));
  // The declared length becomes 10 while the body stays 3 bytes, so 10 - 3 = 7 bytes remain.
  request.Remove(String("Content-Length"));
  request.Add(HTTPHeader::ContentLength(10));
  EXPECT_EQ(static_cast<int>(request.GetRemaining()), 7);
  EXPECT_FALSE(request.IsComplete());
  // A default request, with neither length nor body, counts as complete.
  EXPECT_TRUE(HTTPRequest().IsComplete());
}

TEST(HTTPRequestTest, UserWithAColonIsRefused) {
  HTTPRequest request;
  // In basic credentials the colon separates the user from the password, so a user name that holds
  // one is refused.
  EXPECT_EQ(FailureOf<InvalidArgumentException>(
                [&] { request.SetBasicAuthorization(String("a:b"), String("c")); }),
            "InvalidArgumentException  -  A user name for basic authorization cannot hold \":\".");
  // The refusal leaves no partial Authorization header behind.
  EXPECT_FALSE(request.Has(String("Authorization")));
}

TEST(HTTPRequestTest, LineBreaksAndNulAreRefusedBeforeAnythingIsBuilt) {
  // Each case puts a CR, LF or NUL into the target, the host, a header name or a header value. The
  // constructor and Add take it without failing, and GetHead throws before it returns any request
  // text.
  struct Case {
    const char* label;
    std::string url;
    std::string name;
    std::string value;
  } cases[] = {
      {"LF in target", "http://h/a\nX-Injected: 1", "X", "1"},
      {"CR in target", "http://h/a\rb", "X", "1"},
      {"NUL in target", std::string("http://h/a\0b", 12), "X", "1"},
      {"LF in host", "http://h\nX: 1/a", "X", "1"},
      {"CR in header name", "http://h/a", "X\r", "1"},
      {"LF in header value", "http://h/a", "X", "1\nY: 2"},
      {"NUL in header value", "http://h/a", "X", std::string("1\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HTTPRequest request(GET, URL(String(c.url.data(), static_cast<unsigned>(c.url.size()))));
    request.Add(String(c.name.data(), static_cast<unsigned>(c.name.size())),
                String(c.value.data(), static_cast<unsigned>(c.value.size())));
    EXPECT_THROW(request.GetHead(true), InvalidArgumentException);
  }
}

TEST(HTTPRequestTest, BlanksInTheTargetGoOutEscaped) {
  // Blanks in both the path and the query go out as %20, and the rest of the target is kept as it
  // was.
  const HTTPRequest request(GET, URL(String("http://h/a b/c d?x y")));
  EXPECT_EQ(StdText(request.GetHead(true)).substr(0, 31), "GET /a%20b/c%20d?x%20y HTTP/1.1");
}

TEST(HTTPRequestTest, FormDataReadsAndWritesTheQueryStringForm) {
  const FormData form(Buffer("b=x%20y&a=1"));
  // GetSize is the length of the encoded text, 11 for "b=x%20y&a=1", not of the decoded pairs.
  EXPECT_EQ(form.GetSize(), 11u);
  // Find returns decoded values, so %20 comes back as a blank.
  EXPECT_EQ(StdText(form.GetPairs().Find(String("b")).GetValue()), "x y");
  // ToBuffer encodes again in name order, so a comes before b.
  EXPECT_EQ(StdText(form.ToBuffer()), "a=1&b=x%20y");
  EXPECT_STREQ(FormData::GetContentType(), "application/x-www-form-urlencoded");
}

TEST(HTTPRequestTest, MethodText) {
  EXPECT_STREQ(MethodText(GET), "GET");
  EXPECT_STREQ(MethodText(POST), "POST");
  // The unnamed value 7 is also spelled POST.
  EXPECT_STREQ(MethodText(7), "POST");
}

TEST(HTTPStatusLineTest, SplitsAtTheFirstTwoBlanks) {
  // Each case gives a status line, the three parts it should split into, and the answers of the
  // three predicates. Of the codes tried, only 200 is a success, only 100 is a continue and only
  // 302 is a redirect, so 301 and 204 answer false to all three. Missing parts come back empty.
  struct Case {
    const char* line;
    const char* version;
    const char* code;
    const char* reason;
    bool success, isContinue, redirect;
  } cases[] = {
      {"HTTP/1.1 200 OK", "HTTP/1.1", "200", "OK", true, false, false},
      {"HTTP/1.1 404 Not Found", "HTTP/1.1", "404", "Not Found", false, false, false},
      {"HTTP/1.1 100 Continue", "HTTP/1.1", "100", "Continue", false, true, false},
      {"HTTP/1.1 302 Found", "HTTP/1.1", "302", "Found", false, false, true},
      {"HTTP/1.1 301 Moved", "HTTP/1.1", "301", "Moved", false, false, false},
      {"HTTP/1.1 204 No Content", "HTTP/1.1", "204", "No Content", false, false, false},
      {"HTTP/1.1 200", "HTTP/1.1", "200", "", true, false, false},
      {"HTTP/1.1", "HTTP/1.1", "", "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const HTTPStatusLine status{Buffer(c.line)};
    EXPECT_EQ(StdText(status.GetVersion()), c.version);
    EXPECT_EQ(StdText(status.GetCode()), c.code);
    EXPECT_EQ(StdText(status.GetReason()), c.reason);
    EXPECT_EQ(status.IsSuccess(), c.success);
    EXPECT_EQ(status.IsContinue(), c.isContinue);
    EXPECT_EQ(status.IsRedirect(), c.redirect);
  }
}

// Both constructors, from a URL and from a request, throw the same message that points to
// HTTPStream.
TEST(HTTPTransactionTest, IsRefused) {
  const std::string message =
      "NotImplementedException  -  HTTPTransaction::Transact() is deprecated. Use HTTPStream "
      "instead.";
  EXPECT_EQ(FailureOf<NotImplementedException>([] { HTTPTransaction(URL(String("http://h"))); }),
            message);
  EXPECT_EQ(FailureOf<NotImplementedException>([] { HTTPTransaction{HTTPRequest()}; }), message);
}

}  // namespace
}  // namespace kw
