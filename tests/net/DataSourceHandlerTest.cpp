/*
 * Checks that DataSourceHandler holds its own clone of each source it is given. It also checks
 * that ReadUntil reads one byte at a time, so it never consumes input past a terminator. The
 * shared Record counts live MemorySource instances in alive, which lets the test see each clone
 * and each release.
 */
#include "net/DataSourceHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(DataSourceHandlerTest, HoldsClonesAndReleasesThem) {
  auto record = std::make_shared<MemorySource::Record>();
  record->input = "abc";
  {
    DataSourceHandler handler;
    EXPECT_FALSE(handler.HasDataSource());
    EXPECT_EQ(FailureOf<NotInitializedException>([&] { handler.GetDataSource(); }),
              "NotInitializedException  -  A source has not been initialized in a call to "
              "DataSourceHandler::GetDataSource().");
    // Passing a temporary still leaves one live source, so the handler keeps a clone rather than
    // the argument.
    handler.SetDataSource(MemorySource(record));
    EXPECT_EQ(record->alive, 1);
    DataSourceHandler copy(handler);
    EXPECT_EQ(record->alive, 2);
    EXPECT_NE(&copy.GetDataSource(), &handler.GetDataSource());
    // Setting the held source again keeps a working clone of it.
    handler.SetDataSource(&handler.GetDataSource());
    EXPECT_EQ(record->alive, 2);
    EXPECT_EQ(StdText(handler.GetDataSource().ReadAll()), "abc");
    // Setting nullptr releases the held clone and leaves the handler empty.
    handler.SetDataSource(nullptr);
    EXPECT_FALSE(handler.HasDataSource());
    EXPECT_EQ(record->alive, 1);
    handler = copy;
    EXPECT_EQ(record->alive, 2);
  }
  // Leaving the scope destroys both handlers, which releases every clone.
  EXPECT_EQ(record->alive, 0);
}

TEST(DataSourceHandlerTest, ReadUntilStopsAfterTheTerminatorOrAtTheEnd) {
  struct Case {
    const char* text;
    const char* terminator;
    const char* result;
  } cases[] = {
      {"HTTP/1.1 200\r\n\r\nbody", "\r\n\r\n", "HTTP/1.1 200\r\n\r\n"},
      {"abc", "c", "abc"},
      {"no end", "\r\n", "no end"},
      {"abc", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto record = std::make_shared<MemorySource::Record>();
    record->input = c.text;
    MemorySource source(record);
    EXPECT_EQ(StdText(source.ReadUntil(Buffer(c.terminator))), c.result);
    // Every read has size 1, so nothing after the terminator is taken from the source; an empty
    // terminator returns nothing.
    for (const unsigned size : record->reads) EXPECT_EQ(size, 1u);
  }
}

}  // namespace
}  // namespace kw
