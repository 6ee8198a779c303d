#pragma once

// Waits in short sleeps until a condition holds, for tests of threads. The
// limit is generous and only keeps a broken test from hanging; no test
// depends on how soon the condition comes.
//
//   test::AwaitCondition([&] { return worker.HasFinished(); });

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kw::test {

template <typename Done>
void AwaitCondition(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the awaited condition never held";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace kw::test
