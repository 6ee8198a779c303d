#pragma once

// A scripted TCP peer on 127.0.0.1 for tests: it accepts connections one at
// a time on a thread of its own and runs the test's script on each, so a
// test can play a hostile or exact peer and see every byte a client sent.
//
//   LoopbackListener peer([](PeerConnection& client) {
//     client.Send("220 hello\r\n");
//     client.ReadLine();        // "HELO ...\r\n"
//   });
//   socket.SetEndpoint(IPAddress(String("127.0.0.1")), Port(peer.Port()));
//
// The destructor stops accepting and joins the thread: a script must end by
// itself (the client closing, or what the script decides).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace kw::test {

// The accepted side of one connection.
class PeerConnection {
 public:
  explicit PeerConnection(int descriptor) : descriptor_(descriptor) {}
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;
  ~PeerConnection() { Close(); }

  // Sends all of bytes; false when the client has gone.
  bool Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t sent = send(descriptor_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      done += static_cast<size_t>(sent);
    }
    return true;
  }
  // Bytes up to and including "\n"; what came before a close otherwise.
  std::string ReadLine() {
    std::string line;
    char c;
    while (ReadByte(&c)) {
      line.push_back(c);
      if (c == '\n') break;
    }
    return line;
  }
  // Everything until the client closes its side.
  std::string ReadToClose() {
    std::string all;
    char block[4096];
    for (;;) {
      const ssize_t got = recv(descriptor_, block, sizeof block, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return all;
      all.append(block, static_cast<size_t>(got));
    }
  }
  // Waits until the client closes (or resets) its side, reading nothing back.
  void AwaitClose() { ReadToClose(); }
  // Closes with a reset (RST) instead of an orderly close.
  void Reset() {
    const linger abort{1, 0};
    setsockopt(descriptor_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    Close();
  }
  void Close() {
    if (descriptor_ >= 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }

 private:
  bool ReadByte(char* c) {
    for (;;) {
      const ssize_t got = recv(descriptor_, c, 1, 0);
      if (got < 0 && errno == EINTR) continue;
      return got == 1;
    }
  }
  int descriptor_;
};

class LoopbackListener {
 public:
  using Script = std::function<void(PeerConnection&)>;

  explicit LoopbackListener(Script script) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("the loopback listener cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener() {
    shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    close(listener_);
  }

  unsigned short Port() const { return port_; }
  // Connections accepted so far.
  int Accepted() {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
  }

  // A port on 127.0.0.1 where nothing listens (bound once, then released).
  static unsigned short ClosedPort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
  }

 private:
  void Serve() {
    for (;;) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        ++accepted_;
      }
      PeerConnection connection(client);
      script_(connection);
    }
  }

  Script script_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::mutex lock_;
  int accepted_ = 0;
  std::thread thread_;
};

}  // namespace kw::test
