/*
 * Drives HTTPStream against a peer process on the loopback address and against scripted in-memory
 * connections, checking bodies, redirects, POST with 100-continue and the message of each failure.
 * The fixture sets a 10000 ms network time limit before each test and sets it back to 0
 * afterwards; At builds URLs for the peer's port. ScriptedStream overrides OpenConnection so that
 * one shared MemorySource record supplies the server's bytes, collects everything the stream puts
 * and lets the test count the connections opened. Download keeps reading until a read returns
 * nothing.
 */
#include "net/HTTPStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "net/NetworkSettings.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/PeerProcess.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

// Reads the whole body the way downloads do: pieces of 102400 bytes.
std::string Download(HTTPStream& stream) {
  std::string body;
  // Only an empty piece stops the loop; a short piece is not treated as the end.
  for (Buffer piece; (piece = stream.Read(102400)).NotEmpty();) body += StdText(piece);
  return body;
}

class HTTPStreamTest : public ::testing::Test {
 protected:
  // Every network wait is bounded, so a peer that stalls fails the test instead of hanging it.
  void SetUp() override { NetworkSettings::SetTimeLimit(10000); }
  // 0 restores the default limit, as NetworkSettingsTest shows.
  void TearDown() override { NetworkSettings::SetTimeLimit(0); }

  URL At(const std::string& route) const {
    return URL(String(("http://127.0.0.1:" + std::to_string(peer_.Port()) + route).c_str()));
  }

  // The peer script serves every route; At reads its port for each URL.
  PeerProcess peer_{"http_peer.py", {}};
};

// Each route takes one way of delivering a body: a declared length, chunked, until close, absolute
// and relative redirects, and raw responses with quirks such as no reason phrase, lower-case
// header names or interim responses. Each route is read twice, on fresh streams: once by Download
// and once by Flush, and both must give the same body.
TEST_F(HTTPStreamTest, DeliversEachKindOfBody) {
  struct Case {
    const char* route;
    const char* body;
  } cases[] = {
      {"/length", "the body by length"},
      {"/chunked", "first and more!"},
      {"/close", "until the close"},
      {"/redirect-absolute", "the body by length"},
      {"/redirect-relative", "the body by length"},
      {"/raw/no-reason", "ok"},
      {"/raw/long-length", "abcd"},
      {"/raw/lower-case-names", "abcd"},
      {"/raw/tight-chunked", "abc"},
      {"/raw/some-interim", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    HTTPStream stream(At(c.route));
    EXPECT_EQ(Download(stream), c.body);
    HTTPStream flushed(At(c.route));
    EXPECT_EQ(StdText(flushed.Flush()), c.body);
  }
}

TEST_F(HTTPStreamTest, SmallReadsComeFromOneResponse) {
  HTTPStream stream(At("/chunked"));
  // Small reads are served from the one response's body, 3 bytes and then 4. A large read returns
  // what is left, and once the body is used up a read returns an empty buffer.
  EXPECT_EQ(StdText(stream.Read(3)), "fir");
  EXPECT_EQ(StdText(stream.Read(4)), "st a");
  EXPECT_EQ(StdText(stream.Read(100)), "nd more!");
  EXPECT_EQ(StdText(stream.Read(100)), "");
}

TEST_F(HTTPStreamTest, SendsTheRequestLinesInOrder) {
  HTTPStream stream(At("/head"));
  // The peer answers with the request head it received. This shows that HTTPStream sends the lines
  // HTTPRequest builds, with Host written without the port even though the port is not 80.
  EXPECT_EQ(Download(stream),
            "GET /head HTTP/1.1\r\nUser-Agent: Kestrelward-HALCYON/0.1 (Win32 ; I386)\r\n"
            "Accept: */*\r\nConnection: Close\r\nHost: 127.0.0.1\r\n");
}

TEST_F(HTTPStreamTest, ARedirectLeavesTheStreamAtItsTarget) {
  HTTPStream stream(At("/redirect-relative"));
  Download(stream);
  // After the redirect is followed, the location is the target's absolute URL, with the scheme
  // upper-case and the port written out.
  EXPECT_EQ(StdText(stream.GetLocation().ToString()),
            "HTTP://127.0.0.1:" + std::to_string(peer_.Port()) + "/length");
}

TEST_F(HTTPStreamTest, PostWaitsForContinueThenReadsTheFinalResponse) {
  HTTPStream stream(At("/form"));
  // Post sends the head, waits for the peer's 100 Continue, then sends the body; the peer's answer
  // shows the form and the Host it received.
  stream.Post(Buffer("b=x%20y&a=1"));
  EXPECT_EQ(Download(stream), "form: a=1&b=x%20y to 127.0.0.1");
}

TEST_F(HTTPStreamTest, PostRedirectSendsAGetOrResendsThePost) {
  // By default a redirected POST is followed by a GET. With SetResendOnRedirect(true) the POST and
  // its body are sent again to the new location.
  HTTPStream get(At("/post-redirect"));
  get.Post(FormData(Buffer("k=v")));
  EXPECT_EQ(Download(get), "GET of the form");

  HTTPStream resend(At("/post-redirect"));
  resend.SetResendOnRedirect(true);
  resend.Post(FormData(Buffer("k=v")));
  EXPECT_EQ(Download(resend), "form: k=v to 127.0.0.1");
}

TEST_F(HTTPStreamTest, FailuresNameTheirCause) {
  // Each route causes one failure, and its message names the cause and quotes the offending text.
  // The limits shown are 10 redirects, 10 interim responses, chunk-size lines of 1 to 8 hex digits
  // with no extension and a value of at most 52428800, and 1024 bytes per chunk-size line, quoted
  // as 64 bytes plus "...". Final responses such as 404 and 301 are reported by their reason
  // phrase.
  struct Case {
    const char* route;
    std::string message;
  } cases[] = {
      {"/missing", "IOException  -  Error reading from HTTPStream. HTTP returns: Not Found"},
      {"/raw/moved-301",
       "IOException  -  Error reading from HTTPStream. HTTP returns: Moved Permanently"},
      {"/raw/no-location", "IOException  -  A 302 redirect came without a Location header from "
                           "HTTP://127.0.0.1:" + std::to_string(peer_.Port()) + "/raw/no-location"},
      {"/loop", "IOException  -  More than 10 redirects, the first to \"/loop\"."},
      {"/raw/many-interim",
       "IOException  -  The server sent more than 10 interim responses to one request."},
      {"/raw/half-head", "IOException  -  The connection closed inside an HTTP response head: "
                         "\"HTTP/1.1 200 OK\r\nContent-Le\""},
      {"/raw/bad-status", "IOException  -  The response does not begin with an HTTP status "
                          "line: \"SMTP/1.0 220 ready\""},
      {"/raw/short-length", "IOException  -  The connection closed after 4 of 10 body bytes."},
      {"/raw/bad-length",
       "IOException  -  The Content-Length value \"12abc\" is not a byte count."},
      {"/raw/negative-length",
       "IOException  -  The Content-Length value \"-1\" is not a byte count."},
      {"/raw/two-lengths",
       "IOException  -  The response gives two different Content-Length values."},
      {"/raw/chunk-star",
       "IOException  -  The chunk-size line \"*\" is not 1 to 8 hexadecimal digits."},
      {"/raw/chunk-empty-line",
       "IOException  -  The chunk-size line \"\" is not 1 to 8 hexadecimal digits."},
      {"/raw/chunk-wraps",
       "IOException  -  The chunk-size line \"100000000\" is not 1 to 8 hexadecimal digits."},
      {"/raw/chunk-extension",
       "IOException  -  The chunk-size line \"3;x=y\" is not 1 to 8 hexadecimal digits."},
      {"/raw/chunk-huge",
       "IOException  -  The chunk-size line \"7fffffff\" is above 52428800 bytes."},
      {"/raw/chunk-no-line-end", "IOException  -  A chunk is not followed by a line end: \"XY\""},
      {"/raw/chunk-cut", "IOException  -  The connection closed before the last chunk: \"\""},
      {"/raw/chunk-cut-data",
       "IOException  -  The connection closed inside a chunk after 3 body bytes."},
      {"/raw/chunk-long-line", "IOException  -  A chunk-size line is longer than 1024 bytes: \"" +
                                   std::string(64, '0') + "...\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // A fresh stream for each case, so state left by one failure cannot affect the next.
    HTTPStream stream(At(c.route));
    EXPECT_EQ(FailureOf<IOException>([&] { Download(stream); }), c.message);
  }
}

TEST_F(HTTPStreamTest, AnEndlessHeadStopsAt64KiB) {
  HTTPStream stream(At("/endless-head"));
  // The message quotes the head after the limit. Only the first 70 characters are compared, which
  // ends the check at the start of that quote.
  EXPECT_EQ(FailureOf<IOException>([&] { stream.Read(1); }).substr(0, 70),
            "IOException  -  The HTTP response head is longer than 65536 bytes: \"HT");
}

TEST_F(HTTPStreamTest, ALocationWithABareLineFeedWritesNoLinesOfItsOwn) {
  HTTPStream stream(At("/redirect-bare-lf"));
  // A Location value holding a bare LF fails while the follow-up request is built. It surfaces as
  // the InvalidArgumentException from request building, not as an IOException.
  EXPECT_THROW(stream.Read(1), InvalidArgumentException);
}

TEST_F(HTTPStreamTest, PostAnsweredAtOnceFailsBeforeTheBody) {
  HTTPStream stream(At("/at-once"));
  // The peer answers with a final 200 instead of 100 Continue, so Post fails without sending the
  // body and reports that reason phrase.
  EXPECT_EQ(FailureOf<IOException>([&] { stream.Post(Buffer("k=v")); }),
            "IOException  -  Error writing to HTTPStream. HTTP returns: OK");
}

TEST_F(HTTPStreamTest, SilenceEndsWithinTheTimeLimit) {
  HTTPStream stream(At("/silence"));
  // The stream's own 300 ms timeout takes the place of the 10000 ms limit. The failure names both
  // the wait and the peer's address.
  stream.SetTimeout(300);
  const std::string failure = FailureOf<SocketException>([&] { stream.Read(1); });
  EXPECT_NE(failure.find("300 ms"), std::string::npos) << failure;
  EXPECT_NE(failure.find("127.0.0.1:" + std::to_string(peer_.Port())), std::string::npos) << failure;
}

TEST_F(HTTPStreamTest, FirstResponseIsReadWithoutFollowingOrJudging) {
  HTTPStream redirect(At("/redirect-relative"));
  // ReadFirstResponse(5000) returns the first response as it came: a 302 is not followed and a 404
  // does not throw.
  const HTTPResponse& response = redirect.ReadFirstResponse(5000);
  EXPECT_EQ(StdText(response.GetStatusLine().GetCode()), "302");
  EXPECT_EQ(StdText(response.GetHeader().GetLocation()), "/length");
  HTTPStream missing(At("/missing"));
  EXPECT_EQ(StdText(missing.ReadFirstResponse(5000).GetStatusLine().GetReason()), "Not Found");
}

// A stream whose connections are in memory: what a server would send.
class ScriptedStream : public HTTPStream {
 public:
  // The record is shared with the test, which fills its input and then reads back its puts.
  ScriptedStream(const URL& location, std::shared_ptr<MemorySource::Record> record)
      : HTTPStream(location), record_(std::move(record)) {}

 protected:
  // Every connection the stream opens reads from and writes to the same record, so a second
  // connection continues the same script where the first stopped.
  std::unique_ptr<DataSource> OpenConnection(const URL&, unsigned) override {
    ++connections;
    return std::make_unique<MemorySource>(record_);
  }

 public:
  // Counts the calls to OpenConnection, so a test can tell whether a redirect opened a new
  // connection.
  int connections = 0;

 private:
  std::shared_ptr<MemorySource::Record> record_;
};

TEST(HTTPStreamScriptedTest, AHeldContinueIsNeverTheResponse) {
  auto record = std::make_shared<MemorySource::Record>();
  // Two interim 100 responses come before the final 200. The body is sent after the first one, and
  // the second one must be skipped rather than taken as the final response.
  record->input =
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone";
  ScriptedStream stream(URL(String("http://h/form")), record);
  stream.Post(FormData(Buffer("k=v")));
  // puts[0] is the request head and puts[1] is the body, both sent over one connection.
  ASSERT_EQ(record->puts.size(), 2u);
  EXPECT_EQ(record->puts[1], "k=v");
  EXPECT_EQ(StdText(stream.Flush()), "done");
  EXPECT_EQ(stream.connections, 1);
}

TEST(HTTPStreamScriptedTest, AResentPostTakesTheNewLocation) {
  auto record = std::make_shared<MemorySource::Record>();
  // The script gives a continue, then a 302 to another host and port, then a continue and a 200
  // that the stream reads on its second connection.
  record->input =
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: http://other:81/next\r\n\r\n"
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nthanks";
  ScriptedStream stream(URL(String("http://h/form")), record);
  stream.SetResendOnRedirect(true);
  stream.Post(FormData(Buffer("k=v")));
  EXPECT_EQ(StdText(stream.Flush()), "thanks");
  ASSERT_EQ(record->puts.size(), 3u);
  // The third put is the POST sent again: the target is now /next, Host is the new host without
  // its port, and the body follows the head in the same put.
  EXPECT_EQ(record->puts[2].substr(0, 22), "POST /next HTTP/1.1\r\nU");
  EXPECT_NE(record->puts[2].find("\r\nHost: other\r\n\r\nk=v"), std::string::npos);
  EXPECT_EQ(stream.connections, 2);
}

TEST(HTTPStreamScriptedTest, HttpsRedirectToHttpIsRefused) {
  auto record = std::make_shared<MemorySource::Record>();
  record->input = "HTTP/1.1 302 Found\r\nLocation: http://h/plain\r\n\r\n";
  // The https request is answered by a redirect to http. It is refused after the first connection,
  // and no second connection is opened.
  ScriptedStream stream(URL(String("https://h/secure")), record);
  EXPECT_EQ(FailureOf<IOException>([&] { stream.Read(1); }),
            "IOException  -  A redirect from https to \"http://h/plain\" is refused.");
  EXPECT_EQ(stream.connections, 1);
}

}  // namespace
}  // namespace kw
