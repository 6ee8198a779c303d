/*
 * Turns a mail's fields into SMTP commands and hands them out one at a time. BuildCommands rejects
 * CR or LF in every field that ends up on a command or header line. It then lists HELO, MAIL FROM,
 * one RCPT TO per recipient, DATA, the message text from BuildMessage, and QUIT. IsDone builds the
 * list on its first call and NextCommand walks it through next_, so NextCommand yields nothing
 * until IsDone has run.
 */
#include "net/SMTPRequest.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "net/WinsockSocketImpl.h"

namespace kw {

const NewString SMTP_HELO("HELO ");
const NewString SMTP_MAIL_FROM("MAIL FROM: ");
const NewString SMTP_RCPT_TO("RCPT TO: ");
const NewString SMTP_DATA("DATA");
const NewString SMTP_QUIT("QUIT");
const NewString SMTP_FROM_HEADER("From: ");
const NewString SMTP_TO_HEADER("To: ");
const NewString SMTP_DATE_HEADER("Date: ");
const NewString SMTP_SUBJECT_HEADER("Subject: ");
const NewString SMTP_LINE_END("\r\n");
const NewString SMTP_END_OF_DATA(".");

namespace {

void RefuseLineBreaks(const char* what, const String& text) {
  // A lone CR or a lone LF is refused just like a CRLF pair.
  if (text.Contains('\r') || text.Contains('\n')) {
    throw InvalidArgumentException(String("The mail's ") + what +
                                   " holds a line break, which would forge SMTP text.");
  }
}

// body with every CR, LF and CRLF made CRLF, and a "." doubled at the start
// of each line.
void AddBodyLines(TextBuilder& text, const String& body) {
  const char* bytes = body.Data();
  const int length = body.Length();
  bool lineStart = true;
  for (int i = 0; i < length; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // A CRLF pair is consumed as a single line end, while a lone CR or LF each becomes CRLF. For
      // example, "a\r\n\nb" gives "a\r\n\r\nb".
      if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n') ++i;
      text.Add("\r\n");
      lineStart = true;
      continue;
    }
    // A leading dot is doubled, so ".\nx" becomes "..\r\nx" and no body line can look like the
    // end-of-data mark.
    if (lineStart && c == '.') text.Add('.');
    text.Add(c);
    lineStart = false;
  }
}

NewString Command(const NewString& verb, const String& argument) {
  // For example, HELO with "mail" gives "HELO mail\r\n".
  return verb + NewString(argument) + SMTP_LINE_END;
}

}  // namespace

String SMTPRequest::BuildMessage(const String& date) const {
  // The capacity is sized for the body plus room for the headers.
  TextBuilder text(body_.Length() + 256);
  text.Add(String(SMTP_FROM_HEADER)).Add(sender_).Add("\r\n");
  text.Add(String(SMTP_TO_HEADER)).Add(recipient_).Add("\r\n");
  text.Add(String(SMTP_SUBJECT_HEADER)).Add(subject_).Add("\r\n");
  text.Add(String(SMTP_DATE_HEADER)).Add(date).Add("\r\n");
  // The empty line separates the headers from the body.
  text.Add("\r\n");
  AddBodyLines(text, body_);
  // Together with the line end added in BuildCommands, a body "text" ends as "text\r\n\r\n.\r\n",
  // putting the dot on a line of its own.
  text.Add("\r\n\r\n").Add(String(SMTP_END_OF_DATA));
  return text.ToString();
}

void SMTPRequest::BuildCommands() {
  // The local host name is looked up only when no name was set.
  const String host = hostName_.NotEmpty() ? hostName_ : WinsockSocketImpl().GetHostName();
  const String envelopeSender = envelopeSender_.NotEmpty() ? envelopeSender_ : sender_;
  // With no envelope recipients set, the single "To:" text is the one RCPT TO.
  const List<NewString> recipients = envelopeRecipients_.IsEmpty()
                                         ? List<NewString>(NewString(recipient_))
                                         : envelopeRecipients_;
  // The checks run before commands_ is cleared, so a refused field leaves the earlier list
  // untouched.
  RefuseLineBreaks("sender", sender_);
  RefuseLineBreaks("recipient", recipient_);
  RefuseLineBreaks("subject", subject_);
  RefuseLineBreaks("host name", host);
  RefuseLineBreaks("envelope sender", envelopeSender);
  for (const NewString& recipient : recipients) RefuseLineBreaks("envelope recipient", recipient);

  commands_.Clear();
  commands_.Append(Command(SMTP_HELO, host));
  commands_.Append(Command(SMTP_MAIL_FROM, envelopeSender));
  for (const NewString& recipient : recipients) commands_.Append(Command(SMTP_RCPT_TO, recipient));
  commands_.Append(SMTP_DATA + SMTP_LINE_END);
  // The Date header is taken when the commands are built, not when the message is sent.
  commands_.Append(NewString(BuildMessage(Time().MakeGMTString())) + SMTP_LINE_END);
  commands_.Append(SMTP_QUIT + SMTP_LINE_END);
}

bool SMTPRequest::IsDone() {
  if (!built_) {
    BuildCommands();
    // built_ is set only after BuildCommands returns, so a build that threw is tried again on the
    // next IsDone.
    built_ = true;
    next_ = 0;
  }
  return next_ >= commands_.Count();
}

Buffer SMTPRequest::NextCommand() {
  if (next_ >= commands_.Count()) {
    throw IndexOutOfBoundsException("Command is out of bounds of request object.");
  }
  return Buffer(commands_[next_++]);
}

}  // namespace kw
