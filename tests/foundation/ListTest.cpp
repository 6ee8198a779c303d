/*
 * Checks the array-backed List template: its cursor and wrap setting, checked positions, insertion
 * and removal at the cursor, searches, ordering and conversion to text. It also covers the ways
 * storage can be held: owned, borrowed from external memory, shared through SetEquals, or handed
 * over by a volatile or moved list. Failures are compared by the full exception text, and an empty
 * list gives a longer out-of-bounds message than a list with elements.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Exception.h"
#include "foundation/List.h"
#include "foundation/NewString.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

const char* const kOutOfBounds =
    "IndexOutOfBoundsException  -  Position out of object list bounds.";
const char* const kEmpty =
    "IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.";
const char* const kStep = "IndexOutOfBoundsException  -  Step is beyond list boundaries.";
const char* const kNotFound =
    "ItemNotFoundException  -  None of the items requested could be found.";

// A Room argument reserves capacity without adding elements, while a single int becomes the one
// element. A list over an external array does not own it; copying that list gives owned storage,
// so writing to the copy leaves the array unchanged.
TEST(ListTest, ConstructionForms) {
  EXPECT_TRUE(List<int>().IsEmpty());
  List<int> room(Room{50});
  EXPECT_EQ(room.Count(), 0u);
  EXPECT_EQ(room.Capacity(), 50u);
  List<int> one(7);
  EXPECT_EQ(one, (List<int>{7}));
  int external[] = {1, 2, 3};
  List<int> view(external, 3);
  EXPECT_EQ(view.Count(), 3u);
  EXPECT_FALSE(view.OwnsData());
  List<int> copy(view);  // a copy of external storage owns its elements
  copy[0] = 9;
  EXPECT_EQ(external[0], 1);
  EXPECT_TRUE(copy.OwnsData());
}

// LastIndex is 0 both for an empty list and for a one-element list, so it cannot tell them apart.
// Append returns the list, which allows chaining.
TEST(ListTest, CountAndLastIndex) {
  List<int> list;
  EXPECT_EQ(list.LastIndex(), 0u);
  list.Append(1).Append(2);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.LastIndex(), 1u);
}

// Get past the end of the storage enlarges it to 12 slots, but the count stays 0, so that slot is
// not part of the list.
TEST(ListTest, GetBeyondTheStorageGrowsWithoutCounting) {
  List<int> list;
  *list.Get(5) = 3;
  EXPECT_EQ(list.Capacity(), 12u);
  EXPECT_EQ(list.Count(), 0u);
}

// An empty list accepts only position 0. A refused SetPosition keeps the earlier position, and
// Current on an empty list throws.
TEST(ListTest, PositionChecks) {
  List<int> empty;
  empty.SetPosition(0);
  EXPECT_EQ(FailureOf([&] { empty.SetPosition(1); }), kEmpty);
  List<int> list{1, 2, 3};
  list.SetPosition(2);
  EXPECT_EQ(list.Current(), 3);
  EXPECT_EQ(FailureOf([&] { list.SetPosition(3); }), kOutOfBounds);
  EXPECT_EQ(list.GetPosition(), 2u);
  EXPECT_EQ(FailureOf([&] { empty.Current(); }), kEmpty);
}

// A step that would leave the list throws and keeps the cursor where it was. With wrap on, Next
// from the last element goes to 0, and Previous from 0 goes to the last.
TEST(ListTest, NavigationWithAndWithoutWrapping) {
  struct Case {
    const char* name;
    unsigned start;
    bool wraps;
    bool forward;
    int expected;  // -1: fails
  } cases[] = {
      {"next inside", 0, false, true, 1},       {"previous inside", 2, false, false, 1},
      {"next at last", 2, false, true, -1},     {"previous at first", 0, false, false, -1},
      {"next at last wraps", 2, true, true, 0}, {"previous at first wraps", 0, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List<int> list{10, 20, 30};
    list.SetWrap(c.wraps);
    list.SetPosition(c.start);
    auto step = [&] { c.forward ? list.Next() : list.Previous(); };
    if (c.expected < 0) {
      EXPECT_EQ(FailureOf(step), kStep);
      EXPECT_EQ(list.GetPosition(), c.start);
    } else {
      step();
      EXPECT_EQ(list.GetPosition(), static_cast<unsigned>(c.expected));
    }
  }
}

// Wrap is off unless SetWrap turns it on.
TEST(ListTest, FirstLastAndTheirTests) {
  List<int> list{1, 2, 3};
  list.Last();
  EXPECT_TRUE(list.IsLast());
  EXPECT_FALSE(list.IsFirst());
  list.First();
  EXPECT_TRUE(list.IsFirst());
  EXPECT_EQ(list.Current(), 1);
  EXPECT_TRUE(list.Wraps() == false);
}

// The cursor ends on the last inserted element for AFTER and on the first inserted element for
// BEFORE. After index 0, the items land at 1 and 2 and the cursor is 2; before index 2, they land
// at 2 and 3 and the cursor is 2.
TEST(ListTest, InsertCutsAtTheCursor) {
  struct Case {
    const char* name;
    unsigned cursor;
    LIST_INSERT_POSITION where;
    List<int> expected;
    unsigned expectedCursor;
  } cases[] = {
      {"after the first", 0, LIST_INSERT_AFTER, {1, 7, 8, 2, 3}, 2},
      {"before the first", 0, LIST_INSERT_BEFORE, {7, 8, 1, 2, 3}, 0},
      {"after the last", 2, LIST_INSERT_AFTER, {1, 2, 3, 7, 8}, 4},
      {"before the last", 2, LIST_INSERT_BEFORE, {1, 2, 7, 8, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List<int> list{1, 2, 3};
    list.SetPosition(c.cursor);
    list.Insert(List<int>{7, 8}, c.where);
    EXPECT_EQ(list, c.expected);
    EXPECT_EQ(list.GetPosition(), c.expectedCursor);
  }
}

// On an empty list, the items are placed from the start and the cursor stays at 0.
TEST(ListTest, InsertIntoAnEmptyListKeepsTheCursor) {
  List<int> list;
  list.Insert(List<int>{4, 5}, LIST_INSERT_AFTER);
  EXPECT_EQ(list, (List<int>{4, 5}));
  EXPECT_EQ(list.GetPosition(), 0u);
}

// Inserting a list into itself works from a copy taken first, so {1,2} inserted after position 0
// gives {1,1,2,2}.
TEST(ListTest, InsertOfItselfUsesACopy) {
  List<int> list{1, 2};
  list.Insert(list, LIST_INSERT_AFTER);
  EXPECT_EQ(list, (List<int>{1, 1, 2, 2}));
}

// The cursor moves back one, or stays at 0 if it was already first. Removing at 1 from {1,2,3}
// leaves {1,3} with the cursor at 0.
TEST(ListTest, RemoveCurrentMovesTheCursorBack) {
  List<int> list{1, 2, 3};
  list.SetPosition(1);
  list.RemoveCurrent();
  EXPECT_EQ(list, (List<int>{1, 3}));
  EXPECT_EQ(list.GetPosition(), 0u);
  list.RemoveCurrent();
  EXPECT_EQ(list, (List<int>{3}));
  EXPECT_EQ(list.GetPosition(), 0u);
  list.RemoveCurrent();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(FailureOf([&] { list.RemoveCurrent(); }), kEmpty);
}

// The arguments are a start and a count. Start may equal Count only when the count is 0, and any
// range that runs past the end throws.
TEST(ListTest, SubListChecksBothEnds) {
  List<int> list{1, 2, 3, 4};
  EXPECT_EQ(list.SubList(1, 2), (List<int>{2, 3}));
  EXPECT_EQ(list.SubList(0, 4), list);
  EXPECT_TRUE(list.SubList(4, 0).IsEmpty());
  EXPECT_EQ(FailureOf([&] { list.SubList(3, 2); }), kOutOfBounds);
  EXPECT_EQ(FailureOf([&] { list.SubList(4, 1); }), kOutOfBounds);
  EXPECT_EQ(FailureOf([&] { List<int>().SubList(0, 1); }), kEmpty);
}

// Both positions are checked against the count.
TEST(ListTest, SwapExchangesCheckedPositions) {
  List<int> list{1, 2, 3};
  list.Swap(0, 2);
  EXPECT_EQ(list, (List<int>{3, 2, 1}));
  EXPECT_EQ(FailureOf([&] { list.Swap(0, 3); }), kOutOfBounds);
  EXPECT_EQ(FailureOf([&] { List<int>().Swap(0, 0); }), kEmpty);
}

// The start position and direction do not change the result: each call returns the first match
// from the front, so the 2 at index 3 is never reported. A missing item, or an empty list, throws
// ItemNotFoundException rather than an index error.
TEST(ListTest, SearchesScanFromTheStartWhateverTheArguments) {
  List<int> list{5, 2, 7, 2};
  EXPECT_EQ(list.Find(2), 1u);
  EXPECT_EQ(list.Find(2, 3, LIST_FORWARD), 1u);
  EXPECT_EQ(list.Find(2, 3, LIST_BACKWARD), 1u);
  EXPECT_EQ(list.FindAnyOf(List<int>{7, 2}, 3, LIST_BACKWARD), 1u);
  EXPECT_EQ(FailureOf([&] { list.Find(9); }), kNotFound);
  EXPECT_EQ(FailureOf([&] { list.FindAnyOf(List<int>{8, 9}); }), kNotFound);
  EXPECT_EQ(FailureOf([&] { List<int>().Find(1); }), kNotFound);
}

// A list argument must appear as a contiguous run in the same order, so {3,1} is not found. A
// longer list is not contained, and neither is the empty list.
TEST(ListTest, ContainsAndCountOf) {
  List<int> list{1, 2, 3, 2};
  EXPECT_TRUE(list.Contains(3));
  EXPECT_FALSE(list.Contains(4));
  EXPECT_TRUE(list.Contains(List<int>{2, 3}));
  EXPECT_FALSE(list.Contains(List<int>{3, 1}));
  EXPECT_FALSE(list.Contains(List<int>{1, 2, 3, 2, 1}));
  EXPECT_FALSE(list.Contains(List<int>()));
  EXPECT_EQ(list.CountOf(2), 2u);
  EXPECT_EQ(list.CountOf(5), 0u);
}

// Subtraction removes every occurrence of each item on the right, so {1,2,1,3} - {1} is {2,3}.
TEST(ListTest, AppendPlusAndMinus) {
  List<int> list{1, 2};
  list += 3;
  list += List<int>{4};
  EXPECT_EQ(list, (List<int>{1, 2, 3, 4}));
  EXPECT_EQ(List<int>({1}) + List<int>({2, 3}), (List<int>{1, 2, 3}));
  EXPECT_EQ(List<int>({1, 2}) - List<int>({2}), (List<int>{1}));
  EXPECT_EQ(List<int>({1, 2, 1, 3}) - List<int>({1}), (List<int>{2, 3}));
  List<unsigned char> bytes{'a', 'b', 'a', 'c'};
  EXPECT_EQ(bytes - List<unsigned char>{'a'}, (List<unsigned char>{'b', 'c'}));
}

// The list is filled to its capacity, so the next Append must grow the storage while its argument
// still refers into the old storage. The appended copy must still read "first".
TEST(ListTest, AppendOfAnOwnElementSurvivesGrowth) {
  List<NewString> list{"first"};
  while (list.Count() < list.Capacity()) list.Append(NewString("x"));
  list.Append(list[0]);
  EXPECT_EQ(list[list.LastIndex()], "first");
}

// For numbers, Join adds the elements and the separators: {1,2,3} with 1 gives 1+1+2+1+3 = 8, and
// an empty list gives the separator alone. Join leaves the cursor where it was.
TEST(ListTest, JoinCombinesWithTheSeparator) {
  EXPECT_EQ(List<int>({1, 2, 3}).Join(0), 6);
  EXPECT_EQ(List<int>({1, 2, 3}).Join(1), 8);
  EXPECT_EQ(List<int>().Join(10), 10);
  EXPECT_EQ(List<NewString>({"a", "b", "c"}).Join(", "), "a, b, c");
  List<int> list{1, 2, 3};
  list.SetPosition(1);
  list.Join(0);
  EXPECT_EQ(list.GetPosition(), 1u);
}

// Lists of equal length order by their first differing element. The empty list is less than {1},
// while {1,2,3} is less than {1,2}.
TEST(ListTest, EqualityAndOrdering) {
  struct Case {
    List<int> left;
    List<int> right;
    bool equal;
    bool less;
    bool greater;
  } cases[] = {
      {{}, {}, true, false, false},
      {{}, {1}, false, true, false},
      {{1}, {}, false, false, true},
      {{1, 2}, {1, 2}, true, false, false},
      {{1, 2, 3}, {1, 2}, false, true, false},  // the longer list is the lesser
      {{1, 2}, {1, 2, 3}, false, false, true},
      {{1, 2}, {1, 3}, false, true, false},
      {{1, 3}, {1, 2}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.left) + " vs " + testing::PrintToString(c.right));
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
    EXPECT_EQ(c.left < c.right, c.less);
    EXPECT_EQ(c.left > c.right, c.greater);
  }
}

// Compare returns 0 when one list is a prefix of the other, and the ordering operators then decide
// by length.
TEST(ListTest, CompareReadsOnlyTheCommonLength) {
  // Exact-size external storage: a read past the shorter list would be caught.
  std::unique_ptr<int[]> shortStorage(new int[2]{1, 2});
  List<int> shorter(shortStorage.get(), 2);
  List<int> longer{1, 2, 3};
  EXPECT_EQ(longer.Compare(shorter), 0);
  EXPECT_FALSE(longer > shorter);
  EXPECT_TRUE(shorter > longer);
}

// Comparing lists of NewString gives the same result as comparing the differing characters as
// bytes.
TEST(ListTest, ListsOfNewStringCompareByText) {
  List<NewString> left{"ab", "x"};
  List<NewString> right{"ab", "x"};
  EXPECT_EQ(left, right);
  right[1] = "y";
  EXPECT_NE(left, right);
  EXPECT_EQ(left.Compare(right), List<unsigned char>({'x'}).Compare(List<unsigned char>({'y'})));
}

// Copying duplicates each NewString, so appending to an element of the copy leaves the original
// unchanged. Removing from the middle of 100 elements leaves the rest findable.
TEST(ListTest, ListsOfNewStringCopyTheirElements) {
  List<NewString> list;
  for (int i = 0; i < 100; ++i) list.Append(NewString("item"));
  List<NewString> copy(list);
  copy[0].Append('!');
  EXPECT_EQ(list[0], "item");
  EXPECT_EQ(copy[0], "item!");
  list.SetPosition(50);
  list.RemoveCurrent();
  EXPECT_EQ(list.Count(), 99u);
  EXPECT_EQ(list.Find(NewString("item")), 0u);
}

// Casting to List<NewString> writes each element as text: 2.0 as "2", bools as "1" and "0", and
// characters as themselves.
TEST(ListTest, ConversionToTexts) {
  struct Case {
    const char* name;
    List<NewString> texts;
    List<NewString> expected;
  } cases[] = {
      {"int", static_cast<List<NewString>>(List<int>{1, -20}), {"1", "-20"}},
      {"double", static_cast<List<NewString>>(List<double>{1.5, 2}), {"1.5", "2"}},
      {"bool", static_cast<List<NewString>>(List<bool>{true, false}), {"1", "0"}},
      {"characters", static_cast<List<NewString>>(List<unsigned char>{'a', 'b'}), {"a", "b"}},
      {"texts", List<NewString>{"x", "y"}.ToNewStringList(), {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.texts, c.expected);
  }
}

// Reverse throws and leaves the elements in place.
TEST(ListTest, ReverseIsNotImplemented) {
  List<int> list{1, 2};
  EXPECT_EQ(FailureOf([&] { list.Reverse(); }),
            "NotImplementedException  -  List<LIST_ARRAY_OBJ_TYPE>::Reverse not implemented");
  EXPECT_EQ(list, (List<int>{1, 2}));
}

// Assignment copies the count, cursor and wrap. Assigning a one-element list to a five-element one
// leaves exactly one element.
TEST(ListTest, CopiesTakeCountCursorAndWrap) {
  List<int> list{1, 2, 3};
  list.SetPosition(2);
  list.SetWrap(true);
  List<int> copy;
  copy = list;
  EXPECT_EQ(copy, list);
  EXPECT_EQ(copy.GetPosition(), 2u);
  EXPECT_TRUE(copy.Wraps());
  List<int> longer{9, 9, 9, 9, 9};
  longer = List<int>{4};
  EXPECT_EQ(longer, (List<int>{4}));
}

// With true, view shares list's storage instead of copying it, so a write through view shows in
// list. view is declared after list, so it is destroyed first.
TEST(ListTest, SharingTakesTheOtherCount) {
  List<int> list{1, 2, 3};
  List<int> view;
  view.SetEquals(list, true);
  EXPECT_EQ(view, list);
  EXPECT_FALSE(view.OwnsData());
  view[0] = 7;
  EXPECT_EQ(list[0], 7);
}

// Copying from a volatile list takes its elements and leaves the source empty with no capacity.
TEST(ListTest, VolatileListHandsOverItsElements) {
  List<int> source{1, 2, 3};
  source.SetVolatile(true);
  List<int> target(source);
  EXPECT_EQ(target, (List<int>{1, 2, 3}));
  EXPECT_TRUE(source.IsEmpty());
  EXPECT_EQ(source.Capacity(), 0u);
}

// The storage pointer itself passes to the target. The source is left empty, but it can still be
// assigned to.
TEST(ListTest, MoveTakesTheStorage) {
  List<NewString> source{"a", "b"};
  const NewString* storage = source.Data();
  List<NewString> target(std::move(source));
  EXPECT_EQ(target.Data(), storage);
  EXPECT_EQ(target.Count(), 2u);
  EXPECT_TRUE(source.IsEmpty());  // NOLINT: checking the moved-from state
  source = std::move(target);
  EXPECT_EQ(source.Count(), 2u);
}

// Clone and MakeNew return new objects owned by the caller, which unique_ptr deletes. MakeNew
// gives an empty list with the capacity requested.
TEST(ListTest, CloneCopiesElementsAndCursor) {
  List<int> list{1, 2, 3};
  list.SetPosition(1);
  std::unique_ptr<List<int>> copy(list.Clone());
  EXPECT_EQ(*copy, list);
  EXPECT_EQ(copy->GetPosition(), 1u);
  std::unique_ptr<List<int>> made(list.MakeNew(4));
  EXPECT_EQ(made->Capacity(), 4u);
  EXPECT_TRUE(made->IsEmpty());
}

// Inner lists are copied too, so changing copy[0] leaves table[0] unchanged. Join with a list
// separator concatenates, so {1,2}, {0} and {3} become {1,2,0,3}.
TEST(ListTest, ListsOfLists) {
  List<List<int>> table;
  table.Append(List<int>{1, 2});
  table.Append(List<int>{3});
  List<List<int>> copy(table);
  copy[0].Append(9);
  EXPECT_EQ(table[0], (List<int>{1, 2}));
  EXPECT_EQ(table.Join(List<int>{0}), (List<int>{1, 2, 0, 3}));
}

}  // namespace
}  // namespace kw
