/*
 * Tests ReadToEnd, which reads a descriptor's data up to a byte limit into a string, replacing
 * what the string held, and returns an errno value on failure.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace kw {
namespace {
using namespace kw::platform;

// Data longer than one read, in a pipe whose writer has gone.
std::string ReadPipe(const std::string& data, size_t limit) {
  int ends[2];
  EXPECT_EQ(CreatePipe(ends), 0);
  EXPECT_EQ(WriteDescriptor(ends[1], data.data(), data.size()), 0);
  // Closing the writer first is what lets ReadToEnd reach end of file instead of waiting for more
  // data.
  CloseDescriptor(ends[1]);
  // Starting with text in the string proves the result replaces it rather than appending to it.
  std::string text = "left over";
  EXPECT_EQ(ReadToEnd(ends[0], &text, limit), 0);
  CloseDescriptor(ends[0]);
  return text;
}

TEST(FileDescriptorTest, ReadToEndStopsAtTheEndOrTheLimit) {
  std::string data;
  for (int i = 0; data.size() < 20000; ++i) data += std::to_string(i) + ",";
  struct Case {
    size_t limit;
    size_t expected;
  };
  // The limits are unlimited, exactly the data size, a middle value, a small value and zero; each
  // expects just the first limit bytes of the data.
  for (const Case& c : {Case{SIZE_MAX, data.size()}, Case{data.size(), data.size()},
                        Case{8193, 8193}, Case{10, 10}, Case{0, 0}}) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(ReadPipe(data, c.limit), data.substr(0, c.expected));
  }
  EXPECT_EQ(ReadPipe("", SIZE_MAX), "");
}

TEST(FileDescriptorTest, ReadToEndReportsTheFailure) {
  std::string text;
  EXPECT_EQ(ReadToEnd(-1, &text), EBADF);
}

}  // namespace
}  // namespace kw
