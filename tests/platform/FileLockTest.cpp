/*
 * Tests FileLock. TryLock refuses a second holder with EWOULDBLOCK, and the lock file holds the
 * holder's process id followed by a newline. IsFileLocked and ReadLockHolder inspect a lock from
 * its path alone, and a lock file that is missing, empty or unreadable reports holder 0.
 */
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/ProcessIdentity.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

TEST(FileLockTest, SecondHolderIsRefusedAndNamesTheFirst) {
  TemporaryDirectory directory;
  const std::string path = (directory.Path() / "agent.lock").string();
  platform::FileLock first, second;
  ASSERT_EQ(first.TryLock(path), 0);
  // Both locks are taken in this one process, so the refusal shows the lock belongs to the
  // FileLock object, not to the process.
  EXPECT_EQ(second.TryLock(path), EWOULDBLOCK);
  EXPECT_TRUE(platform::IsFileLocked(path));
  EXPECT_EQ(platform::ReadLockHolder(path), platform::ProcessId());
  // The refused attempt left the holder's pid in place.
  EXPECT_EQ(directory.Read("agent.lock"), std::to_string(platform::ProcessId()) + "\n");

  first.Unlock();
  EXPECT_FALSE(platform::IsFileLocked(path));
  // After Unlock, the refused object can take the lock.
  EXPECT_EQ(second.TryLock(path), 0);
}

TEST(FileLockTest, MissingOrEmptyLockFileHasNoHolder) {
  TemporaryDirectory directory;
  const std::string path = (directory.Path() / "none.lock").string();
  EXPECT_FALSE(platform::IsFileLocked(path));
  EXPECT_EQ(platform::ReadLockHolder(path), 0);
  directory.Write("none.lock", "");
  EXPECT_EQ(platform::ReadLockHolder(path), 0);
  // Text that is not a number reports holder 0, the same as a missing or empty file.
  directory.Write("none.lock", "garbage");
  EXPECT_EQ(platform::ReadLockHolder(path), 0);
}

}  // namespace
}  // namespace kw
