/*
 * Checks that a fuzzy value acts as a vector of memberships: empty by default, built and assigned
 * from a vector, and cloned into an equal copy.
 */
#include "learning/FuzzyValue.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(FuzzyValueTest, IsAVectorOfMemberships) {
  FuzzyValue empty;
  EXPECT_EQ(0u, empty.Count());
  FuzzyValue value(Vector(0.25, 3));
  EXPECT_TRUE(value == Vector(0.25, 3));
  value = Vector(0.5, 2);
  EXPECT_EQ(2u, value.Count());
  std::unique_ptr<FuzzyValue> clone(value.Clone());
  EXPECT_TRUE(*clone == value);
}

}  // namespace
}  // namespace kw
