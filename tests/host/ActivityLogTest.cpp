#include "host/ActivityLog.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/FailureSink.h"
#include "foundation/Exception.h"
#include "host/File.h"
#include "platform/HostInfo.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

std::string Prefix() {
  return "," + platform::HostName() + "," + std::to_string(platform::CurrentThreadId()) +
         ",";
}

TEST(ActivityLogTest, MakeLogPathUsesTheModuleDirectory) {
  TemporaryDirectory home(true);
  EXPECT_EQ(StdText(ActivityLog::MakeLogPath(String("KestrelwardMonitoring"))),
            StdText(home.Text()) + "KestrelwardMonitoring.kwl");
}

TEST(ActivityLogTest, DefaultLogAppendsFileLinesWithCarriageReturns) {
  TemporaryDirectory home(true);
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  ActivityLog().WriteLine(String("first"));
  ActivityLog log;
  log.WriteLine(String("two\nparts"));
  const auto after = static_cast<uint32_t>(std::time(nullptr));

  const std::string content = home.Read("KestrelwardEventLog.kwl");
  const std::regex line("(\\d+)" + Prefix() + "(first|two\r\nparts)\r\n");
  auto next = std::sregex_iterator(content.begin(), content.end(), line);
  std::vector<std::string> texts;
  size_t covered = 0;
  for (; next != std::sregex_iterator(); ++next) {
    const uint32_t stamp = static_cast<uint32_t>(std::stoul((*next)[1]));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    texts.push_back((*next)[2]);
    covered += next->length();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "two\r\nparts"}));
  EXPECT_EQ(covered, content.size()) << content;
}

TEST(ActivityLogTest, WhatEscapesAWorkerGoesToTheEventLog) {
  TemporaryDirectory home(true);
  ReportFailure(String("worker failed"));
  const std::string content = home.Read("KestrelwardEventLog.kwl");
  EXPECT_TRUE(std::regex_match(content, std::regex("\\d+" + Prefix() + "worker failed\r\n")))
      << content;
}

TEST(ActivityLogTest, OtherStreamsGetPlainLineFeeds) {
  auto record = std::make_shared<MemorySource::Record>();
  ActivityLog log{MemorySource(record)};
  log.WriteLine(String("a\nb"));
  const std::string& written = record->appended;
  EXPECT_TRUE(std::regex_match(written, std::regex("\\d+" + Prefix() + "a\nb\n"))) << written;
}

TEST(ActivityLogTest, WriteRowJoinsItemsWithTheSeparator) {
  struct Case {
    List<NewString> items;
    std::string text;
  } cases[] = {
      {List<NewString>({"From", "0.99", "", "Body"}), "From|0.99||Body"},
      {List<NewString>({"", "x"}), "|x"},
      {List<NewString>({"only"}), "only"},
      {List<NewString>(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto record = std::make_shared<MemorySource::Record>();
    ActivityLog log{MemorySource(record)};
    log.WriteRow(c.items, String("|"));
    const std::string& written = record->appended;
    ASSERT_GT(written.size(), c.text.size() + 1);
    EXPECT_EQ(written.substr(written.size() - c.text.size() - 1), c.text + "\n");
    EXPECT_NE(written.find(Prefix() + c.text + "\n"), std::string::npos);
  }
}

TEST(ActivityLogTest, ThreadsLoggingTogetherLoseNoLine) {
  TemporaryDirectory home(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      ActivityLog log;
      for (int i = 0; i < 50; ++i) log.WriteLine(String("a line of some length"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string content = home.Read("KestrelwardEventLog.kwl");
  const std::regex line("\\d+,[^,\r\n]*,\\d+,a line of some length\r\n");
  const auto count = std::distance(std::sregex_iterator(content.begin(), content.end(), line),
                                   std::sregex_iterator());
  EXPECT_EQ(count, 200);
}

TEST(ActivityLogTest, UnwritableLogFails) {
  TemporaryDirectory home(true);
  setenv("KESTRELWARD_HOME", (home.Path() / "missing").c_str(), 1);
  ActivityLog log;
  EXPECT_THROW(log.WriteLine(String("x")), FileException);
}

}  // namespace
}  // namespace kw
