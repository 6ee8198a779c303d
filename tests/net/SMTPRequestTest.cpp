/*
 * Checks that an SMTPRequest, once given sender, recipient, subject and body, hands out its SMTP
 * conversation one command at a time through NextCommand until IsDone turns true. Mail builds a
 * standard request and AllCommands drains it. The tests compare the drained commands, the protocol
 * text constants and the message BuildMessage makes with a fixed date text, and they check that
 * line breaks in header and envelope fields are refused. Building runs when IsDone is asked, so a
 * bad field throws from that call.
 */
#include "net/SMTPRequest.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "platform/HostInfo.h"

namespace kw {
namespace {

// Copies the buffer's bytes as they are, so embedded CR, LF and zero bytes survive for exact
// comparison.
std::string Std(const Buffer& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

// Calls NextCommand until IsDone; for a request from Mail this yields six commands, and each extra
// envelope recipient adds one RCPT TO.
std::vector<std::string> AllCommands(Request& request) {
  std::vector<std::string> commands;
  while (!request.IsDone()) commands.push_back(Std(request.NextCommand()));
  return commands;
}

// Sender, recipient and subject are fixed so that only the body varies between tests.
SMTPRequest Mail(const char* body) {
  SMTPRequest mail;
  mail.SetFrom("agent@host.test");
  mail.SetTo("admin@site.test");
  mail.SetSubject("Alert");
  mail.SetBody(body);
  return mail;
}

TEST(SMTPRequestTest, TheSixCommandsInOrderWithTheMessageBetween) {
  SMTPRequest mail = Mail("line one\r\nline two");
  const std::vector<std::string> commands = AllCommands(mail);
  ASSERT_EQ(commands.size(), 6u);
  // Without SetHostName, the HELO greeting uses the platform host name.
  EXPECT_EQ(commands[0], "HELO " + Std(Buffer(platform::HostName())) + "\r\n");
  EXPECT_EQ(commands[1], "MAIL FROM: agent@host.test\r\n");
  EXPECT_EQ(commands[2], "RCPT TO: admin@site.test\r\n");
  EXPECT_EQ(commands[3], "DATA\r\n");
  // The Date header pattern takes a weekday, a month abbreviation, a space-padded day, the time, a
  // four-digit year and a +0000 zone; the body is followed by one CRLF, an empty line, then the
  // lone dot and its CRLF.
  const std::regex message(
      "From: agent@host\\.test\r\nTo: admin@site\\.test\r\nSubject: Alert\r\n"
      "Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:"
      "[0-6][0-9] [0-9]{4} \\+0000\r\n\r\nline one\r\nline two\r\n\r\n\\.\r\n");
  EXPECT_TRUE(std::regex_match(commands[4], message)) << commands[4];
  EXPECT_EQ(commands[5], "QUIT\r\n");
}

TEST(SMTPRequestTest, TheProtocolTextsKeepTheirBlanks) {
  // Each constant is compared byte for byte, so a trailing blank such as the one after "HELO"
  // cannot be trimmed without changing the command text.
  const std::vector<std::pair<NewString, std::string>> texts = {
      {SMTP_HELO, "HELO "},           {SMTP_MAIL_FROM, "MAIL FROM: "},
      {SMTP_RCPT_TO, "RCPT TO: "},    {SMTP_DATA, "DATA"},
      {SMTP_QUIT, "QUIT"},            {SMTP_FROM_HEADER, "From: "},
      {SMTP_TO_HEADER, "To: "},       {SMTP_DATE_HEADER, "Date: "},
      {SMTP_SUBJECT_HEADER, "Subject: "}, {SMTP_LINE_END, "\r\n"},
      {SMTP_END_OF_DATA, "."},
  };
  for (const auto& [constant, text] : texts) EXPECT_EQ(Std(Buffer(constant)), text);
}

TEST(SMTPRequestTest, ARequestRunOnceMoreGivesNothingAndItsCopyKeepsTheBuiltState) {
  SMTPRequest mail = Mail("b");
  EXPECT_EQ(AllCommands(mail).size(), 6u);
  EXPECT_TRUE(mail.IsDone());
  // Copying a request whose commands were already built and used carries over its done state
  // instead of building again.
  SMTPRequest copy(mail);
  EXPECT_TRUE(copy.IsDone()) << "the copy was built again";
  // Past the last command, NextCommand throws IndexOutOfBoundsException rather than repeating a
  // command or returning empty.
  try {
    mail.NextCommand();
    FAIL() << "a command past the end was given";
  } catch (const IndexOutOfBoundsException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Command is out of bounds of request object.");
  }
  SMTPRequest fresh = Mail("b");
  // A copy made before any command was asked for builds its own full list of six.
  SMTPRequest freshCopy(fresh);
  EXPECT_EQ(AllCommands(freshCopy).size(), 6u);
}

TEST(SMTPRequestTest, BodyLineEndsBecomeCRLFAndLeadingDotsAreDoubled) {
  // Each lone CR or LF becomes CRLF and an existing CRLF stays one line end, so "a\n\rb" gives two
  // line ends; a dot starting any line, even after a bare CR, is doubled, while dots elsewhere
  // stay single.
  const struct {
    const char* body;
    const char* sent;
  } cases[] = {
      {"plain", "plain"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},
      {".starts", "..starts"},
      {"a\n.\nb", "a\r\n..\r\nb"},
      {"a\r\n.\r\nafter", "a\r\n..\r\nafter"},
      {"a\r.b", "a\r\n..b"},
      {"mid.dle.", "mid.dle."},
      {"", ""},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.body);
    // BuildMessage takes the date text, here "D", and its result ends at the dot, without the CRLF
    // that the DATA-body command carries after it.
    const std::string message = Std(Buffer(Mail(sample.body).BuildMessage("D")));
    const std::string head = "From: agent@host.test\r\nTo: admin@site.test\r\nSubject: Alert\r\n"
                             "Date: D\r\n\r\n";
    EXPECT_EQ(message, head + sample.sent + "\r\n\r\n.");
  }
}

TEST(SMTPRequestTest, LineBreaksInHeaderFieldsAreRefusedWhenBuilding) {
  const struct {
    const char* label;
    void (*spoil)(SMTPRequest&);
  } cases[] = {
      {"sender", [](SMTPRequest& m) { m.SetFrom("a@x\r\nRCPT TO: evil@x"); }},
      {"recipient", [](SMTPRequest& m) { m.SetTo("b@y\nBcc: evil@x"); }},
      {"subject", [](SMTPRequest& m) { m.SetSubject("Hi\rThere"); }},
      {"host name", [](SMTPRequest& m) { m.SetHostName("host\r\nMAIL FROM: x"); }},
      {"envelope sender", [](SMTPRequest& m) { m.SetEnvelopeSender("a\n"); }},
      {"envelope recipient",
       [](SMTPRequest& m) { m.SetEnvelopeRecipients(List<NewString>{"ok@x", "bad\r@x"}); }},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    // The body holds bare CR and LF on purpose: those are converted, and only header and envelope
    // fields are refused.
    SMTPRequest mail = Mail("body\nmay\rhold breaks");
    sample.spoil(mail);
    // The check happens during building, which IsDone starts, so the InvalidArgumentException
    // comes from this call.
    EXPECT_THROW(mail.IsDone(), InvalidArgumentException);
  }
}

TEST(SMTPRequestTest, TheEnvelopeCanNameSeveralRecipientsApartFromTheHeader) {
  SMTPRequest mail = Mail("b");
  mail.SetTo("a@x;b@y");
  mail.SetEnvelopeSender("a@x");
  // Each envelope recipient gets its own RCPT TO, while the To header keeps the text given to
  // SetTo unchanged.
  mail.SetEnvelopeRecipients(List<NewString>{"a@x", "b@y"});
  mail.SetHostName("agent.test");
  const std::vector<std::string> commands = AllCommands(mail);
  ASSERT_EQ(commands.size(), 7u);
  EXPECT_EQ(commands[0], "HELO agent.test\r\n");
  EXPECT_EQ(commands[1], "MAIL FROM: a@x\r\n");
  EXPECT_EQ(commands[2], "RCPT TO: a@x\r\n");
  EXPECT_EQ(commands[3], "RCPT TO: b@y\r\n");
  EXPECT_EQ(commands[4], "DATA\r\n");
  EXPECT_NE(commands[5].find("\r\nTo: a@x;b@y\r\n"), std::string::npos) << commands[5];
  EXPECT_EQ(commands[6], "QUIT\r\n");
}

}  // namespace
}  // namespace kw
