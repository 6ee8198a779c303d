/*
 * Checks Handle, an owning wrapper of a platform descriptor, using both ends of a pipe made fresh
 * in SetUp for each test. Duplicate, copy construction and Clone each yield a distinct descriptor
 * to the same pipe. That is why the reader sees end of input only after each of them is closed.
 * Close and Detach leave the Handle invalid, and Detach hands the descriptor to the caller.
 */
#include "concurrency/Handle.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/FileDescriptor.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

class HandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(platform::CreatePipe(ends), 0);
    read_ = Handle(ends[0]);
    write_ = Handle(ends[1]);
  }

  std::string ReadAll() {
    std::string all;
    char chunk[64];
    size_t got = 0;
    // The loop reads until the read call fails or returns zero bytes, which on a pipe means the
    // write ends are closed. With a write end still open this could wait for more data.
    while (platform::ReadDescriptor(read_.GetDescriptor(), chunk, sizeof chunk, &got) == 0 &&
           got > 0) {
      all.append(chunk, got);
    }
    return all;
  }

  Handle read_;
  Handle write_;
};

TEST_F(HandleTest, DuplicatesAndCopiesReachTheSameObject) {
  Handle duplicate = write_.Duplicate(false);
  Handle copy(write_);
  std::unique_ptr<Handle> clone(write_.Clone());
  EXPECT_NE(duplicate.GetDescriptor(), write_.GetDescriptor());
  EXPECT_NE(copy.GetDescriptor(), write_.GetDescriptor());
  ASSERT_EQ(platform::WriteDescriptor(duplicate.GetDescriptor(), "a", 1), 0);
  ASSERT_EQ(platform::WriteDescriptor(copy.GetDescriptor(), "b", 1), 0);
  ASSERT_EQ(platform::WriteDescriptor(clone->GetDescriptor(), "c", 1), 0);
  // The reader sees the end only when every handle of the write end is closed.
  write_.Close();
  duplicate.Close();
  copy.Close();
  clone.reset();
  EXPECT_EQ(ReadAll(), "abc");
}

TEST_F(HandleTest, DuplicatingNothingFails) {
  Handle none;
  EXPECT_EQ(FailureOf<IOException>([&] { none.Duplicate(true); }),
            "IOException  -  Handle::Duplicate() failed");
  Handle copy(none);
  EXPECT_FALSE(copy.IsValid());
}

TEST_F(HandleTest, CloseAndDetachLeaveNoDescriptor) {
  EXPECT_EQ(write_.Close(), 0);
  EXPECT_FALSE(write_.IsValid());
  EXPECT_EQ(write_.Close(), 0);
  const int descriptor = read_.Detach();
  EXPECT_FALSE(read_.IsValid());
  EXPECT_EQ(platform::CloseDescriptor(descriptor), 0);
}

}  // namespace
}  // namespace kw
