/*
 * Tests ObjectList, the cursor-based list of Serializable pointers, and the types built on it:
 * ObjectQueue, ObjectStack and the name-sorted KeyedObjectList. An owning list stores clones and
 * inserts them after the cursor. It grows from 10 slots by doubling, and on removal it either
 * hands the object back or deletes it. A non-owning list stores the pointers it is given. Counted
 * tracks live instances, and the fixture checks after every test that none are left. Serialization
 * tests cover writing the name and then each element, reading back through a prototype or a
 * factory, and leaving the list unchanged when reading fails.
 */
#include "serialization/ObjectList.h"

#include <memory>

#include <gtest/gtest.h>

#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"
#include "serialization/Factory.h"
#include "serialization/KeyedObjectList.h"
#include "serialization/ObjectQueue.h"
#include "serialization/ObjectStack.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Counts live instances, to see what the lists copy and delete.
class Counted : public Serializable {
 public:
  // The default name is empty. The type "Counted" is the key under which CountedFactory registers
  // its prototype.
  explicit Counted(const char* name = "") {
    SetName(name);
    SetType("Counted");
    ++alive;
  }
  // The copy constructor also counts, so clones made by owning lists show up in alive.
  Counted(const Counted& other) : Serializable(other), value(other.value) { ++alive; }
  ~Counted() override { --alive; }
  Counted* Clone() const override { return new Counted(*this); }
  AttributeList GetAllMembers(const SerializationParser*) const override {
    AttributeList members;
    members.Add("value", value);
    return members;
  }
  void SetAllMembers(const AttributeList& members, const SerializationParser*) override {
    value = members.Find("value").GetValue();
  }

  String value;
  // The number of instances currently alive. TearDown requires it to be zero after every test.
  static inline int alive = 0;
};

// Uses operator[], which throws for an index at or past Count().
String NameAt(const ObjectList& list, int i) { return list[i]->GetName(); }

String Names(const ObjectList& list) {
  String names;
  for (int i = 0; i < list.Count(); ++i) names += NameAt(list, i);
  return names;
}

class ObjectListTest : public testing::Test {
 protected:
  // Runs after the test body, once all its locals are destroyed. Any clone a list failed to delete
  // therefore shows as a nonzero count.
  void TearDown() override { EXPECT_EQ(Counted::alive, 0); }
};

TEST_F(ObjectListTest, AddsCopiesAfterTheCursor) {
  {
    Counted a("a"), b("b"), c("c");
    ObjectList list;
    EXPECT_EQ(list.GetPosition(), -1);
    // An owning list stores a clone, so the returned pointer differs from &a.
    Serializable* stored = list.Add(&a);
    EXPECT_NE(stored, &a);
    list.Add(&c);
    list.SetPosition(0);
    // With the cursor on "a" at 0, b goes in after it, between a and c. The cursor then moves onto
    // the new item at 1.
    list.Add(&b);
    EXPECT_EQ(Names(list), "abc");
    EXPECT_EQ(list.GetPosition(), 1);
    // The three locals plus the three clones held by the list.
    EXPECT_EQ(Counted::alive, 6);
  }
}

TEST_F(ObjectListTest, GrowsByDoublingFromTen) {
  Counted item;
  ObjectList list;
  // A new list has no slots. The first Add allocates 10.
  EXPECT_EQ(list.Capacity(), 0);
  list.Add(&item);
  EXPECT_EQ(list.Capacity(), 10);
  for (int i = 1; i < 10; ++i) list.Add(&item);
  EXPECT_TRUE(list.IsFull());
  // The eleventh item doubles the capacity from 10 to 20. The 21st item, added when i is 20 in the
  // next loop, doubles it again to 40.
  list.Add(&item);
  EXPECT_EQ(list.Capacity(), 20);
  for (int i = 11; i < 21; ++i) list.Add(&item);
  EXPECT_EQ(list.Capacity(), 40);
  // Resize adds the given number of slots to the capacity: 40 + 5 = 45.
  list.Resize(5);
  EXPECT_EQ(list.Capacity(), 45);
}

TEST_F(ObjectListTest, ListThatMayNotGrowFailsWhenFull) {
  Counted item;
  // The argument is the starting number of slots. The single slot is filled by the first Add.
  ObjectList list(1);
  list.SetGrowable(false);
  list.Add(&item);
  // With growth turned off, a full list throws and the count stays at 1.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Add(&item); }),
            "IndexOutOfBoundsException  -  List can't grow.");
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ObjectListTest, RemoveGivesTheObjectOrDeletesIt) {
  Counted a("a"), b("b"), c("c");
  ObjectList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.SetPosition(1);
  // A null argument takes the item at the cursor. The false flag gives ownership to the caller,
  // and the cursor steps back from 1 to 0.
  std::unique_ptr<Serializable> taken(list.Remove(nullptr, false));
  EXPECT_EQ(taken->GetName(), "b");
  EXPECT_EQ(list.GetPosition(), 0);
  // With true, the item is deleted and null is returned. Removing "a" at 0 moves the cursor to -1,
  // before the first item.
  EXPECT_EQ(list.Remove(nullptr, true), nullptr);
  EXPECT_EQ(list.GetPosition(), -1);
  EXPECT_EQ(Names(list), "c");
  // With the cursor at -1 there is no item to remove, so Remove throws.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Remove(); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
}

TEST_F(ObjectListTest, CursorStopsOneStepPastEitherEnd) {
  Counted a("a"), b("b");
  ObjectList list;
  list.Add(&a);
  list.Add(&b);
  list.BeforeFirst();
  // Before the first item, Current returns null rather than throwing.
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.Next()->GetName(), "a");
  EXPECT_TRUE(list.IsFirst());
  EXPECT_EQ(list.Next()->GetName(), "b");
  EXPECT_TRUE(list.IsLast());
  // Next past the last item returns null and stops at Count(), here 2, so repeated calls stay put.
  // Previous stops at -1 in the same way.
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.GetPosition(), 2);
  list.SetPosition(0);
  EXPECT_EQ(list.Previous(), nullptr);
  EXPECT_EQ(list.Previous(), nullptr);
  EXPECT_EQ(list.GetPosition(), -1);
  // On a list of two items, SetPosition rejects 3.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.SetPosition(3); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
}

TEST_F(ObjectListTest, BoundsChecks) {
  Counted a("a");
  ObjectList list;
  list.Add(&a);
  // Get checks against the capacity, so slot 5 of the 10 is an empty slot that returns null, while
  // 10 and -1 throw. operator[] checks against the item count instead.
  EXPECT_EQ(list.Get(5), nullptr);  // a free slot
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Get(10); }),
            "IndexOutOfBoundsException  -  Position out of array bounds.");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list.Get(-1); }),
            "IndexOutOfBoundsException  -  Position out of array bounds.");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { list[1]; }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  // Null is refused with its own exception.
  EXPECT_EQ(FailureOf<NullPointerException>([&] { list.Add(nullptr); }),
            "NullPointerException  -  A null object cannot be added to an ObjectList.");
}

TEST_F(ObjectListTest, CopiesAreDeepWhenOwningAndSharedOtherwise) {
  Counted a("a"), b("b");
  ObjectList owning;
  owning.Add(&a);
  owning.Add(&b);
  // Copying an owning list clones each element.
  ObjectList copy(owning);
  EXPECT_NE(copy[0], owning[0]);
  EXPECT_EQ(Names(copy), "ab");
  ObjectList shared;
  // A non-owning list stores and copies the given pointer as it is.
  shared.SetOwner(false);
  EXPECT_EQ(shared.Add(&a), &a);
  ObjectList sharedCopy;
  sharedCopy = shared;
  EXPECT_EQ(sharedCopy[0], &a);
  ObjectList moved(std::move(copy));
  EXPECT_EQ(Names(moved), "ab");
  // The moved-from list is left empty.
  EXPECT_TRUE(copy.IsEmpty());
}

TEST_F(ObjectListTest, ReverseAndAppendAList) {
  Counted a("a"), b("b"), c("c");
  ObjectList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Reverse();
  EXPECT_EQ(Names(list), "cba");
  list.SetPosition(0);
  // The result "cbacba" shows that += appends at the end even with the cursor at 0. It also copes
  // with appending a list to itself.
  list += list;
  EXPECT_EQ(Names(list), "cbacba");
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  // Clear also puts the cursor back before the first item.
  EXPECT_EQ(list.GetPosition(), -1);
}

TEST_F(ObjectListTest, QueueIsFirstInFirstOutAndStackLastInFirstOut) {
  Counted a("a"), b("b"), c("c");
  ObjectQueue queue;
  ObjectStack stack;
  for (Counted* item : {&a, &b, &c}) {
    queue.Push(item);
    stack.Push(item);
  }
  // The queue puts each new item at the front and the stack puts it at the back. Peek and Pop then
  // both take the last item: the oldest for the queue, the newest for the stack.
  EXPECT_EQ(Names(queue), "cba");
  EXPECT_EQ(Names(stack), "abc");
  EXPECT_EQ(queue.Peek()->GetName(), "a");
  EXPECT_EQ(stack.Peek()->GetName(), "c");
  std::unique_ptr<Serializable> first(queue.Pop());
  std::unique_ptr<Serializable> last(stack.Pop());
  EXPECT_EQ(first->GetName(), "a");
  EXPECT_EQ(last->GetName(), "c");
  ObjectQueue empty;
  // On an empty list Peek returns null, while Pop throws.
  EXPECT_EQ(empty.Peek(), nullptr);
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { empty.Pop(); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
}

TEST_F(ObjectListTest, KeyedListKeepsNamesSortedAndFindsThem) {
  Counted ab("ab"), abc("abc"), b("b"), a("a");
  KeyedObjectList list;
  // Items are added out of order, and each Add places its item by name.
  for (Counted* item : {&b, &ab, &a, &abc}) list.Add(item);
  EXPECT_EQ(Names(list), "abc" "ab" "a" "b");  // a prefix sorts after the longer text
  EXPECT_EQ(list.Find("ab")->GetName(), "ab");
  // IndexOf returns -1 for an absent name, whereas Find throws with an empty message.
  EXPECT_EQ(list.IndexOf("abc"), 0);
  EXPECT_EQ(list.IndexOf("x"), -1);
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { list.Find("x"); }),
            "ItemNotFoundException  -  ");
  Counted other("b");
  other.value = "new";
  // With the false flag, the stored "b" and its empty value are kept. With true, it is replaced by
  // a clone of other, and the count stays at 4 either way.
  list.Add(&other, false);
  EXPECT_EQ(static_cast<Counted*>(list.Find("b"))->value, "");
  list.Add(&other, true);
  EXPECT_EQ(static_cast<Counted*>(list.Find("b"))->value, "new");
  EXPECT_EQ(list.Count(), 4);
  // The argument is the local ab, not the stored clone, so the keyed Remove locates the matching
  // item rather than comparing addresses.
  list.Remove(&ab);
  EXPECT_EQ(Names(list), "abc" "a" "b");
  // Once ab is gone, a second Remove finds nothing and throws.
  EXPECT_EQ(FailureOf<ItemNotFoundException>([&] { list.Remove(&ab); }),
            "ItemNotFoundException  -  ");
}

TEST_F(ObjectListTest, SerializesItsNameAndEachElement) {
  Counted a("a");
  a.value = "1";
  ObjectList list;
  list.SetName("L");
  list.Add(&a);
  const AttributeList members = list.GetAllMembers(nullptr);
  ASSERT_EQ(members.Count(), 1);
  // The list writes exactly one member, SERIALIZED_OBJECT_LIST. Its value is a sequence of texts:
  // the list name first, then each element's full serialized text.
  SerializedObject items(members.Find("SERIALIZED_OBJECT_LIST").GetValue());
  EXPECT_EQ(items.Next().ToString(), "L");
  EXPECT_EQ(items.Next(), a.Serialize());
  EXPECT_FALSE(items.HasMore());
}

TEST_F(ObjectListTest, ReadsBackWithAPrototype) {
  Counted a("a"), b("b");
  a.value = "1";
  b.value = "2";
  ObjectList list;
  list.SetName("L");
  list.Add(&a);
  list.Add(&b);
  ObjectList back;
  Counted prototype;
  prototype.value = "untouched";
  // Each element is built from the prototype and filled from its own text. The prototype itself
  // keeps "untouched".
  back.Deserialize(nullptr, list.Serialize(), prototype);
  EXPECT_EQ(back.GetName(), "L");
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(static_cast<Counted*>(back[0])->value, "1");
  EXPECT_EQ(static_cast<Counted*>(back[1])->value, "2");
  EXPECT_EQ(prototype.value, "untouched");
  // Serializing the copy that was read back gives exactly the original text.
  EXPECT_EQ(back.Serialize(), list.Serialize());
}

TEST_F(ObjectListTest, QueueReadsBackInTheSameOrder) {
  Counted a("a"), b("b");
  ObjectQueue queue;
  queue.Push(&a);
  queue.Push(&b);
  ObjectQueue back;
  back.Deserialize(nullptr, queue.Serialize(), Counted());
  // The stored order "ba" is read back as it was written, not pushed again item by item.
  EXPECT_EQ(Names(back), "ba");
}

class CountedFactory : public Factory {
 public:
  CountedFactory() : Factory("CountedFactory") {}

 private:
  // Every Counted has the type "Counted", so this one prototype serves each element whatever its
  // name.
  void Populate() override { AddPrototype(Counted("Counted")); }
};

TEST_F(ObjectListTest, ReadsBackWithAFactory) {
  Counted a("a");
  a.value = "1";
  ObjectList list;
  list.Add(&a);
  CountedFactory factory;
  ObjectList back;
  // The factory picks each element's prototype from the TYPE in its text, and the element keeps
  // its own name "a".
  back.Deserialize(nullptr, list.Serialize(), factory);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(static_cast<Counted*>(back[0])->value, "1");
  EXPECT_EQ(back[0]->GetName(), "a");
}

TEST_F(ObjectListTest, ReadingWithoutPrototypeFailsAndKeepsTheList) {
  Counted a("a");
  ObjectList list;
  list.Add(&a);
  const SerializedObject text = list.Serialize();
  ObjectList target;
  target.Add(&a);
  // With neither a prototype nor a factory, Deserialize throws before touching the list, so the
  // one existing item remains.
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { target.Deserialize(text); }),
            "NotInitializedException  -  Neither a prototype nor a factory has been given for "
            "reading an ObjectList.");
  EXPECT_EQ(target.Count(), 1);
}

TEST_F(ObjectListTest, MalformedElementLeavesTheListAsItWas) {
  Counted a("a");
  ObjectList target;
  target.SetPrototype(Counted());
  target.Add(&a);
  AttributeList members;
  // "1-L" reads as the list name "L", but the element text "3-abc" holds "abc", which has no dash
  // and cannot be read as an object.
  members.Add("SERIALIZED_OBJECT_LIST", "1-L3-abc");
  EXPECT_EQ(FailureOf([&] { target.SetAllMembers(members, nullptr); }),
            "ItemNotFoundException  -  SubString \"-\" not found.");
  // The earlier item is still there, so a failure while reading an element leaves the list as it
  // was.
  EXPECT_EQ(Names(target), "a");
}

TEST_F(ObjectListTest, ReadingMoreThanAListThatMayNotGrowHoldsKeepsIt) {
  Counted a("a"), b("b"), kept("kept");
  ObjectList source;
  source.Add(&a);
  source.Add(&b);
  const SerializedObject text = source.Serialize();
  ObjectList fits(2);
  fits.SetGrowable(false);
  // A non-growing list with exactly two slots can take both elements.
  fits.Deserialize(nullptr, text, Counted());
  EXPECT_EQ(Names(fits), "ab");
  ObjectList small(1);
  small.SetGrowable(false);
  small.Add(&kept);
  // One slot cannot hold two elements, so reading throws and the list keeps "kept".
  EXPECT_EQ(FailureOf([&] { small.Deserialize(nullptr, text, Counted()); }),
            "IndexOutOfBoundsException  -  List can't grow.");
  EXPECT_EQ(Names(small), "kept");
}

}  // namespace
}  // namespace kw
