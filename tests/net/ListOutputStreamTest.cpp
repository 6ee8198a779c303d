#include "net/ListOutputStream.h"

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "serialization/Attribute.h"
#include "serialization/ObjectList.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ListOutputStreamTest, GivesTheListsSerializationText) {
  ObjectList list;
  list.SetEternal(true);  // no creation time in the text
  list.SetName(String("L"));
  const Attribute item(String("a"), String("b"));
  list.Add(&item);
  // The member list holds the list's name "L" and the item's own text
  // "1-a1-b"; the property list marks it eternal, named "L", of no type.
  EXPECT_EQ(StdText(ListOutputStream().ToBuffer(list)),
            "107-53-3-MEM45-42-39-22-SERIALIZED_OBJECT_LIST11-1-L6-1-a1-b"
            "48-4-PROP39-36-12-7-Eternal1-T9-4-NAME1-L8-4-TYPE0-");
}

TEST(ListOutputStreamTest, OperateIsNotImplemented) {
  ListOutputStream stream;
  EXPECT_EQ(FailureOf([&] { stream.Operate(Buffer("x")); }),
            "NotImplementedException  -  ListOutputStream::Operate requires changing the model "
            "for streams to be templates.");
}

}  // namespace
}  // namespace kw
