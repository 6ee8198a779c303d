#include "foundation/Exception.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(ExceptionTest, KindPrintsTypeAndMessage) {
  EXPECT_EQ(IndexOutOfBoundsException("x").ToString(), "IndexOutOfBoundsException  -  x");
}

}  // namespace
}  // namespace kw
