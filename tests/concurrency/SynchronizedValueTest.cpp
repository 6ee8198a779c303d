/*
 * Checks SynchronizedValue, which guards a value so that Get returns a copy and Set assigns, under
 * its manager's read and write locks. Fragile's copy and assignment throw while failCopies is set.
 * That lets a test make Get and Set fail while holding a lock, and then check that another thread
 * can still write and read.
 */
#include "concurrency/SynchronizedValue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/NewString.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A value whose copies can be made to fail.
struct Fragile {
  static inline bool failCopies = false;
  int value = 0;
  Fragile() = default;
  explicit Fragile(int v) : value(v) {}
  Fragile(const Fragile& other) : value(other.value) {
    if (failCopies) throw Exception("copy failed");
  }
  Fragile& operator=(const Fragile& other) {
    if (failCopies) throw Exception("assignment failed");
    value = other.value;
    return *this;
  }
};

TEST(SynchronizedValueTest, GetReturnsWhatSetStored) {
  SynchronizedValue<bool> flag(false);
  flag.Set(true);
  EXPECT_TRUE(flag.Get());
  SynchronizedValue<NewString> text;
  // Assignment to the wrapper returns the new value, so assigned holds a copy of the text as well.
  const NewString assigned = (text = NewString("shared"));
  EXPECT_EQ(String(text.Get()), "shared");
  EXPECT_EQ(String(assigned), "shared");
}

TEST(SynchronizedValueTest, ThreadsSeeWholeValues) {
  SynchronizedValue<NewString> text(NewString("aaaa"));
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) text.Set(NewString(i % 2 ? "bbbb" : "aaaa"));
  });
  for (int i = 0; i < 200; ++i) {
    const String seen(text.Get());
    ASSERT_TRUE(seen == "aaaa" || seen == "bbbb");
  }
  writer.join();
}

TEST(SynchronizedValueTest, TheLockIsReleasedWhenCopyOrAssignmentFails) {
  SynchronizedValue<Fragile> value(Fragile(1));
  // Short wait times turn a lock left held after a failed copy into a quick failure on the other
  // thread instead of a long hang.
  value.GetManager().SetReadWaitTime(10);
  value.GetManager().SetWriteWaitTime(10);
  Fragile::failCopies = true;
  EXPECT_EQ(FailureOf([&] { value.Get(); }), "Exception  -  copy failed");
  EXPECT_EQ(FailureOf([&] { value.Set(Fragile(2)); }), "Exception  -  assignment failed");
  Fragile::failCopies = false;
  // Neither lock was left behind: a write and a read on another thread pass.
  std::thread other([&] {
    value.Set(Fragile(3));
    EXPECT_EQ(value.Get().value, 3);
  });
  other.join();
}

}  // namespace
}  // namespace kw
