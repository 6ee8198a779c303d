#pragma once

// A real SMTP server for tests: aiosmtpd (Debian package python3-aiosmtpd)
// on a free port of 127.0.0.1, recording what clients send.
//
//   SmtpPeer server;                                  // or SmtpPeer(true): refuses RCPT with 550
//   client.Connect(URL(String(server.Url().c_str())));  // "smtp://127.0.0.1:PORT"
//   ...
//   server.Events();   // {{"HELO", "host"}, {"MAIL", "a@x"}, {"RCPT", "b@y"}, {"DATA", "..."}}
//
// Events come in the order the server saw them; DATA holds the message as
// received with dot-stuffing removed. RCPT-REFUSED marks a refused recipient.

#include <string>
#include <utility>
#include <vector>

#include "tests/testing/PeerProcess.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw::test {

struct SmtpEvent {
  std::string kind;   // HELO, MAIL, RCPT, RCPT-REFUSED, DATA
  std::string value;
  bool operator==(const SmtpEvent& other) const {
    return kind == other.kind && value == other.value;
  }
};

class SmtpPeer {
 public:
  explicit SmtpPeer(bool refuseRecipients = false)
      : peer_("smtp_peer.py", Arguments(refuseRecipients), "python3-aiosmtpd") {}

  unsigned short Port() const { return peer_.Port(); }
  // "127.0.0.1:PORT", as a mail server setting names it.
  std::string Server() const { return "127.0.0.1:" + std::to_string(Port()); }
  std::string Url() const { return "smtp://" + Server(); }

  // Everything recorded so far.
  std::vector<SmtpEvent> Events() const {
    std::vector<SmtpEvent> events;
    const std::string text = directory_.Read("record");
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      events.push_back({line.substr(0, tab), Unescaped(line.substr(tab + 1))});
    }
    return events;
  }

 private:
  std::vector<std::string> Arguments(bool refuseRecipients) const {
    std::vector<std::string> arguments{"--record", (directory_.Path() / "record").string()};
    if (refuseRecipients) arguments.push_back("--refuse-rcpt");
    return arguments;
  }

  static std::string Unescaped(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\\' || i + 1 == text.size()) {
        plain.push_back(text[i]);
        continue;
      }
      const char code = text[++i];
      plain.push_back(code == 'r' ? '\r' : code == 'n' ? '\n' : code == 't' ? '\t' : code);
    }
    return plain;
  }

  TemporaryDirectory directory_;  // first: the peer writes into it
  PeerProcess peer_;
};

}  // namespace kw::test
