#pragma once

// Threads for tests that record what escapes their bodies instead of letting
// it end the whole program; the test asserts on the record after Join.
//
//   test::TestThreads threads;
//   for (int t = 0; t < 4; ++t) threads.Start(work);
//   EXPECT_EQ(threads.Join(), std::vector<std::string>{});

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw::test {

class TestThreads {
 public:
  TestThreads() = default;
  TestThreads(const TestThreads&) = delete;
  TestThreads& operator=(const TestThreads&) = delete;
  ~TestThreads() { Join(); }

  void Start(std::function<void()> body) {
    threads_.emplace_back([this, work = std::move(body)] {
      try {
        work();
      } catch (const Exception& failure) {
        Record(StdText(failure.ToString()));
      } catch (const std::exception& failure) {
        Record(failure.what());
      } catch (...) {
        Record("an exception of an unknown kind");
      }
    });
  }

  // Waits for every thread and returns what escaped them, one text each.
  std::vector<std::string> Join() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    std::lock_guard<std::mutex> hold(lock_);
    return failures_;
  }

 private:
  void Record(std::string text) {
    std::lock_guard<std::mutex> hold(lock_);
    failures_.push_back(std::move(text));
  }

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::vector<std::string> failures_;
};

}  // namespace kw::test
