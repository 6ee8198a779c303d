/*
 * Tests DynamicArray, an array indexed by unsigned 32-bit positions that grows when non-const
 * access goes past its capacity. Growth doubles requests up to 1024 and adds 1024 to larger ones.
 * Storage may be owned, borrowed from outside, shared with another array, or handed over by a
 * volatile source, and the OwnsData, CanGrow and IsVolatile flags follow each case. Failures are
 * thrown as exceptions whose printed form FailureOf compares. The small subclasses replace Copy or
 * break the internal state so that the SetEquals and invalid-storage failure paths can be reached.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/DynamicArray.h"
#include "foundation/Exception.h"
#include "foundation/List.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Exposes the protected parts that the failure paths need.
class OpenArray : public DynamicArray<int> {
 public:
  using DynamicArray<int>::DynamicArray;
  using DynamicArray<int>::SetRawList;
  // Leaves a null buffer with a nonzero size, giving CopyVolatile an invalid source to refuse.
  void Corrupt() {
    data_ = nullptr;
    size_ = 3;
  }
};

// A Copy that fails the way a damaged source would.
class FailingCopyArray : public DynamicArray<int> {
 public:
  void Copy(const DynamicArray<int>&) override {
    throw NotInitializedException(String("inner failure"));
  }
};

// A Copy that fails with a kind other than NotInitializedException.
class ShortOfMemoryCopyArray : public DynamicArray<int> {
 public:
  using DynamicArray<int>::DynamicArray;
  void Copy(const DynamicArray<int>&) override { throw MemoryException(2); }
};

struct Huge {
  // At 2^33 bytes per element, the allocations below fail without first exhausting memory.
  char bytes[1ull << 33];
};

TEST(DynamicArrayTest, GrowthDoublesUpTo1024ThenAdds1024) {
  struct Case {
    unsigned request;
    unsigned expected;
  } cases[] = {{1, 2}, {6, 12}, {1024, 2048}, {1025, 2049}, {3000, 4024}};
  // 6 is at most 1024, so it doubles to 12. 1025 is above 1024 and gets 1025 + 1024 = 2049, and
  // 3000 gets 4024.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    DynamicArray<int> array;
    array.EnsureSize(c.request);
    EXPECT_EQ(array.Capacity(), c.expected);
  }
}

TEST(DynamicArrayTest, AccessBeyondTheEndGrowsAndKeepsElements) {
  DynamicArray<int> array;
  // Writing index 5 asks for 6 elements, which doubles to 12.
  array[5] = 42;
  EXPECT_EQ(array.Capacity(), 12u);
  for (unsigned i = 0; i < 12; ++i) array[i] = static_cast<int>(i);
  array[12] = 99;  // 13 + 13
  EXPECT_EQ(array.Capacity(), 26u);
  for (unsigned i = 0; i < 12; ++i) EXPECT_EQ(array[i], static_cast<int>(i));
  EXPECT_EQ(array[12], 99);
  EXPECT_EQ(array[20], 0);  // new elements are value-initialised
}

TEST(DynamicArrayTest, AccessInsideTheAllocationNeverReallocates) {
  DynamicArray<int> array(10);
  int* storage = array.Data();
  for (unsigned i = 0; i < 10; ++i) array[i] = 1;
  // Indexes below the capacity touch only the existing block, so a pointer taken earlier stays
  // valid.
  EXPECT_EQ(array.GetPointer(9), storage + 9);
  EXPECT_EQ(array.Data(), storage);
  EXPECT_EQ(array.Capacity(), 10u);
}

TEST(DynamicArrayTest, ReadOnlyAccessBeyondTheArrayFails) {
  DynamicArray<int> array(2);
  const DynamicArray<int>& reader = array;
  EXPECT_EQ(reader[1], 0);
  // Const access cannot grow the array, so index 2 of a 2-element array throws instead.
  EXPECT_EQ(FailureOf([&] { reader[2]; }),
            "IndexOutOfBoundsException  -  Cannot read an element beyond the array size.");
}

TEST(DynamicArrayTest, ExternalStorageIsNeitherOwnedNorFreed) {
  int* storage = new int[4]{1, 2, 3, 4};
  {
    DynamicArray<int> view(storage, 4);
    EXPECT_FALSE(view.OwnsData());
    view[1] = 20;
  }
  EXPECT_EQ(storage[1], 20);  // still ours, still alive
  {
    DynamicArray<int> view(storage, 4);
    view[4] = 5;  // growth copies into owned storage and leaves ours alone
    EXPECT_TRUE(view.OwnsData());
    EXPECT_EQ(view[1], 20);
    view[1] = 0;
  }
  // After growth, the write of 0 went to the view's own copy, so the external value stays 20.
  EXPECT_EQ(storage[1], 20);
  delete[] storage;
}

// SetOwner hands the block to the array, so the block must come from new[]. Both the destructor
// and growth then release it.
TEST(DynamicArrayTest, AdoptedStorageOwnedLaterIsReleasedAsNewArray) {
  DynamicArray<int> kept(new int[3]{1, 2, 3}, 3);
  kept.SetOwner(true);  // released with delete[] by the destructor
  DynamicArray<int> grown(new int[2]{4, 5}, 2);
  grown.SetOwner(true);
  grown[2] = 6;  // growth releases the adopted block
  EXPECT_EQ(grown[0], 4);
  EXPECT_EQ(grown[2], 6);
}

TEST(DynamicArrayTest, NonGrowableArrayRefusesAccessPastTheEnd) {
  DynamicArray<int> array(3);
  array[2] = 7;
  array.SetGrowable(false);
  int* storage = array.Data();
  // With growth off, index 3 of 3 throws and leaves the block, the capacity and the contents
  // untouched.
  EXPECT_EQ(FailureOf([&] { array[3] = 1; }),
            "IndexOutOfBoundsException  -  Array is not allowed to grow.");
  EXPECT_EQ(array.Data(), storage);
  EXPECT_EQ(array.Capacity(), 3u);
  EXPECT_EQ(array[2], 7);
}

TEST(DynamicArrayTest, MakeNewReportsAnImpossibleAllocation) {
  DynamicArray<Huge> array;
  // The figure reported is the element count asked of MakeNew. For EnsureSize(2147483647), which
  // is above 1024, growth adds 1024 to give 2147484671.
  EXPECT_EQ(FailureOf([&] { delete array.MakeNew(4294967295u); }),
            "Memory Exception  -  Unable to allocate 4294967295 bytes in DynamicArray::MakeNew()");
  EXPECT_EQ(FailureOf([&] { array.EnsureSize(2147483647u); }),
            "Memory Exception  -  Unable to allocate 2147484671 bytes in DynamicArray::MakeNew()");
  // Both failures leave the array empty.
  EXPECT_EQ(array.Capacity(), 0u);
}

TEST(DynamicArrayTest, IndexesBeyondThe32BitSizesFailInsteadOfWrapping) {
  const std::string beyond =
      "Memory Exception  -  Unable to allocate 4294967296 bytes in DynamicArray::MakeNew()";
  DynamicArray<int> array;
  // Index UINT32_MAX needs 2^32 elements, one more than 32 bits hold, and the count is reported as
  // 4294967296 instead of wrapping to 0.
  EXPECT_EQ(FailureOf([&] { array[UINT32_MAX] = 1; }), beyond);
  EXPECT_EQ(array.Capacity(), 0u);
  List<int> empty;
  // The index from Count() - 1 on an empty list fails with the same 2^32 request.
  EXPECT_EQ(FailureOf([&] { *empty.Get(empty.Count() - 1) = 1; }), beyond);
  const int source[] = {1, 2};
  DynamicArray<int> target(2);
  // Placing 2 elements at UINT32_MAX - 1 ends at 2^32, and the failure leaves the capacity at 2.
  EXPECT_EQ(FailureOf([&] { target.CopyOntoArray(source, 2, UINT32_MAX - 1); }), beyond);
  EXPECT_EQ(target.Capacity(), 2u);
  target.SetGrowable(false);
  // With growth off, the same index is refused as out of bounds rather than reported as an
  // allocation failure.
  EXPECT_EQ(FailureOf([&] { target[UINT32_MAX] = 1; }),
            "IndexOutOfBoundsException  -  Array is not allowed to grow.");
  DynamicArray<Huge> huge;  // growth near the top is held to 2^32 - 1 elements
  // A request of UINT32_MAX would grow by 1024 past 32 bits, and the cap brings it to 4294967295.
  EXPECT_EQ(FailureOf([&] { huge.GetPointer(UINT32_MAX - 1); }),
            "Memory Exception  -  Unable to allocate 4294967295 bytes in DynamicArray::MakeNew()");
}

TEST(DynamicArrayTest, InvalidRawStorageIsRefused) {
  OpenArray array(2);
  // A null list with a nonzero length is refused by SetRawList, CopyOntoArray and CopyVolatile
  // alike, and the array keeps its capacity of 2.
  EXPECT_EQ(FailureOf([&] { array.SetRawList(nullptr, 2); }),
            "NotInitializedException  -  An array with an invalid length has been passed to "
            "DynamicArray::SetRawList");
  EXPECT_EQ(array.Capacity(), 2u);
  EXPECT_EQ(FailureOf([&] { array.CopyOntoArray(nullptr, 2, 0); }),
            "NotInitializedException  -  An array with an invalid length has been passed to "
            "DynamicArray::CopyOntoArray");
  OpenArray broken;
  broken.Corrupt();
  EXPECT_EQ(FailureOf([&] { array.CopyVolatile(broken); }),
            "NotInitializedException  -  An array with an invalid length has been passed to "
            "DynamicArray::CopyVolatile");
  EXPECT_EQ(array.Capacity(), 2u);
  // Resetting broken to a null list of length 0 gives it a consistent state before its destructor
  // runs.
  broken.SetRawList(nullptr, 0);
}

TEST(DynamicArrayTest, CopyOntoArrayGrowsAndPlacesElements) {
  const int source[] = {7, 8, 9};
  DynamicArray<int> array(2);
  array.CopyOntoArray(source, 3, 2);
  EXPECT_EQ(array.Capacity(), 10u);  // EnsureSize(5)
  EXPECT_EQ(array[2], 7);
  EXPECT_EQ(array[4], 9);
}

TEST(DynamicArrayTest, CopyOntoArrayFromItselfSurvivesGrowth) {
  DynamicArray<int> array(2);
  array[0] = 1;
  array[1] = 2;
  // The source pointer is the array's own block, and EnsureSize(4) replaces that block; the values
  // still arrive at indexes 2 and 3.
  array.CopyOntoArray(array.Data(), 2, 2);
  EXPECT_EQ(array[2], 1);
  EXPECT_EQ(array[3], 2);
}

TEST(DynamicArrayTest, AssignmentCopiesTheElements) {
  DynamicArray<int> source(3);
  source[0] = 5;
  DynamicArray<int> copy;
  // Assignment copies into owned storage, so a write to the copy leaves source[0] at 5.
  copy = source;
  copy[0] = 6;
  EXPECT_EQ(source[0], 5);
  EXPECT_TRUE(copy.OwnsData());
  EXPECT_EQ(copy.Capacity(), 6u);  // copied through EnsureSize(3)
}

TEST(DynamicArrayTest, SharingRefersToTheOtherStorage) {
  DynamicArray<int> source(3);
  DynamicArray<int> shared;
  // With true, this overload shares the source's block without owning it.
  shared.SetEquals(source, true);
  EXPECT_EQ(shared.Data(), source.Data());
  EXPECT_FALSE(shared.OwnsData());
  shared[1] = 9;
  EXPECT_EQ(source[1], 9);
}

TEST(DynamicArrayTest, VolatileSourceHandsOverItsStorage) {
  DynamicArray<int> source(3);
  source[0] = 4;
  source.SetVolatile(true);
  int* storage = source.Data();
  // A copy made from a volatile source takes over its block and ownership and keeps the volatile
  // flag. The source is left empty and not owning.
  DynamicArray<int> target(source);
  EXPECT_EQ(target.Data(), storage);
  EXPECT_TRUE(target.OwnsData());
  EXPECT_TRUE(target.IsVolatile());
  EXPECT_EQ(source.Capacity(), 0u);
  EXPECT_EQ(source.Data(), nullptr);
  EXPECT_FALSE(source.OwnsData());
}

TEST(DynamicArrayTest, SetEqualsTakesTheFlagsOfTheOther) {
  DynamicArray<int> source(2);
  source.SetGrowable(false);
  DynamicArray<int> target;
  target = source;
  EXPECT_FALSE(target.CanGrow());
  // Assignment takes the source's growth flag, and the capacity of 4 comes from EnsureSize(2).
  EXPECT_EQ(target.Capacity(), 4u);
}

TEST(DynamicArrayTest, CopiesSucceedWhateverTheGrowthFlags) {
  struct Case {
    bool targetGrows;
    bool sourceGrows;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.targetGrows << " source " << c.sourceGrows);
    DynamicArray<int> source(8);
    source[7] = 70;
    source.SetGrowable(c.sourceGrows);
    DynamicArray<int> target(2);
    target.SetGrowable(c.targetGrows);
    // Even a non-growable target of 2 receives all 8 elements, and then it carries the source's
    // flag.
    target = source;
    EXPECT_EQ(target[7], 70);
    EXPECT_EQ(target.CanGrow(), c.sourceGrows);
    DynamicArray<int> copy(source);
    EXPECT_EQ(copy[7], 70);
    EXPECT_EQ(copy.CanGrow(), c.sourceGrows);
  }
}

TEST(DynamicArrayTest, SetEqualsOverExternalData) {
  int external[] = {1, 2, 3};
  DynamicArray<int> copied;
  // In the pointer overload, true makes an owned copy and false refers to the external block.
  copied.SetEquals(external, 3, true);
  EXPECT_NE(copied.Data(), external);
  EXPECT_EQ(copied[2], 3);
  DynamicArray<int> shared;
  shared.SetEquals(external, 3, false);
  EXPECT_EQ(shared.Data(), external);
  EXPECT_FALSE(shared.OwnsData());
}

TEST(DynamicArrayTest, SetEqualsOverExternalDataTakesTheFlagsOfAPlainArray) {
  int external[] = {1, 2, 3};
  DynamicArray<int> array(1);
  array.SetGrowable(false);
  array.SetVolatile(true);
  // Copying from a plain pointer resets the flags to growable and not volatile, whatever they were
  // before.
  array.SetEquals(external, 3, true);
  EXPECT_EQ(array[2], 3);
  EXPECT_TRUE(array.CanGrow());
  EXPECT_FALSE(array.IsVolatile());
}

TEST(DynamicArrayTest, SetEqualsFailureWithoutCauseLeavesTheArray) {
  ShortOfMemoryCopyArray small(2);
  small[0] = 3;
  small.SetGrowable(false);
  DynamicArray<int> large(8);
  try {
    // Copy throws MemoryException here, which SetEquals reports as a NotInitializedException with
    // no cause. The capacity, the contents and the growth flag stay as they were.
    small.SetEquals(large, false);
    FAIL();
  } catch (const NotInitializedException& e) {
    EXPECT_EQ(e.GetMessage(), "An error has been detected in DynamicArray::SetEquals.");
    EXPECT_EQ(e.GetCause(), nullptr);
  }
  EXPECT_EQ(small.Capacity(), 2u);
  EXPECT_EQ(small[0], 3);
  EXPECT_FALSE(small.CanGrow());
}

TEST(DynamicArrayTest, SetEqualsCarriesANotInitializedCause) {
  FailingCopyArray target;
  DynamicArray<int> source(2);
  try {
    // When Copy throws a NotInitializedException, SetEquals keeps it as the cause of its own
    // exception.
    target.SetEquals(source, false);
    FAIL();
  } catch (const NotInitializedException& e) {
    EXPECT_EQ(e.GetMessage(), "An error has been detected in DynamicArray::SetEquals.");
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(e.GetCause()->GetMessage(), "inner failure");
  }
}

TEST(DynamicArrayTest, SubArraySharesTheStorage) {
  DynamicArray<int> array(6);
  // A view of 3 elements starting at index 2 writes through to the array.
  DynamicArray<int> view = array.SubArray(2, 3);
  EXPECT_EQ(view.Capacity(), 3u);
  EXPECT_FALSE(view.OwnsData());
  view[0] = 11;
  EXPECT_EQ(array[2], 11);
  // 5 + 2 runs past the 6 elements, so no view is made.
  EXPECT_THROW(array.SubArray(5, 2), IndexOutOfBoundsException);
}

TEST(DynamicArrayTest, CloneIsARealCopyEvenWhenVolatile) {
  DynamicArray<int> array(2);
  array[0] = 1;
  array.SetVolatile(true);
  // Clone copies the elements and leaves the volatile array its own storage, unlike the copy
  // constructor.
  std::unique_ptr<DynamicArray<int>> copy(array.Clone());
  EXPECT_NE(copy->Data(), array.Data());
  EXPECT_EQ((*copy)[0], 1);
  EXPECT_EQ(array.Capacity(), 2u);
}

TEST(DynamicArrayTest, MoveLeavesTheSourceEmpty) {
  DynamicArray<int> source(3);
  int* storage = source.Data();
  // Moving takes the block itself and leaves the source with a capacity of 0.
  DynamicArray<int> target(std::move(source));
  EXPECT_EQ(target.Data(), storage);
  EXPECT_EQ(source.Capacity(), 0u);  // NOLINT: checking the moved-from state
}

}  // namespace
}  // namespace kw
