/*
 * Checks that ThrowFileFailure throws a FileException whose message names the operation, the
 * quoted path and strerror's text for the error number.
 */
#include "host/FileFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(FileFailureTest, NamesOperationPathAndReason) {
  EXPECT_EQ(FailureOf<FileException>([] { ThrowFileFailure("X::Y()", String("/p"), ENOENT); }),
            std::string("FileException  -  X::Y() failed for '/p': ") + std::strerror(ENOENT));
}

}  // namespace
}  // namespace kw
