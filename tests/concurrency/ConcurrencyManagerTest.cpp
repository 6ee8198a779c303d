/*
 * Tests a read-write lock whose waits give up after a set time and throw ThreadTimeoutException
 * naming the operation and that time. The owning thread can take the lock again, so each attempt
 * expected to block runs on a second thread through TimeoutOnOtherThread, which returns the
 * timeout text or an empty string. The fixture cuts every wait to 20 ms so expected timeouts end
 * quickly; the tests then probe sharing among readers, writers waiting for the last reader,
 * re-entry, takeover from a finished thread, copies and the unimplemented operators.
 */
#include "concurrency/ConcurrencyManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "foundation/Exception.h"
#include "foundation/NewString.h"
#include "tests/testing/Await.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Runs action on another thread; returns the text of the
// ThreadTimeoutException it threw, or "" when it threw nothing.
std::string TimeoutOnOtherThread(const std::function<void()>& action) {
  std::string failure;
  std::thread other([&] {
    // FailureOf reports "(nothing thrown)" when the action returns normally; that is mapped to an
    // empty string so callers compare against "".
    failure = FailureOf<ThreadTimeoutException>(action);
    if (failure == "(nothing thrown)") failure.clear();
  });
  other.join();
  return failure;
}

std::string Timeout(const char* message) {
  // Builds the full expected text: exception name, two spaces, a dash, two spaces, then the
  // message.
  return std::string("ThreadTimeoutException  -  ") + message;
}

class ConcurrencyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.SetReadWaitTime(20);
    manager_.SetWriteWaitTime(20);
    manager_.SetUnlockWaitTime(20);
  }
  ConcurrencyManager manager_;
};

TEST_F(ConcurrencyManagerTest, AReadLockBehindAWriterTimesOutWithTheReadingMessage) {
  // A fresh manager keeps the default read wait, which the message shows as 1000 millis.
  ConcurrencyManager defaults;
  defaults.WriteLock();
  EXPECT_EQ(TimeoutOnOtherThread([&] { defaults.ReadLock(); }),
            Timeout("A threading resource is not available for reading. Wait time was: 1000 millis."));
  defaults.WriteUnlock();
}

TEST_F(ConcurrencyManagerTest, EveryTimeoutNamesItsWaitTime) {
  // Three distinct waits, so each message proves which setting governed it: write 35, unlock 45,
  // read 25.
  manager_.SetReadWaitTime(25);
  manager_.SetWriteWaitTime(35);
  manager_.SetUnlockWaitTime(45);
  manager_.ReadLock();
  EXPECT_EQ(TimeoutOnOtherThread([&] { manager_.WriteLock(); }),
            Timeout("A threading resource is not available for writing. Wait time was: 35 millis."));
  manager_.ReadUnlock();
  // With no read lock held any more, an unlock from another thread waits the unlock time and then
  // throws.
  EXPECT_EQ(TimeoutOnOtherThread([&] { manager_.ReadUnlock(); }),
            Timeout("A threading resource is not available for unlocking. Wait time was: 45 millis."));
  manager_.WriteLock();
  EXPECT_EQ(TimeoutOnOtherThread([&] { manager_.ReadLock(); }),
            Timeout("A threading resource is not available for reading. Wait time was: 25 millis."));
  manager_.WriteUnlock();
}

TEST_F(ConcurrencyManagerTest, WritersWaitUntilTheLastReaderLeaves) {
  manager_.ReadLock();
  // This second reader's thread ends without unlocking, so two read holds remain and two
  // ReadUnlock calls are needed before a writer gets in.
  EXPECT_EQ(TimeoutOnOtherThread([&] { manager_.ReadLock(); }), "") << "readers share";
  EXPECT_NE(TimeoutOnOtherThread([&] { manager_.WriteLock(); }), "");
  manager_.ReadUnlock();
  EXPECT_NE(TimeoutOnOtherThread([&] { manager_.WriteLock(); }), "")
      << "one reader is still inside";
  manager_.ReadUnlock();
  EXPECT_EQ(TimeoutOnOtherThread([&] {
              manager_.WriteLock();
              manager_.WriteUnlock();
            }),
            "");
}

TEST_F(ConcurrencyManagerTest, AWaitingWriterDoesNotStopNewReaders) {
  // A long write wait keeps the writer blocked instead of timing out; WaiterCount reaching 1
  // ensures it is waiting before the new reader tries.
  manager_.SetWriteWaitTime(10000);
  manager_.ReadLock();
  std::atomic<bool> written{false};
  std::thread writer([&] {
    manager_.WriteLock();
    written = true;
    manager_.WriteUnlock();
  });
  AwaitCondition([&] { return manager_.WaiterCount() == 1; });  // the writer waits
  EXPECT_EQ(TimeoutOnOtherThread([&] {
              manager_.ReadLock();
              manager_.ReadUnlock();
            }),
            "");
  EXPECT_FALSE(written.load());
  manager_.ReadUnlock();
  writer.join();
  EXPECT_TRUE(written.load());
}

TEST_F(ConcurrencyManagerTest, TheWriterMayAlsoReadAndWriteAgain) {
  manager_.WriteLock();
  manager_.WriteLock();
  // Write is taken twice by the same thread and a read nests inside; one WriteUnlock leaves it
  // held once, so another thread still cannot read.
  manager_.ReadLock();
  manager_.ReadUnlock();
  manager_.WriteUnlock();
  EXPECT_NE(TimeoutOnOtherThread([&] { manager_.ReadLock(); }), "") << "still held once";
  manager_.WriteUnlock();
  EXPECT_EQ(TimeoutOnOtherThread([&] {
              manager_.ReadLock();
              manager_.ReadUnlock();
            }),
            "");
}

TEST_F(ConcurrencyManagerTest, AWriterThatEndsWithTheLockHandsItOn) {
  // This thread ends while holding the write lock; the main thread's WriteLock must then succeed
  // at once rather than time out.
  std::thread writer([&] { manager_.WriteLock(); });
  writer.join();
  EXPECT_EQ(FailureOf<ThreadTimeoutException>([&] { manager_.WriteLock(); }), "(nothing thrown)");
  EXPECT_NE(TimeoutOnOtherThread([&] { manager_.ReadLock(); }), "") << "the taker holds it";
  manager_.WriteUnlock();
  EXPECT_EQ(TimeoutOnOtherThread([&] {
              manager_.ReadLock();
              manager_.ReadUnlock();
            }),
            "");
}

TEST_F(ConcurrencyManagerTest, CopiesHaveTheirOwnLockAndTheWaitTimes) {
  manager_.SetReadWaitTime(30);
  manager_.WriteLock();
  // The copy takes the wait times but not the held write lock: another thread reads the copy while
  // manager_ stays write-locked.
  ConcurrencyManager copy(manager_);
  EXPECT_EQ(copy.GetReadWaitTime(), 30u);
  EXPECT_EQ(copy.GetWriteWaitTime(), 20u);
  EXPECT_EQ(copy.GetUnlockWaitTime(), 20u);
  EXPECT_EQ(TimeoutOnOtherThread([&] {
              copy.ReadLock();
              copy.ReadUnlock();
            }),
            "");
  ConcurrencyManager assigned;
  assigned = manager_;
  EXPECT_EQ(assigned.GetReadWaitTime(), 30u);
  manager_.WriteUnlock();
}

TEST_F(ConcurrencyManagerTest, TheOperatorsAreNotImplemented) {
  ConcurrencyManager other;
  auto message = [](const std::function<void()>& action) {
    // Strips the exception-name prefix; sizeof counts the terminating null, hence the minus one.
    return FailureOf<NotImplementedException>(action).substr(
        sizeof("NotImplementedException  -  ") - 1);
  };
  EXPECT_EQ(message([&] { manager_ += other; }),
            "Operator += not implemented for Concurrency Managers");
  EXPECT_EQ(message([&] { (void)(manager_ + other); }),
            "Operator + not implemented for Concurrency Managers");
  EXPECT_EQ(message([&] { (void)(manager_ < other); }),
            "Operator < not implemented for Concurrency Managers");
  EXPECT_EQ(message([&] { (void)(manager_ == other); }),
            "Operator == not implemented for Concurrency Managers");
  EXPECT_EQ(message([&] { (void)static_cast<NewString>(manager_); }),
            "Operator NewString not implemented for Concurrency Managers");
}

}  // namespace
}  // namespace kw
