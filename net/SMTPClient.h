#pragma once

// The SMTP dialogue: plays an SMTPRequest's commands against a mail server
// and examines every reply.
//
//   SMTPClient client;
//   client.Connect(URL(String("smtp://127.0.0.1:25")));
//   Response replies = client.Transact(mail);   // throws IOException when refused
//
// Each reply is read whole (continuation lines "NNN-"), at most 100 lines of
// at most 4 KiB each. The dialogue ends at the first of: a greeting other
// than 2xx; 4xx or 5xx to HELO, MAIL or RCPT; anything but 354 to DATA;
// anything but 2xx to the message; a reply without a three-digit code; the
// server closing before its reply. The client then sends QUIT when the
// server is still there and throws IOException naming the command and
// quoting the reply; the message never goes out without a 354. Nothing is
// read after QUIT. A request that is already done sends nothing.

#include "net/SocketClient.h"

namespace kw {

class SMTPClient : public SocketClient {
 public:
  static constexpr unsigned kReplyLineLimit = 4096;
  static constexpr unsigned kReplyLineCount = 100;

  SMTPClient* Clone() const override { return new SMTPClient(*this); }
  Response Transact(Request& request) override;

  // The reply lines the last Transact read, also when it failed.
  const List<NewString>& GetLastReplies() const { return replies_; }

 private:
  // Reads one whole reply to what; its code.
  int ReadReply(const String& what);
  Buffer ReadReplyLine(const String& what);
  // The reply lines from firstLine on, line ends dropped, cut short.
  String Quoted(unsigned firstLine) const;
  // Ends the dialogue because the server refused what.
  [[noreturn]] void Refuse(const String& what, unsigned firstLine);
  // QUIT when the server is still there, then IOException(message).
  [[noreturn]] void EndDialogue(const String& message);

  List<NewString> replies_;
  bool serverGone_ = false;
};

}  // namespace kw
