#pragma once

// A test peer run as a child process: a Python script under tests/testing/
// run by Debian's interpreter (/usr/bin/python3, which sees the packages apt
// installs). The script binds 127.0.0.1 port 0 and prints its port as its
// first line; the fixture reads that line. Teardown asks the peer to end
// (SIGTERM) and waits for it, so no peer outlives its test.
//
//   PeerProcess peer("smtp_peer.py", {"--record", path}, "python3-aiosmtpd");
//   URL server(String(("smtp://127.0.0.1:" + std::to_string(peer.Port())).c_str()));

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/FileDescriptor.h"

namespace kw::test {

inline constexpr const char* kSystemPython = "/usr/bin/python3";

// The full path of a script kept in tests/testing/.
inline std::string TestScriptPath(const std::string& name) {
  return std::string(KW_TEST_SCRIPTS_DIR) + "/" + name;
}

class PeerProcess {
 public:
  // Starts script (a file name in tests/testing/) with arguments. package
  // names the Debian package(s) the peer needs, for the failure message when
  // it cannot start. Throws std::runtime_error when no port line arrives.
  PeerProcess(const std::string& script, const std::vector<std::string>& arguments,
              const std::string& package = "python3") {
    if (!std::filesystem::exists(kSystemPython)) {
      throw std::runtime_error(std::string(kSystemPython) +
                               " is missing: install the Debian package " + package);
    }
    std::vector<std::string> command{kSystemPython, "-u", TestScriptPath(script)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int pipe[2];
    if (platform::CreatePipe(pipe) != 0) throw std::runtime_error("no pipe for the test peer");
    const int error = platform::ChildProcess::Spawn(command, 0, pipe[1], &pid_);
    platform::CloseDescriptor(pipe[1]);
    if (error != 0) {
      platform::CloseDescriptor(pipe[0]);
      throw std::runtime_error("cannot start " + script + ": errno " + std::to_string(error));
    }
    output_ = pipe[0];
    firstLine_ = ReadLine();
    try {
      const int port = std::stoi(firstLine_);
      if (port <= 0 || port > 65535) throw std::out_of_range("port");
      port_ = static_cast<unsigned short>(port);
    } catch (const std::exception&) {
      Stop();
      throw std::runtime_error("the test peer " + script + " gave no port (first line \"" +
                               firstLine_ + "\"); is the Debian package " + package +
                               " installed?");
    }
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess() { Stop(); }

  unsigned short Port() const { return port_; }
  int Pid() const { return pid_; }

  // One more line of the peer's standard output, without its "\n"; empty at
  // the end of the output.
  std::string ReadLine() {
    std::string line;
    char c;
    size_t done = 0;
    while (platform::ReadDescriptor(output_, &c, 1, &done) == 0 && done == 1 && c != '\n') {
      line.push_back(c);
    }
    return line;
  }

  // Ends the peer and waits for it; its exit status (128 + 15 after SIGTERM).
  int Stop() {
    int status = -1;
    if (pid_ > 0) {
      platform::ChildProcess::Terminate(pid_);
      status = platform::ChildProcess::Wait(pid_);
      pid_ = 0;
    }
    if (output_ >= 0) {
      platform::CloseDescriptor(output_);
      output_ = -1;
    }
    return status;
  }

 private:
  int pid_ = 0;
  int output_ = -1;
  unsigned short port_ = 0;
  std::string firstLine_;
};

}  // namespace kw::test
