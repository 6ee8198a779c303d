#pragma once

// A download over HTTP as an InputStream: the first read connects, sends a
// GET for the location, follows 302 redirects (at most 10 per read) and
// delivers the body, chunked, by Content-Length or up to the close.
//
//   HTTPStream stream(URL("http://updates.example/agent.kwl"));
//   Buffer part = stream.Read(102400);    // throws IOException on 404 etc.
//
//   HTTPStream form(URL("http://h/submit"));
//   form.Post(FormData(Buffer("k=v")));  // sends the head, waits for "100"
//   Buffer answer = form.Flush();         // the final response's body
//
// Each request opens its own connection ("Connection: Close"). A redirect
// from https to http is refused. Used by one thread at a time.

#include <chrono>
#include <memory>
#include <optional>

#include "foundation/Buffer.h"
#include "net/FormData.h"
#include "net/HTTPMessageReader.h"
#include "net/HTTPRequest.h"
#include "net/HTTPResponse.h"
#include "net/InputStream.h"
#include "net/URL.h"

namespace kw {

class HTTPStream : public InputStream {
 public:
  static constexpr unsigned kBlockSize = 1024;
  static constexpr int kMaxRedirects = 10;
  static constexpr int kMaxInterimResponses = 10;

  HTTPStream() : InputStream(kBlockSize) {}
  explicit HTTPStream(const URL& location) : InputStream(kBlockSize), location_(location) {}
  // Copies the location and settings; the copy starts idle, unconnected.
  HTTPStream(const HTTPStream& other);
  HTTPStream& operator=(const HTTPStream& other) = delete;
  HTTPStream* Clone() const override { return new HTTPStream(*this); }

  const URL& GetLocation() const { return location_; }
  void SetLocation(const URL& location) { location_ = location; }
  // A redirect after a POST sends the POST again to the new location
  // (target and Host follow it) instead of a GET.
  void SetResendOnRedirect(bool resend) { resendOnRedirect_ = resend; }
  // The time limit of each connect, send and receive wait, in milliseconds;
  // 0 keeps the process-wide setting.
  void SetTimeout(unsigned milliseconds) { timeout_ = milliseconds; }
  // A limit on the whole exchange, redirects included: every wait is cut to
  // what remains of it, and once it has passed, the next read or write fails
  // with SocketException. Bounds a peer that drips its answer.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // Sends request's head to the location, and its body once the server
  // answered "100"; any other answer is IOException "Error writing to
  // HTTPStream. HTTP returns: " + reason, before the body goes out. The
  // next Read reads the final response.
  void Post(const HTTPRequest& request);
  void Post(const FormData& body);
  // Parses body as a form.
  void Post(const Buffer& body);

  // Sends the GET (unless sent) and reads the first final head, within
  // timeLimit milliseconds per wait, without following a redirect or
  // judging the status. The body, if read on, is that response's.
  const HTTPResponse& ReadFirstResponse(unsigned timeLimit);
  // The last head read.
  const HTTPResponse& GetResponse() const { return response_; }

  // Everything that remains of the body.
  Buffer Flush() override;

 protected:
  // One block of the body, after the request, redirects and the status.
  Buffer ReadRawBlock(unsigned size) override;
  // A connection to location. Builds a Socket (TLS for "https").
  virtual std::unique_ptr<DataSource> OpenConnection(const URL& location, unsigned timeout);

 private:
  void Connect();
  void Disconnect();
  void EnsureSent();
  void Send(const Buffer& data);
  // Reads heads until a final one (or a "100" when stopAtContinue).
  void ReadHead(bool stopAtContinue);
  // Reads the final response, following redirects.
  void ReceiveFinalResponse();
  URL RedirectTarget() const;

  URL location_;
  HTTPRequest request_;
  HTTPResponse response_;
  HTTPMessageReader reader_;
  unsigned timeout_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  int interimHeads_ = 0;
  bool connected_ = false;
  bool sent_ = false;
  bool received_ = false;
  bool resendOnRedirect_ = false;
};

}  // namespace kw
