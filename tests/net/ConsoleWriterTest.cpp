/*
 * Checks which console ConsoleWriter writes to and the operations it refuses.
 */
#include "net/ConsoleWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ConsoleWriterTest, WritesToTheChosenConsole) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ConsoleWriter(ConsoleWriter::kStandardOutput).WriteLine(String("out"));
  ConsoleWriter(ConsoleWriter::kStandardError).Write(String("err"));
  // A console number other than the two named ones writes to neither capture.
  ConsoleWriter(7).WriteLine(String("nowhere"));
  const Buffer bytes("bytes\0hidden", 12);
  // Write hands back the whole 12-byte buffer, while standard output, which a default writer uses,
  // shows only the text before the zero byte.
  EXPECT_EQ(StdText(ConsoleWriter().Write(bytes)), StdText(bytes));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "err");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out\nbytes");
}

TEST(ConsoleWriterTest, ReadingCopyingAndReleasingAreNotImplemented) {
  ConsoleWriter writer;
  const std::function<void()> actions[] = {
      [&] { writer.Read(1); },
      [&] { writer.ReadAll(); },
      [&] { writer.Clone(); },
      [&] { writer.Release(); },
  };
  for (const auto& action : actions) {
    // Each of the four refused operations throws the same NotImplementedException.
    EXPECT_EQ(FailureOf(action), "NotImplementedException  -  Method not implemented");
  }
}

}  // namespace
}  // namespace kw
