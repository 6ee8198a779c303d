#pragma once

// Records what worker threads report through ReportFailure while it lives,
// in place of the installed sink.
//
//   test::FailureRecord failures;
//   ... a worker's Run throws ...
//   EXPECT_EQ(failures.Text(), "Error ocurred while running ...\n");

#include <mutex>
#include <string>

#include "concurrency/FailureSink.h"
#include "foundation/String.h"

namespace kw::test {

class FailureRecord {
 public:
  FailureRecord() : sink_([this](const String& text) { Add(text); }) {}

  // Every report so far, each followed by "\n".
  std::string Text() const {
    std::lock_guard<std::mutex> hold(lock_);
    return text_;
  }

 private:
  void Add(const String& text) {
    std::lock_guard<std::mutex> hold(lock_);
    if (text.NotEmpty()) text_.append(text.Data(), static_cast<size_t>(text.Length()));
    text_ += '\n';
  }

  mutable std::mutex lock_;
  std::string text_;
  ScopedFailureSink sink_;  // last: removed before the record goes
};

}  // namespace kw::test
