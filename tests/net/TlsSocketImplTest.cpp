/*
 * Tests TlsSocketImpl through HTTPStream and Socket against an HTTP peer script that serves TLS
 * with certificates made at suite start by the openssl command. Certificates signs two server
 * certificates with a test CA, and ExtraCA points NetworkSettings at that CA for the span of one
 * test. The fixture caps each test's network time at 10000 ms. The tests cover downloads by
 * length, by chunks and until close, redirects, verification failures and their messages,
 * mismatched schemes and a handshake timeout.
 */
#include "net/TlsSocketImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "net/HTTPStream.h"
#include "net/NetworkSettings.h"
#include "net/Socket.h"
#include "platform/ChildProcess.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/PeerProcess.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

// A CA and two server certificates it signed, made with the openssl command:
// "local" names localhost and 127.0.0.1, "other" names other.example.
class Certificates {
 public:
  Certificates() {
    // The certificates need the openssl binary at this fixed path; without it, suite setup fails
    // with a hint.
    if (!std::filesystem::exists("/usr/bin/openssl")) {
      throw std::runtime_error("/usr/bin/openssl is missing: install the Debian package openssl");
    }
    const std::string script =
        "set -e; exec 2>/dev/null; cd '" + directory_.Path().string() + "'\n"
        "key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out $1; }\n"
        "key ca.key; key local.key; key other.key\n"
        "openssl req -x509 -new -key ca.key -out ca.pem -days 2 -subj '/CN=Kestrelward Test CA' "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign\n"
        "sign() {\n"
        "  openssl req -new -key $1.key -out $1.csr -subj \"/CN=$2\"\n"
        "  printf 'subjectAltName=%s\\nbasicConstraints=CA:FALSE\\n' \"$3\" > $1.ext\n"
        "  openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key -set_serial $4 -days 2 "
        "-extfile $1.ext -out $1.pem\n"
        "}\n"
        "sign local localhost DNS:localhost,IP:127.0.0.1 2\n"
        "sign other other.example DNS:other.example 3\n";
    int pid = 0;
    // A failed spawn or a nonzero script status throws, which aborts suite setup.
    if (platform::ChildProcess::Spawn({"/bin/sh", "-c", script}, 0, 1, &pid) != 0 ||
        platform::ChildProcess::Wait(pid) != 0) {
      throw std::runtime_error("openssl could not make the test certificates");
    }
  }
  std::string PathOf(const std::string& name) const { return (directory_.Path() / name).string(); }

 private:
  TemporaryDirectory directory_;
};

// Sets the extra CA file for one test.
class ExtraCA {
 public:
  explicit ExtraCA(const std::string& path) { NetworkSettings::SetExtraCAFile(String(path.c_str())); }
  ~ExtraCA() { NetworkSettings::SetExtraCAFile(String()); }
};

class TlsSocketImplTest : public ::testing::Test {
 protected:
  // The certificates are made once and shared by every test in the suite; TearDownTestSuite
  // deletes them.
  static void SetUpTestSuite() { certificates_ = new Certificates(); }
  static void TearDownTestSuite() {
    delete certificates_;
    certificates_ = nullptr;
  }
  // The limit set here bounds each test's network waits, and TearDown sets it back to 0 for later
  // tests.
  void SetUp() override { NetworkSettings::SetTimeLimit(10000); }
  void TearDown() override { NetworkSettings::SetTimeLimit(0); }

  // Starts the peer serving TLS with the named certificate and key, for example "local.pem" and
  // "local.key".
  static std::unique_ptr<PeerProcess> TlsPeer(const std::string& name) {
    return std::make_unique<PeerProcess>(
        "http_peer.py",
        std::vector<std::string>{"--tls", certificates_->PathOf(name + ".pem"),
                                 certificates_->PathOf(name + ".key")});
  }
  static URL At(const std::string& scheme, const std::string& host, const PeerProcess& peer,
                const std::string& route) {
    return URL(String((scheme + "://" + host + ":" + std::to_string(peer.Port()) + route).c_str()));
  }
  static std::string Download(HTTPStream& stream) {
    std::string body;
    // Reads in pieces of up to 102400 bytes until a read returns an empty buffer, which marks the
    // end of the body.
    for (Buffer piece; (piece = stream.Read(102400)).NotEmpty();) body += StdText(piece);
    return body;
  }

  static Certificates* certificates_;
};

Certificates* TlsSocketImplTest::certificates_ = nullptr;

TEST_F(TlsSocketImplTest, AcceptsAServerSignedByTheExtraCA) {
  const auto peer = TlsPeer("local");
  // Without this CA the peer's certificate does not verify, as RefusesServersItCannotVerify shows.
  const ExtraCA ca(certificates_->PathOf("ca.pem"));
  struct Case {
    const char* host;
    const char* route;
    const char* body;
  } cases[] = {
      {"127.0.0.1", "/length", "the body by length"},
      {"localhost", "/chunked", "first and more!"},
      {"localhost", "/close", "until the close"},
      {"127.0.0.1", "/redirect-relative", "the body by length"},
      {"127.0.0.1", "/redirect-https", "the body by length"},
  };
  // With "local", both the address and the name verify, and relative or https redirects are
  // followed to the same body.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.route);
    HTTPStream stream(At("https", c.host, *peer, c.route));
    EXPECT_EQ(Download(stream), c.body);
  }
  HTTPStream form(At("https", "localhost", *peer, "/form"));
  // Post sends the form body, and the peer echoes it together with the host it was addressed as.
  form.Post(Buffer("k=v"));
  EXPECT_EQ(Download(form), "form: k=v to localhost");
}

TEST_F(TlsSocketImplTest, ASocketFromAnHttpsURLUsesTls) {
  // Port 1 is never contacted: building a Socket from the URL does not connect, yet it picks the
  // TLS implementation by scheme, and a copy keeps that implementation.
  const Socket secure(URL(String("https://127.0.0.1:1/")));
  Socket copy(secure);
  EXPECT_NE(dynamic_cast<TlsSocketImpl*>(&copy.GetImplementation()), nullptr);
  Socket plain(URL(String("http://127.0.0.1:1/")));
  EXPECT_EQ(dynamic_cast<TlsSocketImpl*>(&plain.GetImplementation()), nullptr);
}

TEST_F(TlsSocketImplTest, RefusesServersItCannotVerify) {
  const auto local = TlsPeer("local");
  const auto other = TlsPeer("other");
  const std::string localPort = std::to_string(local->Port());
  struct Case {
    const char* label;
    bool withCA;
    const PeerProcess* peer;
    const char* host;
    std::string start;
    const char* reason;
  } cases[] = {
      {"unknown CA", false, local.get(), "localhost",
       "SocketException  -  TLS with localhost:" + localPort + " (127.0.0.1:" + localPort +
           ") failed: ",
       "certificate verify failed"},
      {"wrong name", true, other.get(), "localhost", "SocketException  -  TLS with localhost:",
       "hostname mismatch"},
      {"wrong address", true, other.get(), "127.0.0.1", "SocketException  -  TLS with 127.0.0.1:",
       "IP address mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ExtraCA> ca;
    // The extra CA is set only where verification must get past the CA to reach the name check;
    // the unique_ptr clears it again at the end of each pass.
    if (c.withCA) ca = std::make_unique<ExtraCA>(certificates_->PathOf("ca.pem"));
    HTTPStream stream(At("https", c.host, *c.peer, "/length"));
    const std::string failure = FailureOf<SocketException>([&] { stream.Read(1); });
    EXPECT_EQ(failure.substr(0, c.start.size()), c.start);
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
  }
}

TEST_F(TlsSocketImplTest, SchemeAndServerMustAgree) {
  const auto tls = TlsPeer("local");
  const ExtraCA ca(certificates_->PathOf("ca.pem"));
  // Plain HTTP to a TLS server fails as an IOException, and TLS to a plain server fails as a
  // SocketException.
  HTTPStream plainToTls(At("http", "127.0.0.1", *tls, "/length"));
  EXPECT_THROW(plainToTls.Read(1), IOException);

  PeerProcess plain("http_peer.py", {});
  HTTPStream tlsToPlain(At("https", "127.0.0.1", plain, "/length"));
  EXPECT_THROW(tlsToPlain.Read(1), SocketException);

  // A redirect from https to http is refused, and the message quotes the target URL.
  HTTPStream downgrade(At("https", "127.0.0.1", *tls, "/redirect-http"));
  EXPECT_EQ(FailureOf<IOException>([&] { downgrade.Read(1); }),
            "IOException  -  A redirect from https to \"http://127.0.0.1:" +
                std::to_string(tls->Port()) + "/length\" is refused.");
}

TEST_F(TlsSocketImplTest, ASilentHandshakeEndsAtTheTimeLimit) {
  // The listener reads without ever answering, so the handshake never completes; the 300 ms set on
  // the stream ends the wait, not the 10000 ms suite limit.
  LoopbackListener silent([](PeerConnection& client) { client.ReadToClose(); });
  HTTPStream stream(URL(String(("https://127.0.0.1:" + std::to_string(silent.Port()) + "/").c_str())));
  stream.SetTimeout(300);
  EXPECT_EQ(FailureOf<SocketException>([&] { stream.Read(1); }),
            "SocketException  -  Timed out after 300 ms waiting for the TLS handshake with "
            "127.0.0.1:" + std::to_string(silent.Port()) + ".");
}

}  // namespace
}  // namespace kw
