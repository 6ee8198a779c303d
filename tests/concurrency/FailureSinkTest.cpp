/*
 * Checks the failure sink that ReportFailure writes to. A default FailureSink writes the text plus
 * a newline to standard error. ScopedFailureSink installs a sink for its scope and restores the
 * previous one on exit. An exception thrown by a sink does not propagate out of ReportFailure.
 */
#include "concurrency/FailureSink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(FailureSinkTest, TheDefaultWritesOneLineToStandardError) {
  ScopedFailureSink standard{FailureSink()};
  ::testing::internal::CaptureStderr();
  ReportFailure(String("a worker failed"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a worker failed\n");
}

TEST(FailureSinkTest, AScopedSinkReceivesReportsAndGivesBackThePrevious) {
  std::vector<std::string> outer;
  std::vector<std::string> inner;
  ScopedFailureSink first([&](const String& text) { outer.push_back(StdText(text)); });
  {
    ScopedFailureSink second([&](const String& text) { inner.push_back(StdText(text)); });
    // This report is made while the inner scope is live, so only the inner sink sees it.
    ReportFailure(String("one"));
  }
  ReportFailure(String("two"));
  EXPECT_EQ(inner, std::vector<std::string>{"one"});
  EXPECT_EQ(outer, std::vector<std::string>{"two"});
}

TEST(FailureSinkTest, WhatTheSinkThrowsIsDropped) {
  ScopedFailureSink failing([](const String&) { throw std::runtime_error("log unwritable"); });
  ReportFailure(String("lost"));  // returns: a worker must still end cleanly
}

}  // namespace
}  // namespace kw
