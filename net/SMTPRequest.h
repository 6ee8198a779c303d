#pragma once

// A mail as the SMTP commands that send it:
//
//   SMTPRequest mail;
//   mail.SetFrom("agent@host"); mail.SetTo("admin@site");
//   mail.SetSubject("Alert"); mail.SetBody("text");
//   SMTPClient client; client.Connect(URL(String("smtp://mail:25")));
//   client.Transact(mail);
//
// Commands: "HELO " host, "MAIL FROM: " sender, "RCPT TO: " recipient,
// "DATA", the message, "QUIT", each ending "\r\n". The message is the
// "From:", "To:", "Subject:" and "Date:" headers, a blank line, the body and
// the end-of-data mark. The body's line ends become CRLF and a line that
// begins with "." gets another (dot-stuffing), so no body can end the data
// early. Sender, recipients, subject and host name holding CR or LF are
// refused with InvalidArgumentException when the commands are built (before
// any connection), so no header or command can be forged.
//
// The envelope defaults to the headers' sender and recipient; it can be set
// apart (several recipients, one RCPT TO each) while the headers keep their
// texts.

#include "foundation/Buffer.h"
#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/String.h"
#include "net/Request.h"

namespace kw {

// The protocol's texts, blanks included.
extern const NewString SMTP_HELO;           // "HELO "
extern const NewString SMTP_MAIL_FROM;      // "MAIL FROM: "
extern const NewString SMTP_RCPT_TO;        // "RCPT TO: "
extern const NewString SMTP_DATA;           // "DATA"
extern const NewString SMTP_QUIT;           // "QUIT"
extern const NewString SMTP_FROM_HEADER;    // "From: "
extern const NewString SMTP_TO_HEADER;      // "To: "
extern const NewString SMTP_DATE_HEADER;    // "Date: "
extern const NewString SMTP_SUBJECT_HEADER; // "Subject: "
extern const NewString SMTP_LINE_END;       // "\r\n"
extern const NewString SMTP_END_OF_DATA;    // "."

class SMTPRequest : public Request {
 public:
  SMTPRequest() = default;
  SMTPRequest(const SMTPRequest& other) = default;
  SMTPRequest& operator=(const SMTPRequest& other) = default;
  SMTPRequest* Clone() const override { return new SMTPRequest(*this); }

  void SetFrom(const String& sender) { sender_ = sender; }
  void SetTo(const String& recipient) { recipient_ = recipient; }
  void SetBody(const String& body) { body_ = body; }
  void SetSubject(const String& subject) { subject_ = subject; }
  // The envelope: "MAIL FROM: " sender instead of the "From:" header's text.
  void SetEnvelopeSender(const String& sender) { envelopeSender_ = sender; }
  // The envelope: one "RCPT TO: " per recipient instead of the "To:" text.
  void SetEnvelopeRecipients(const List<NewString>& recipients) {
    envelopeRecipients_ = recipients;
  }
  // The name given with HELO; empty (the default): the local host name.
  void SetHostName(const String& host) { hostName_ = host; }

  void BuildCommands() override;
  bool IsDone() override;
  Buffer NextCommand() override;

  // The message text (headers, body, end-of-data mark) for date.
  String BuildMessage(const String& date) const;

 private:
  String sender_;
  String recipient_;
  String body_;
  String subject_;
  List<NewString> commands_;
  bool built_ = false;
  unsigned next_ = 0;
  String envelopeSender_;
  List<NewString> envelopeRecipients_;
  String hostName_;
};

}  // namespace kw
