#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <string>
#include <thread>

#include "platform/FileDescriptor.h"
#include "platform/SignalWaiter.h"

namespace kw::platform {
namespace {

// A pipe whose ends are closed when the test ends.
struct TestPipe {
  TestPipe() { EXPECT_EQ(CreatePipe(ends), 0); }
  ~TestPipe() {
    for (int& end : ends) CloseEnd(end);
  }
  static void CloseEnd(int& end) {
    if (end >= 0) CloseDescriptor(end);
    end = -1;
  }
  int& Read() { return ends[0]; }
  int& Write() { return ends[1]; }
  int ends[2] = {-1, -1};
};

std::string ReadToEnd(int descriptor) {
  std::string all;
  char chunk[256];
  size_t got = 0;
  while (ReadDescriptor(descriptor, chunk, sizeof chunk, &got) == 0 && got > 0) {
    all.append(chunk, got);
  }
  return all;
}

TEST(ChildProcessTest, EchoWritesItsArgumentsToTheGivenOutput) {
  TestPipe input;
  TestPipe output;
  int pid = 0;
  ASSERT_EQ(ChildProcess::Spawn({"/bin/echo", "hello", "a b"}, input.Read(), output.Write(), &pid),
            0);
  TestPipe::CloseEnd(output.Write());
  EXPECT_EQ(ReadToEnd(output.Read()), "hello a b\n");
  EXPECT_EQ(ChildProcess::Wait(pid), 0);
}

TEST(ChildProcessTest, CatCopiesItsInputToItsOutput) {
  TestPipe input;
  TestPipe output;
  int pid = 0;
  ASSERT_EQ(ChildProcess::Spawn({"cat"}, input.Read(), output.Write(), &pid), 0);
  TestPipe::CloseEnd(input.Read());
  TestPipe::CloseEnd(output.Write());
  ASSERT_EQ(WriteDescriptor(input.Write(), "round trip", 10), 0);
  TestPipe::CloseEnd(input.Write());
  EXPECT_EQ(ReadToEnd(output.Read()), "round trip");
  EXPECT_EQ(ChildProcess::Wait(pid), 0);
}

TEST(ChildProcessTest, TheExitStatusIsReported) {
  TestPipe pipe;
  int pid = 0;
  ASSERT_EQ(ChildProcess::Spawn({"/bin/sh", "-c", "exit 3"}, pipe.Read(), pipe.Write(), &pid), 0);
  EXPECT_EQ(ChildProcess::Wait(pid), 3);
}

TEST(ChildProcessTest, AMissingProgramFailsWithEnoent) {
  TestPipe pipe;
  int pid = 0;
  EXPECT_EQ(ChildProcess::Spawn({"/nonexistent/program"}, pipe.Read(), pipe.Write(), &pid), ENOENT);
  EXPECT_EQ(ChildProcess::Spawn({}, pipe.Read(), pipe.Write(), &pid), ENOENT);
}

TEST(ChildProcessTest, AReleasedChildIsReaped) {
  TestPipe pipe;
  int pid = 0;
  ASSERT_EQ(ChildProcess::Spawn({"/bin/true"}, pipe.Read(), pipe.Write(), &pid), 0);
  ChildProcess::Release(pid);
  // Whether reaped at once or at a later call, it is no longer ours to wait for
  // once the next spawn has run.
  int other = 0;
  ASSERT_EQ(ChildProcess::Spawn({"/bin/true"}, pipe.Read(), pipe.Write(), &other), 0);
  EXPECT_EQ(ChildProcess::Wait(other), 0);
}

// The value of a signal set line ("SigBlk:\t...") of /proc/PID/status.
uint64_t SignalSet(const std::string& status, const std::string& name) {
  const size_t at = status.find(name + ":\t");
  if (at == std::string::npos) return ~uint64_t(0);
  return std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16);
}

// A program that blocks or ignores signals for its own handling must not
// hand that on: a child that never sees SIGTERM cannot be stopped.
TEST(ChildProcessTest, AChildStartsWithNoSignalBlockedOrIgnored) {
  ASSERT_EQ(IgnoreSignal(SIGPIPE), 0);
  std::string status;
  std::thread starter([&status] {
    // Blocked in this thread only; the child is started from it.
    ASSERT_EQ(BlockSignals({SIGTERM, SIGINT}), 0);
    TestPipe input;
    TestPipe output;
    int pid = 0;
    ASSERT_EQ(ChildProcess::Spawn({"cat", "/proc/self/status"}, input.Read(), output.Write(), &pid),
              0);
    TestPipe::CloseEnd(output.Write());
    status = ReadToEnd(output.Read());
    EXPECT_EQ(ChildProcess::Wait(pid), 0);
  });
  starter.join();
  EXPECT_EQ(SignalSet(status, "SigBlk"), 0u) << status;
  // The C library keeps its own reserved signals (from 32 below SIGRTMIN)
  // ignored in a child it starts; no other signal may be.
  uint64_t reserved = 0;
  for (int signal = 32; signal < SIGRTMIN; ++signal) reserved |= uint64_t(1) << (signal - 1);
  EXPECT_EQ(SignalSet(status, "SigIgn") & ~reserved, 0u) << status;
}

TEST(FileDescriptorTest, WritingToAPipeWithoutReaderFailsWithoutASignal) {
  TestPipe pipe;
  TestPipe::CloseEnd(pipe.Read());
  EXPECT_EQ(WriteDescriptor(pipe.Write(), "lost", 4), EPIPE);
}

TEST(FileDescriptorTest, ADuplicateReachesTheSamePipe) {
  TestPipe pipe;
  int duplicate = -1;
  ASSERT_EQ(DuplicateDescriptor(pipe.Write(), false, &duplicate), 0);
  ASSERT_EQ(WriteDescriptor(duplicate, "dup", 3), 0);
  CloseDescriptor(duplicate);
  TestPipe::CloseEnd(pipe.Write());
  EXPECT_EQ(ReadToEnd(pipe.Read()), "dup");
  EXPECT_EQ(DuplicateDescriptor(-1, false, &duplicate), EBADF);
}

}  // namespace
}  // namespace kw::platform
