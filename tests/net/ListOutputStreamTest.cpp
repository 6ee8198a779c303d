#include "net/ListOutputStream.h"

#include <gtest/gtest.h>

#include "foundation/Exception.h"
#include "serialization/Attribute.h"
#include "serialization/ObjectList.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

TEST(ListOutputStreamTest, GivesTheListsSerializationText) {
  ObjectList list;
  const Attribute item(String("a"), String("b"));
  list.Add(&item);
  EXPECT_EQ(StdText(ListOutputStream().ToBuffer(list)), StdText(list.Serialize().ToString()));
}

TEST(ListOutputStreamTest, OperateIsNotImplemented) {
  ListOutputStream stream;
  EXPECT_EQ(FailureOf([&] { stream.Operate(Buffer("x")); }),
            "NotImplementedException  -  ListOutputStream::Operate requires changing the model "
            "for streams to be templates.");
}

}  // namespace
}  // namespace kw
