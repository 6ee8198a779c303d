/*
 * Runs the SMTP dialogue. It reads the greeting, then sends each command of the request, reads the
 * whole reply and judges its code, and on the first refusal it sends QUIT and throws IOException.
 * Every line read is appended to replies_, so the lines of a failed transaction stay readable and
 * Quoted can cite the current reply by its starting index. serverGone_ marks a connection the
 * server closed, so EndDialogue does not write to it. The message is recognized as the command
 * sent right after a 354 reply.
 */
#include "net/SMTPClient.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/SMTPRequest.h"

namespace kw {

namespace {

// How much of a reply a message quotes: replies come from outside.
constexpr unsigned kQuoteLimit = 512;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "MAIL FROM: a@x" for the command "MAIL FROM: a@x\r\n"; the message is named
// as such, not quoted.
String CommandName(const Buffer& command, bool isMessage) {
  if (isMessage) return String("the message");
  unsigned length = command.Length();
  while (length > 0 && (command[length - 1] == '\r' || command[length - 1] == '\n')) --length;
  if (length > kQuoteLimit) length = kQuoteLimit;
  return String(reinterpret_cast<const char*>(command.Data()), length);
}

bool Accepted(int code, const Buffer& command, bool isMessage) {
  // The message needs a 2xx code and DATA needs exactly 354. Any other command passes unless its
  // code is 4xx or 5xx, so a 3xx reply to HELO is accepted.
  if (isMessage) return code / 100 == 2;
  if (command == Buffer(SMTP_DATA + SMTP_LINE_END)) return code == 354;
  return code / 100 != 4 && code / 100 != 5;
}

}  // namespace

Response SMTPClient::Transact(Request& request) {
  // Both are reset on every call so that nothing carries over from an earlier transaction.
  replies_.Clear();
  serverGone_ = false;
  // Builds the commands, so that refused input fails before any connection.
  if (request.IsDone()) return Response();
  if (ReadReply("the greeting") / 100 != 2) Refuse("the greeting", 0);
  const Buffer quit(SMTP_QUIT + SMTP_LINE_END);
  bool dataAccepted = false;
  while (!request.IsDone()) {
    const Buffer command = request.NextCommand();
    // isMessage is taken before the command is sent: the command that follows a 354 reply to DATA
    // is the message itself.
    const bool isMessage = dataAccepted;
    GetSocket().Put(command);
    // QUIT is sent but its reply is never read.
    if (command == quit) break;
    const String what = CommandName(command, isMessage);
    // firstLine marks where this reply starts in replies_, so a refusal quotes only this reply.
    const unsigned firstLine = replies_.Count();
    const int code = ReadReply(what);
    if (!Accepted(code, command, isMessage)) Refuse(what, firstLine);
    // Only a non-message command answered with 354 sets the flag; the message's own reply clears
    // it again.
    dataAccepted = !isMessage && code == 354;
  }
  return Response(replies_);
}

int SMTPClient::ReadReply(const String& what) {
  for (unsigned count = 0; count < kReplyLineCount; ++count) {
    const Buffer line = ReadReplyLine(what);
    replies_.Append(NewString(line));
    // The line is stored before this check, so a reply without a code still appears in the quote
    // and in GetLastReplies.
    if (line.Length() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) {
      EndDialogue(String("The SMTP server's reply to ") + what + " has no reply code: \"" +
                  Quoted(replies_.Count() - 1) + "\"");
    }
    const bool continued = line.Length() > 3 && line[3] == '-';
    // "250-text" continues the reply, while "250 text" or "250\r\n" ends it. Its code is computed
    // as 2*100 + 5*10 + 0 = 250.
    if (!continued) return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  }
  // This is reached only when 100 lines in a row all carried the "-" continuation mark.
  EndDialogue(String("The SMTP server's reply to ") + what + " has more than 100 lines.");
}

Buffer SMTPClient::ReadReplyLine(const String& what) {
  TextBuilder line(128);
  for (;;) {
    // Reading one byte at a time takes nothing past the line end from the socket.
    const Buffer next = GetSocket().Read(1);
    if (!next.NotEmpty()) {
      serverGone_ = true;
      // A closed connection is thrown directly rather than through EndDialogue, so no QUIT is
      // attempted.
      throw IOException(String("The SMTP server closed the connection before its reply to ") +
                        what + ".");
    }
    line.Add(next);
    if (next[0] == '\n') return line.ToBuffer();
    // The limit counts every byte read, the line end included.
    if (line.Length() >= kReplyLineLimit) {
      EndDialogue(String("The SMTP server's reply to ") + what +
                  " has a line longer than 4096 bytes.");
    }
  }
}

String SMTPClient::Quoted(unsigned firstLine) const {
  TextBuilder quoted(256);
  for (unsigned i = firstLine; i < replies_.Count(); ++i) {
    const String line(replies_[i]);
    int length = line.Length();
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
    // Lines are joined with " | ", e.g. "250-a\r\n" and "250 b\r\n" give "250-a | 250 b".
    if (quoted.Length() > 0) quoted.Add(" | ");
    quoted.Add(line.Data(), static_cast<size_t>(length));
  }
  String reply = quoted.ToString();
  // The cut to kQuoteLimit characters is applied after joining, so a long reply may end partway
  // through a line.
  if (reply.Length() > static_cast<int>(kQuoteLimit)) reply = reply.SubString(0, kQuoteLimit);
  return reply;
}

void SMTPClient::Refuse(const String& what, unsigned firstLine) {
  EndDialogue(String("The SMTP server refused ") + what + ": \"" + Quoted(firstLine) + "\"");
}

void SMTPClient::EndDialogue(const String& message) {
  if (!serverGone_) {
    try {
      // A failure while sending QUIT is swallowed, so the exception thrown is always the one
      // carrying message.
      GetSocket().Put(Buffer(SMTP_QUIT + SMTP_LINE_END));
    } catch (const Exception&) {
      // The server went while we ended the dialogue; the refusal is the news.
    }
  }
  throw IOException(message);
}

}  // namespace kw
