#include "net/DataSourceHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {


// Serves a fixed text a byte at a time and counts the living copies.
class TextSource : public DataSource {
 public:
  TextSource(std::string text, int* alive) : text_(std::move(text)), alive_(alive) { ++*alive_; }
  TextSource(const TextSource& other) : DataSource(other), text_(other.text_), alive_(other.alive_) {
    ++*alive_;
  }
  ~TextSource() override { --*alive_; }
  TextSource* Clone() const override { return new TextSource(*this); }
  Buffer ReadAll() override { return Read(static_cast<unsigned>(text_.size())); }
  Buffer Read(unsigned count) override {
    const std::string part = text_.substr(position_, count);
    position_ += part.size();
    return Buffer(part.data(), static_cast<unsigned>(part.size()));
  }
  void Append(const Buffer& data) override { text_ += StdText(data); }
  void Reset() override { position_ = 0; }

 private:
  std::string text_;
  size_t position_ = 0;
  int* alive_;
};

TEST(DataSourceHandlerTest, HoldsClonesAndReleasesThem) {
  int alive = 0;
  {
    DataSourceHandler handler;
    EXPECT_FALSE(handler.HasDataSource());
    EXPECT_EQ(FailureOf<NotInitializedException>([&] { handler.GetDataSource(); }),
              "NotInitializedException  -  A source has not been initialized in a call to DataSourceHandler::GetDataSource().");
    {
      const TextSource source("abc", &alive);
      handler.SetDataSource(source);
      EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 1);
    DataSourceHandler copy(handler);
    EXPECT_EQ(alive, 2);
    EXPECT_NE(&copy.GetDataSource(), &handler.GetDataSource());
    handler.SetDataSource(&handler.GetDataSource());
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(StdText(handler.GetDataSource().ReadAll()), "abc");
    handler.SetDataSource(nullptr);
    EXPECT_FALSE(handler.HasDataSource());
    EXPECT_EQ(alive, 1);
    handler = copy;
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

TEST(DataSourceHandlerTest, ReadUntilStopsAfterTheTerminatorOrAtTheEnd) {
  int alive = 0;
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
    TextSource source(c.text, &alive);
    EXPECT_EQ(StdText(source.ReadUntil(Buffer(c.terminator))), c.result);
  }
}

}  // namespace
}  // namespace kw
