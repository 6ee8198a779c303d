/*
 * Checks the Event wrapper over a platform waitable object. Probe polls the handle with a zero
 * timeout, so WAIT_OBJECT_0 means signalled and WAIT_TIMEOUT means not. The tests cover auto-reset
 * and manual-reset behaviour and waking a waiting thread. They also check that copies, assignment
 * and Clone create separate events, and that an Event attached to another waitable object neither
 * owns it nor closes it.
 */
#include "concurrency/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/ChangeNotification.h"
#include "platform/WaitableObject.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A zero timeout makes this a poll. On an auto-reset event a successful poll also consumes the
// signal, as the first test shows.
uint32_t Probe(const Event& event) { return platform::WaitForObject(*event.GetHandle(), 0); }

TEST(EventTest, ANewEventIsUnsignalledAndAutoReset) {
  Event event;
  EXPECT_TRUE(event.OwnsHandle());
  EXPECT_EQ(Probe(event), platform::WAIT_TIMEOUT);
  event.Activate();
  EXPECT_EQ(Probe(event), platform::WAIT_OBJECT_0);
  EXPECT_EQ(Probe(event), platform::WAIT_TIMEOUT) << "the wait reset it";
}

TEST(EventTest, AManualResetEventStaysSignalledUntilReset) {
  Event event(EVENT_MANUAL_RESET);
  event.Activate();
  EXPECT_EQ(Probe(event), platform::WAIT_OBJECT_0);
  EXPECT_TRUE(event.IsSignalled());
  event.Reset();
  EXPECT_FALSE(event.IsSignalled());
}

TEST(EventTest, ActivateReleasesAWaitingThread) {
  Event event;
  uint32_t result = platform::WAIT_FAILED;
  // The waiter may start before or after Activate. The auto-reset signal stays until a wait takes
  // it, so the long timeout only guards against a hang.
  std::thread waiter([&] { result = platform::WaitForObject(*event.GetHandle(), 10000); });
  event.Activate();
  waiter.join();
  EXPECT_EQ(result, platform::WAIT_OBJECT_0);
}

TEST(EventTest, ACopyIsANewUnrelatedEvent) {
  Event original(EVENT_MANUAL_RESET);
  original.Activate();
  Event copy(original);
  EXPECT_NE(copy.GetHandle(), original.GetHandle());
  EXPECT_FALSE(copy.IsSignalled());
  copy.Activate();
  copy.Reset();
  EXPECT_TRUE(original.IsSignalled());
  Event assigned;
  assigned = original;
  EXPECT_NE(assigned.GetHandle(), original.GetHandle());
  std::unique_ptr<Event> clone(original.Clone());
  EXPECT_NE(clone->GetHandle(), original.GetHandle());
}

TEST(EventTest, DestroyingAnAttachingEventLeavesTheHandleOpen) {
  test::TemporaryDirectory directory;
  int error = 0;
  std::shared_ptr<platform::WaitableObject> notification = platform::ChangeNotification::Create(
      directory.Path().string(), false, platform::ChangeNotification::FILE_NAME, &error);
  ASSERT_NE(notification, nullptr);
  std::weak_ptr<platform::WaitableObject> watched = notification;
  {
    Event event;
    event.Attach(notification);
    EXPECT_FALSE(event.OwnsHandle());
    EXPECT_EQ(event.GetHandle(), notification);
    // A change notification cannot be signalled by hand.
    EXPECT_EQ(FailureOf([&] { event.Activate(); }),
              "Exception  -  Error reported during a call to SetEvent in Event::Activate(). Windows "
              "returns: 22");
  }
  EXPECT_FALSE(watched.expired());
  directory.Write("new.txt", "x");
  // The file write must signal the notification, which shows its handle was left open when the
  // attaching Event went out of scope.
  EXPECT_EQ(platform::WaitForObject(*notification, 10000), platform::WAIT_OBJECT_0);
}

}  // namespace
}  // namespace kw
