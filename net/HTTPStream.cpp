/*
 * Drives one HTTP exchange per connection behind the InputStream interface. EnsureSent builds and
 * sends the request, ReadHead skips interim heads, ReceiveFinalResponse loops over 302 answers by
 * disconnecting and moving location_, and ReadRawBlock hands body blocks from reader_. The flags
 * connected_, sent_ and received_ track the state: Disconnect clears all three, Send sets sent_
 * and clears received_, and reading a head sets received_. The body framing comes from
 * reader_.BeginBody, which runs only once a head has been read.
 */
#include "net/HTTPStream.h"

#include <string_view>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/HTTPText.h"
#include "net/Socket.h"

namespace kw {

// Connection, request and response state is not copied; the copy starts with every flag false.
HTTPStream::HTTPStream(const HTTPStream& other)
    : InputStream(kBlockSize),
      location_(other.location_),
      timeout_(other.timeout_),
      deadline_(other.deadline_),
      resendOnRedirect_(other.resendOnRedirect_) {}

void HTTPStream::Connect() {
  if (connected_) return;
  const std::unique_ptr<DataSource> connection = OpenConnection(location_, timeout_);
  SetDataSource(connection.get());
  connected_ = true;
}

void HTTPStream::Disconnect() {
  SetDataSource(nullptr);
  connected_ = false;
  // Clearing sent_ makes the next read build and send a fresh request.
  sent_ = false;
  received_ = false;
}

void HTTPStream::Send(const Buffer& data) {
  Connect();
  GetDataSource().Put(data);
  sent_ = true;
  received_ = false;
  // The interim count is per request, and it covers both the "100" wait in Post and the later
  // final read.
  interimHeads_ = 0;
}

void HTTPStream::EnsureSent() {
  // A request already sent, by Post for example, is not rebuilt; only the connection is ensured.
  if (sent_) {
    Connect();
    return;
  }
  // response_ still holds the previous head here, so a 302 answering a POST selects the resend
  // path.
  const bool resend = resendOnRedirect_ && request_.GetRequestType() == POST &&
                      response_.GetStatusLine().IsRedirect();
  if (resend) {
    request_.SetURL(location_);
  } else {
    request_ = HTTPRequest(GET, location_);
  }
  // Built before connecting, so a refused head sends nothing.
  Send(request_.GetRequest(true));
}

void HTTPStream::ReadHead(bool stopAtContinue) {
  for (;;) {
    response_ = reader_.ReadHead(GetDataSource());
    const HTTPStatusLine& status = response_.GetStatusLine();
    // With stopAtContinue a "100" ends the wait; any other 1xx is skipped and counted.
    if (!status.IsInterim() || (stopAtContinue && status.IsContinue())) return;
    if (++interimHeads_ > kMaxInterimResponses) {
      throw IOException(String("The server sent more than 10 interim responses to one request."));
    }
  }
}

void HTTPStream::Post(const HTTPRequest& request) {
  request_ = request;
  request_.SetURL(location_);
  const Buffer head = request_.GetHead(true);
  const Buffer body = request_.GetBody();
  // Drops any earlier connection, so the head goes out on a fresh one.
  Disconnect();
  Send(head);
  // Returns on a "100" or on the first final head, whichever comes first.
  ReadHead(true);
  if (!response_.GetStatusLine().IsContinue()) {
    throw IOException(String("Error writing to HTTPStream. HTTP returns: ") +
                      String(response_.GetStatusLine().GetReason()));
  }
  GetDataSource().Put(body);
  // The "100" is held only until the body has gone: the next read reads the
  // final head.
  received_ = false;
}

void HTTPStream::Post(const FormData& body) { Post(HTTPRequest(location_, body)); }

void HTTPStream::Post(const Buffer& body) { Post(FormData(body)); }

URL HTTPStream::RedirectTarget() const {
  const HTTPHeader& header = response_.GetHeader();
  if (!header.Has(String("Location"))) {
    throw IOException(String("A 302 redirect came without a Location header from ") +
                      location_.ToString());
  }
  // A Location starting with "/" is resolved against the current scheme, host and port; any other
  // text is taken as a URL as it stands.
  const String location = header.GetLocation();
  const std::string_view text = http::View(location);
  URL target(location);
  if (!text.empty() && text.front() == '/') {
    TextBuilder absolute;
    absolute.Add(location_.GetScheme()).Add("://").Add(location_.GetHost()).Add(':')
        .AddNumber(location_.GetPort().Get()).Add(location);
    target = URL(absolute.ToString());
  }
  if (location_.GetScheme() == "HTTPS" && target.GetScheme() != "HTTPS") {
    throw IOException(String("A redirect from https to ") + http::Quoted(text) +
                      String(" is refused."));
  }
  return target;
}

void HTTPStream::ReceiveFinalResponse() {
  // first keeps the first redirect's Location for the message when the limit is passed.
  int redirects = 0;
  String first;
  for (;;) {
    if (!received_) {
      EnsureSent();
      ReadHead(false);
      received_ = true;
      // Only a 200 sets the body framing; any other status either throws or is followed.
      if (response_.GetStatusLine().IsSuccess()) reader_.BeginBody(response_.GetHeader());
    }
    const HTTPStatusLine& status = response_.GetStatusLine();
    if (status.IsSuccess()) return;
    if (!status.IsRedirect()) {
      throw IOException(String("Error reading from HTTPStream. HTTP returns: ") +
                        String(status.GetReason()));
    }
    const URL target = RedirectTarget();
    if (redirects == 0) first = response_.GetHeader().GetLocation();
    if (++redirects > kMaxRedirects) {
      throw IOException(String("More than 10 redirects, the first to ") +
                        http::Quoted(http::View(first)) + String("."));
    }
    // Disconnect clears received_, so the next pass sends a request to target.
    Disconnect();
    location_ = target;
  }
}

const HTTPResponse& HTTPStream::ReadFirstResponse(unsigned timeLimit) {
  // The new limit stays in timeout_ for later connections.
  timeout_ = timeLimit;
  if (!received_) {
    EnsureSent();
    ReadHead(false);
    received_ = true;
    // The framing is set whatever the status.
    reader_.BeginBody(response_.GetHeader());
  }
  return response_;
}

Buffer HTTPStream::ReadRawBlock(unsigned size) {
  ReceiveFinalResponse();
  return reader_.ReadBody(GetDataSource(), size);
}

Buffer HTTPStream::Flush() {
  ReceiveFinalResponse();
  return InputStream::Flush();
}

std::unique_ptr<DataSource> HTTPStream::OpenConnection(const URL& location, unsigned timeout) {
  auto socket = std::make_unique<Socket>(location);
  if (timeout != 0) socket->SetTimeout(timeout);
  // The deadline applies to each new socket, including those opened for redirects.
  if (deadline_.has_value()) socket->SetDeadline(*deadline_);
  return socket;
}

}  // namespace kw
