/*
 * Checks SMTPClient's dialogue with three kinds of server: a real peer that records each command
 * as an event, scripted loopback peers that capture every byte the client sends, and peers that
 * misbehave. Send and SendRequest connect with a 3000 ms timeout and turn a failure into its
 * message, or "" on success, so each test compares text. The expected order is HELO, MAIL FROM,
 * one RCPT TO per recipient, DATA, the message with its dots doubled, then QUIT, and QUIT also
 * comes straight after any refusal. The last test runs the underlying SocketClient with a minimal
 * Request.
 */
#include "net/SMTPClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "net/SMTPRequest.h"
#include "platform/HostInfo.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/SmtpPeer.h"

namespace kw {
namespace {

using namespace kw::test;

// Copies exactly Length bytes starting at Data.
std::string Std(const String& text) { return std::string(text.Data(), text.Length()); }

URL Location(const std::string& text) { return URL(String(text.c_str())); }

// Every mail has the same sender, recipient, subject and HELO name; only the body varies.
SMTPRequest Mail(const char* body = "Something happened.") {
  SMTPRequest mail;
  mail.SetFrom("agent@host.test");
  mail.SetTo("admin@site.test");
  mail.SetSubject("Alert");
  mail.SetBody(body);
  mail.SetHostName("agent.test");
  return mail;
}

// Runs mail against the server at location with a short time limit; the
// failure's message, or "" when the mail went through.
std::string SendRequest(const std::string& location, SMTPRequest& mail,
                        SMTPClient* used = nullptr) {
  SMTPClient own;
  // A client given by the caller is used so its replies can be checked afterwards; otherwise a
  // local one is used.
  SMTPClient& client = used != nullptr ? *used : own;
  client.SetTimeout(3000);
  // A failure of the connection itself comes back as a message from the port-zero case, so it must
  // arise inside Transact rather than here.
  client.Connect(Location(location));
  try {
    client.Transact(mail);
    return "";
  } catch (const Exception& failure) {
    return Std(failure.GetMessage());
  }
}

// Takes the mail by value so callers can pass a temporary, which SendRequest's reference parameter
// cannot bind to.
std::string Send(const std::string& location, SMTPRequest mail, SMTPClient* used = nullptr) {
  return SendRequest(location, mail, used);
}

TEST(SMTPClientTest, AMailReachesARealServerWithItsEnvelopeAndContent) {
  SmtpPeer server;
  // The body mixes LF and CRLF line ends and has lines that begin with a dot, including a lone dot
  // that could otherwise end the message early.
  SMTPRequest mail = Mail("first line\n.leading dot\r\n.\nlast");
  SMTPClient client;
  EXPECT_EQ(Send(server.Url(), mail, &client), "");
  const std::vector<SmtpEvent> events = server.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (SmtpEvent{"HELO", "agent.test"}));
  EXPECT_EQ(events[1], (SmtpEvent{"MAIL", "agent@host.test"}));
  EXPECT_EQ(events[2], (SmtpEvent{"RCPT", "admin@site.test"}));
  ASSERT_EQ(events[3].kind, "DATA");
  const std::string& content = events[3].value;
  // The content opens with From, To, Subject and Date in that order. Only the start is compared
  // because the Date value changes from run to run.
  EXPECT_EQ(content.find("From: agent@host.test\r\nTo: admin@site.test\r\nSubject: Alert\r\nDate: "),
            0u)
      << content;
  // Bare LFs arrive as CRLF, and the dots the client doubled are undone by the server, so every
  // line arrives as written.
  const std::string body = "\r\n\r\nfirst line\r\n.leading dot\r\n.\r\nlast\r\n\r\n";
  ASSERT_GE(content.size(), body.size());
  EXPECT_EQ(content.substr(content.size() - body.size()), body)
      << "the server must receive the body whole, its dots restored";

  // Every reply line is there for the caller.
  const List<NewString>& replies = client.GetLastReplies();
  // Six replies: the greeting, one each for HELO, MAIL and RCPT, the 354 for DATA, and the final
  // acceptance.
  ASSERT_EQ(replies.Count(), 6u);
  EXPECT_EQ(Std(String(replies[0])).substr(0, 4), "220 ");
  EXPECT_EQ(Std(String(replies[1])), "250 test peer\r\n");
  EXPECT_EQ(Std(String(replies[4])).substr(0, 4), "354 ");
  EXPECT_EQ(Std(String(replies[5])), "250 Message accepted\r\n");
}

TEST(SMTPClientTest, EveryEnvelopeRecipientGetsItsOwnRcpt) {
  SmtpPeer server;
  SMTPRequest mail = Mail();
  // The To header and the envelope are set separately. The envelope recipients drive the RCPT
  // lines, and the To header keeps its text as given.
  mail.SetTo("a@x.test;b@y.test");
  // The envelope sender, not From, goes into MAIL FROM.
  mail.SetEnvelopeSender("a@x.test");
  mail.SetEnvelopeRecipients(List<NewString>{"a@x.test", "b@y.test"});
  EXPECT_EQ(Send(server.Url(), mail), "");
  const std::vector<SmtpEvent> events = server.Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1], (SmtpEvent{"MAIL", "a@x.test"}));
  EXPECT_EQ(events[2], (SmtpEvent{"RCPT", "a@x.test"}));
  EXPECT_EQ(events[3], (SmtpEvent{"RCPT", "b@y.test"}));
  EXPECT_NE(events[4].value.find("\r\nTo: a@x.test;b@y.test\r\n"), std::string::npos);
}

TEST(SMTPClientTest, ARefusedRecipientEndsTheDialogueBeforeTheMessage) {
  // With true the peer refuses the recipient, as its RCPT-REFUSED event shows.
  SmtpPeer server(true);
  const std::string failure = Send(server.Url(), Mail());
  EXPECT_EQ(failure,
            "The SMTP server refused RCPT TO: admin@site.test: \"550 5.1.1 no such user here\"");
  const std::vector<SmtpEvent> events = server.Events();
  // Only three events: neither DATA nor the message follows the refused RCPT.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2], (SmtpEvent{"RCPT-REFUSED", "admin@site.test"}));
}

// A scripted server: greets, answers each command line with the next reply
// (the message after a 354 is read up to its end mark), then keeps what
// follows until the client closes. captured gets every byte the client sent.
LoopbackListener::Script Scripted(std::vector<std::string> replies, std::string* captured) {
  // Each round reads one client line and answers with the next reply. After a 354 the round reads
  // lines instead, until the lone dot or an empty result, capturing the whole message exactly as
  // it was sent.
  return [replies, captured](PeerConnection& client) {
    client.Send("220 scripted\r\n");
    bool inData = false;
    for (const std::string& reply : replies) {
      if (inData) {
        std::string line;
        do {
          line = client.ReadLine();
          *captured += line;
        } while (!line.empty() && line != ".\r\n");
      } else {
        *captured += client.ReadLine();
      }
      // The reply just chosen decides how the next round reads, because a 354 opens the message.
      inData = reply.compare(0, 3, "354") == 0;
      client.Send(reply);
    }
    *captured += client.ReadToClose();
  };
}

TEST(SMTPClientTest, TheClientSendsExactlyTheSixCommandsAndNothingAfterQuit) {
  std::string captured;
  std::string failure;
  {
    // Five replies: to HELO, MAIL, RCPT, the 354 for DATA, and the acceptance of the message.
    LoopbackListener peer(Scripted({"250 hi\r\n", "250 ok\r\n", "250 ok\r\n",
                                    "354 go ahead\r\n", "250 queued\r\n"},
                                   &captured));
    SMTPRequest mail = Mail("x\n.y");
    failure = Send("smtp://127.0.0.1:" + std::to_string(peer.Port()), mail);
  }
  EXPECT_EQ(failure, "");
  const std::string head = "HELO agent.test\r\nMAIL FROM: agent@host.test\r\n"
                           "RCPT TO: admin@site.test\r\nDATA\r\nFrom: agent@host.test\r\n"
                           "To: admin@site.test\r\nSubject: Alert\r\nDate: ";
  // The body "x\n.y" becomes "x\r\n..y": the LF turns into CRLF and the leading dot is doubled. A
  // line end, a blank line, the lone dot and QUIT follow, with nothing after QUIT.
  const std::string tail = "\r\n\r\nx\r\n..y\r\n\r\n.\r\nQUIT\r\n";
  ASSERT_GT(captured.size(), head.size() + tail.size());
  EXPECT_EQ(captured.substr(0, head.size()), head);
  EXPECT_EQ(captured.substr(captured.size() - tail.size()), tail);
}

TEST(SMTPClientTest, RefusalsEndTheDialogueWithQuitAndQuoteTheReply) {
  // Each case scripts replies up to a refusal. The failure quotes the refusing reply without its
  // line end, joining the lines of a multi-line reply with " | ". The client's last command before
  // QUIT shows where the dialogue stopped, and a 250 to DATA is refused because only 354 invites
  // the message.
  const struct {
    const char* label;
    std::vector<std::string> replies;
    const char* failure;
    const char* lastSent;  // what the client sent last, before QUIT
  } cases[] = {
      {"HELO refused", {"501 who are you\r\n"}, "The SMTP server refused HELO agent.test: \"501 who are you\"",
       "HELO agent.test\r\n"},
      {"MAIL deferred", {"250 hi\r\n", "451 try later\r\n"},
       "The SMTP server refused MAIL FROM: agent@host.test: \"451 try later\"",
       "MAIL FROM: agent@host.test\r\n"},
      {"DATA refused: the message never goes out",
       {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "554 no data today\r\n"},
       "The SMTP server refused DATA: \"554 no data today\"", "DATA\r\n"},
      {"DATA answered 250 is no invitation",
       {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n"},
       "The SMTP server refused DATA: \"250 ok\"", "DATA\r\n"},
      {"message refused",
       {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "552 too big\r\n"},
       "The SMTP server refused the message: \"552 too big\"", ".\r\n"},
      {"multi-line refusal quoted whole",
       {"250 hi\r\n", "550-first\r\n550 second\r\n"},
       "The SMTP server refused MAIL FROM: agent@host.test: \"550-first | 550 second\"",
       "MAIL FROM: agent@host.test\r\n"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    std::string captured;
    std::string failure;
    {
      LoopbackListener peer(Scripted(sample.replies, &captured));
      failure = Send("smtp://127.0.0.1:" + std::to_string(peer.Port()), Mail());
    }
    EXPECT_EQ(failure, sample.failure);
    const std::string ending = std::string(sample.lastSent) + "QUIT\r\n";
    ASSERT_GE(captured.size(), ending.size()) << captured;
    EXPECT_EQ(captured.substr(captured.size() - ending.size()), ending) << captured;
  }
}

TEST(SMTPClientTest, MultiLineRepliesAreReadWhole) {
  std::string captured;
  std::string failure;
  {
    // The reply to HELO has three lines and must be read whole; any lines left unread would be
    // taken as the replies to the commands that follow.
    LoopbackListener peer(Scripted({"250-peer.test\r\n250-SIZE 100\r\n250 HELP\r\n", "250 ok\r\n",
                                    "250 ok\r\n", "354 go\r\n", "250 queued\r\n"},
                                   &captured));
    failure = Send("smtp://127.0.0.1:" + std::to_string(peer.Port()), Mail());
  }
  EXPECT_EQ(failure, "");
  // The dialogue still ends with QUIT.
  EXPECT_EQ(captured.substr(captured.size() - 6), "QUIT\r\n");
}

TEST(SMTPClientTest, HostilePeersEndInAClearFailure) {
  // Each script breaks the protocol in one way. Only the start of the failure is compared, since
  // some messages, such as the timeout, carry more text after it. The limits shown are reply lines
  // of up to 4096 bytes and replies of up to 100 lines.
  const struct {
    const char* label;
    LoopbackListener::Script script;
    const char* failureStart;
  } cases[] = {
      {"greeting 554",
       [](PeerConnection& c) {
         c.Send("554 go away\r\n");
         c.AwaitClose();
       },
       "The SMTP server refused the greeting: \"554 go away\""},
      {"reply without a code",
       [](PeerConnection& c) {
         c.Send("hello there\r\n");
         c.AwaitClose();
       },
       "The SMTP server's reply to the greeting has no reply code: \"hello there\""},
      {"endless reply line",
       [](PeerConnection& c) {
         // 64 KiB of text with no line end at all.
         c.Send("220 " + std::string(64 * 1024, 'x'));
         c.AwaitClose();
       },
       "The SMTP server's reply to the greeting has a line longer than 4096 bytes."},
      {"endless reply",
       [](PeerConnection& c) {
         std::string lines;
         for (int i = 0; i < 150; ++i) lines += "220-more\r\n";
         c.Send(lines);
         c.AwaitClose();
       },
       "The SMTP server's reply to the greeting has more than 100 lines."},
      {"close before the greeting", [](PeerConnection& c) { c.Close(); },
       "The SMTP server closed the connection before its reply to the greeting."},
      {"close in the middle of a reply",
       [](PeerConnection& c) {
         c.Send("220 hi\r\n");
         c.ReadLine();
         // Half a reply code followed by a close: the client reports the close and names the
         // command it was waiting on.
         c.Send("25");
         c.Close();
       },
       "The SMTP server closed the connection before its reply to HELO agent.test."},
      {"silence", [](PeerConnection& c) { c.AwaitClose(); }, "Timed out after 3000 ms"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    LoopbackListener peer(sample.script);
    const std::string failure = Send("smtp://127.0.0.1:" + std::to_string(peer.Port()), Mail());
    EXPECT_EQ(failure.substr(0, std::string(sample.failureStart).size()), sample.failureStart)
        << failure;
  }
}

TEST(SMTPClientTest, RefusedInputFailsBeforeAnyConnection) {
  LoopbackListener peer([](PeerConnection& c) { c.Send("220 hi\r\n"); });
  SMTPRequest mail = Mail();
  // A CR LF in the subject would start a header line of its own. Transact refuses the mail before
  // it connects, so the peer accepts no connection.
  mail.SetSubject("Alert\r\nBcc: everyone@x");
  SMTPClient client;
  client.Connect(Location("smtp://127.0.0.1:" + std::to_string(peer.Port())));
  EXPECT_THROW(client.Transact(mail), InvalidArgumentException);
  EXPECT_EQ(peer.Accepted(), 0);
}

TEST(SMTPClientTest, ARequestAlreadyRunSendsNothing) {
  SmtpPeer server;
  SMTPRequest mail = Mail();
  SMTPClient client;
  EXPECT_EQ(SendRequest(server.Url(), mail, &client), "");
  const size_t events = server.Events().size();
  // The same request object is run a second time. Having already run, it sends nothing, records no
  // events and leaves the reply list empty.
  EXPECT_EQ(SendRequest(server.Url(), mail, &client), "");
  EXPECT_EQ(server.Events().size(), events);
  EXPECT_EQ(client.GetLastReplies().Count(), 0u);
}

TEST(SMTPClientTest, AServerWithoutAPortFailsConnectingToPortZero) {
  // The URL has no port, so the client tries port 0 and reports the failed connect together with
  // the platform's error.
  const std::string failure = Send("smtp://127.0.0.1", Mail());
  EXPECT_EQ(failure,
            "A call to connect() has failed during a socket initialization routine during "
            "connection to 127.0.0.1:0. Winsock error is: 111");
}

TEST(SocketClientTest, ReadsALineBeforeEachCommandAndNothingAfterTheLast) {
  std::string captured;
  {
    LoopbackListener peer([&](PeerConnection& c) {
      c.Send("220 hi\r\n");
      captured += c.ReadLine();
      c.Send("this reply is not examined\r\n");
      captured += c.ReadToClose();
    });
    SocketClient client;
    client.SetTimeout(3000);
    client.Connect(Location("smtp://127.0.0.1:" + std::to_string(peer.Port())));
    // Without a reply to read, the third command would wait for ever: the
    // peer answers only once, so stop after two commands.
    class TwoCommands : public Request {
     public:
      TwoCommands* Clone() const override { return new TwoCommands(*this); }
      void BuildCommands() override {}
      // The request is done after two commands, because the peer answers only once.
      bool IsDone() override { return sent_ == 2; }
      // The pre-increment makes the first call return ONE and the second return TWO.
      Buffer NextCommand() override { return Buffer(++sent_ == 1 ? "ONE\r\n" : "TWO\r\n"); }

     private:
      int sent_ = 0;
    } request;
    const Response replies = client.Transact(request);
    // Two lines: the greeting, read before ONE, and the reply, read before TWO; nothing is read
    // after TWO.
    ASSERT_EQ(replies.GetLines().Count(), 2u);
    EXPECT_EQ(Std(String(replies.GetLines()[1])), "this reply is not examined\r\n");
  }
  EXPECT_EQ(captured, "ONE\r\nTWO\r\n");
}

}  // namespace
}  // namespace kw
