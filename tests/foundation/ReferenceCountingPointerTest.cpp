/*
 * Tests pin ReferenceCountingPointer, whose copies share one object that is deleted on the last
 * release. They also pin CopyOnWritePointer, which clones a shared object on the first
 * non-constant access. Tracked counts live instances and Clone calls in static counters. The
 * fixture resets those counters before each test and expects no live instances after it, so a leak
 * or an extra deletion fails the test. Plain has no Clone and covers copy-on-write of a simple
 * value type.
 */
#include <gtest/gtest.h>

#include "foundation/CopyOnWritePointer.h"
#include "foundation/NewString.h"
#include "foundation/Object.h"
#include "foundation/ReferenceCountingPointer.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Counts live instances so that leaks and double deletions show.
class Tracked : public Object {
 public:
  // Every construction, copies included, raises alive, and the destructor lowers it again, so the
  // count balances only when each instance is deleted once.
  explicit Tracked(int initial = 0) : value(initial) { ++alive; }
  Tracked(const Tracked& other) : Object(), value(other.value) {
    ++alive;
    ++copies;
  }
  ~Tracked() override { --alive; }
  // Clone counts its calls, which lets the tests tell whether copy-on-write cloned.
  Tracked* Clone() const override {
    ++clones;
    return new Tracked(value);
  }

  int value;
  static int alive;
  static int clones;
  static int copies;
};
int Tracked::alive = 0;
int Tracked::clones = 0;
int Tracked::copies = 0;

// A value type without Clone.
struct Plain {
  int value = 0;
};

class ReferenceCountingPointerTest : public testing::Test {
 protected:
  void SetUp() override { Tracked::alive = Tracked::clones = Tracked::copies = 0; }
  // Every test must end with all Tracked instances deleted.
  void TearDown() override { EXPECT_EQ(Tracked::alive, 0); }
};

TEST_F(ReferenceCountingPointerTest, CopiesShareOneObject) {
  ReferenceCountingPointer<Tracked> first(new Tracked(1));
  EXPECT_TRUE(first.IsUnique());
  {
    ReferenceCountingPointer<Tracked> second(first);
    ReferenceCountingPointer<Tracked> third;
    third = second;
    // first, second and third share one object, giving a count of 3, and a write through third is
    // seen through first.
    EXPECT_EQ(first.ReferenceCount(), 3u);
    EXPECT_FALSE(first.IsUnique());
    EXPECT_EQ(third.Get(), first.Get());
    third->value = 5;
    EXPECT_EQ((*first).value, 5);
  }
  // Leaving the block releases second and third, so first is unique again and the object still
  // lives.
  EXPECT_TRUE(first.IsUnique());
  EXPECT_EQ(Tracked::alive, 1);
}

TEST_F(ReferenceCountingPointerTest, LastReleaseDeletesTheObject) {
  ReferenceCountingPointer<Tracked> first(new Tracked);
  ReferenceCountingPointer<Tracked> second(first);
  // Release empties this holder and lowers the count; the object is deleted only when its last
  // holder releases.
  first.Release();
  EXPECT_TRUE(first.IsNull());
  EXPECT_EQ(Tracked::alive, 1);
  second.Release();
  EXPECT_EQ(Tracked::alive, 0);
  second.Release();  // releasing a null pointer does nothing
}

TEST_F(ReferenceCountingPointerTest, SelfAssignmentKeepsTheCount) {
  ReferenceCountingPointer<Tracked> pointer(new Tracked);
  ReferenceCountingPointer<Tracked>& alias = pointer;
  // Assigning a pointer to itself must neither change the count nor delete the object.
  pointer = alias;
  EXPECT_TRUE(pointer.IsUnique());
}

TEST_F(ReferenceCountingPointerTest, AssignmentReleasesThePreviousObject) {
  ReferenceCountingPointer<Tracked> first(new Tracked(1));
  ReferenceCountingPointer<Tracked> second(new Tracked(2));
  // The assignment drops the only reference to Tracked(1), deleting it, and shares Tracked(2).
  first = second;
  EXPECT_EQ(Tracked::alive, 1);
  EXPECT_EQ(first->value, 2);
  // Moving transfers the reference without adding to the count, so the count stays 2 and the
  // source becomes null.
  ReferenceCountingPointer<Tracked> moved(std::move(first));
  EXPECT_EQ(moved.ReferenceCount(), 2u);
  EXPECT_TRUE(first.IsNull());  // NOLINT: checking the moved-from state
}

TEST_F(ReferenceCountingPointerTest, NullPointerFailures) {
  ReferenceCountingPointer<Tracked> null(nullptr);
  EXPECT_TRUE(null.IsNull());
  // On a null pointer, Get and IsUnique throw NotInitializedException, and the copy-on-write arrow
  // reports the Get message.
  EXPECT_EQ(FailureOf([&] { null.Get(); }),
            "NotInitializedException  -  A pointer has not been initialized prior to a call to "
            "ReferenceCountingPointer::Get().");
  EXPECT_EQ(FailureOf([&] { null.IsUnique(); }),
            "NotInitializedException  -  A pointer has not been initialized prior to a call to "
            "ReferenceCountingPointer::IsUnique().");
  CopyOnWritePointer<Tracked> nullWrite;
  EXPECT_EQ(FailureOf([&] { nullWrite->value = 1; }),
            "NotInitializedException  -  A pointer has not been initialized prior to a call to "
            "ReferenceCountingPointer::Get().");
}

TEST_F(ReferenceCountingPointerTest, CopyOnWriteClonesOnTheFirstWrite) {
  CopyOnWritePointer<Tracked> first(new Tracked(1));
  CopyOnWritePointer<Tracked> second(first);
  const CopyOnWritePointer<Tracked>& reader = second;
  EXPECT_EQ(reader->value, 1);  // constant access does not copy
  EXPECT_EQ(Tracked::clones, 0);
  // The first write through a shared holder clones once. After that both holders are unique and
  // hold different objects.
  second->value = 2;
  EXPECT_EQ(Tracked::clones, 1);
  EXPECT_EQ(first->value, 1);
  EXPECT_EQ(second->value, 2);
  EXPECT_TRUE(first.IsUnique());
  EXPECT_TRUE(second.IsUnique());
  EXPECT_NE(first.Get(), second.Get());
  first->value = 3;  // unique now: no further copy
  EXPECT_EQ(Tracked::clones, 1);
  EXPECT_EQ(Tracked::alive, 2);
}

TEST_F(ReferenceCountingPointerTest, CopyOnWriteByTheOriginalHolderToo) {
  CopyOnWritePointer<Tracked> first(new Tracked(1));
  CopyOnWritePointer<Tracked> second(first);
  Tracked* shared = second.Get();  // makes second unique: first keeps the original
  // The cast to constant lets first be read without cloning.
  EXPECT_NE(shared, static_cast<const CopyOnWritePointer<Tracked>&>(first).Get());
  EXPECT_EQ(Tracked::clones, 1);
}

TEST_F(ReferenceCountingPointerTest, CopyOnWriteWithoutCloneCopiesTheValue) {
  CopyOnWritePointer<Plain> first(new Plain{7});
  CopyOnWritePointer<Plain> second(first);
  // Without Clone, the shared value is copied before the write, so first keeps 7.
  second->value = 8;
  EXPECT_EQ(first->value, 7);
  EXPECT_EQ(second->value, 8);
}

TEST_F(ReferenceCountingPointerTest, CopyOnWriteOfATextKeepsTheText) {
  CopyOnWritePointer<NewString> first(new NewString("x"));
  CopyOnWritePointer<NewString> second(first);
  // Appending through second copies the text first, so first still reads "x".
  second->Append('y');
  EXPECT_EQ(*first, "x");
  EXPECT_EQ(*second, "xy");
}

}  // namespace
}  // namespace kw
