#include "platform/HostInfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace kw {
namespace {

// Each thread has its own identifier, the main thread's being the process
// id; a forked child does not keep its parent's.
TEST(HostInfoTest, ThreadIdentifiersAreEachThreadsOwn) {
  const uint64_t main = platform::CurrentThreadId();
  EXPECT_EQ(main, static_cast<uint64_t>(getpid()));
  EXPECT_EQ(platform::CurrentThreadId(), main);
  uint64_t other = 0;
  std::thread([&other] { other = platform::CurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, main);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(platform::CurrentThreadId() == static_cast<uint64_t>(getpid()) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kw
