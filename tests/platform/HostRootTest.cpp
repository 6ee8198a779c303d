#include "platform/HostRoot.h"

#include <gtest/gtest.h>

namespace kw::platform {
namespace {

TEST(HostRootTest, DefaultRootLeavesPathsAlone) {
  EXPECT_EQ(HostRoot(), "/");
  EXPECT_EQ(HostPath("/proc/meminfo"), "/proc/meminfo");
}

TEST(HostRootTest, ScopedRootPrefixesPathsAndRestores) {
  {
    ScopedHostRoot fixture("/tmp/fixture/");
    EXPECT_EQ(HostRoot(), "/tmp/fixture");
    EXPECT_EQ(HostPath("/proc/net/tcp"), "/tmp/fixture/proc/net/tcp");
    EXPECT_EQ(HostPath("etc/passwd"), "/tmp/fixture/etc/passwd");
    {
      ScopedHostRoot inner("");
      EXPECT_EQ(HostRoot(), "/");
    }
    EXPECT_EQ(HostRoot(), "/tmp/fixture");
  }
  EXPECT_EQ(HostRoot(), "/");
}

}  // namespace
}  // namespace kw::platform
