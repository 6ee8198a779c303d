// Measures the readers/writer lock and event hand-offs against the standard
// library in the same run, and prints the time ratios:
// - an uncontended ReadLock/ReadUnlock pair and WriteLock/WriteUnlock pair of
//   ConcurrencyManager against lock_shared/unlock_shared and lock/unlock of
//   std::shared_mutex;
// - signal-to-wake latency: two threads passing the turn back and forth
//   through two Events (Activate, then a wait of the waitable-object layer)
//   against the same ping-pong through std::condition_variable hand-offs.
//   One iteration is one round trip (two hand-offs).

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "concurrency/ConcurrencyManager.h"
#include "concurrency/Event.h"
#include "platform/WaitableObject.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

void ManagerRead(benchmark::State& state) {
  kw::ConcurrencyManager manager;
  for (auto _ : state) {
    manager.ReadLock();
    manager.ReadUnlock();
  }
}

void SharedMutexRead(benchmark::State& state) {
  std::shared_mutex mutex;
  for (auto _ : state) {
    mutex.lock_shared();
    mutex.unlock_shared();
  }
}

void ManagerWrite(benchmark::State& state) {
  kw::ConcurrencyManager manager;
  for (auto _ : state) {
    manager.WriteLock();
    manager.WriteUnlock();
  }
}

void SharedMutexWrite(benchmark::State& state) {
  std::shared_mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
}

void AwaitEvent(const kw::Event& event) {
  kw::platform::WaitForObject(*event.GetHandle(), kw::platform::INFINITE);
}

void EventPingPong(benchmark::State& state) {
  kw::Event ping;
  kw::Event pong;
  std::atomic<bool> done{false};
  std::thread partner([&] {
    for (;;) {
      AwaitEvent(ping);
      if (done.load()) return;
      pong.Activate();
    }
  });
  for (auto _ : state) {
    ping.Activate();
    AwaitEvent(pong);
  }
  done = true;
  ping.Activate();
  partner.join();
}

// The plain hand-off: a flag under a mutex and a condition variable.
class Handoff {
 public:
  void Signal() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    changed_.notify_one();
  }
  void Await() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

void ConditionPingPong(benchmark::State& state) {
  Handoff ping;
  Handoff pong;
  std::atomic<bool> done{false};
  std::thread partner([&] {
    for (;;) {
      ping.Await();
      if (done.load()) return;
      pong.Signal();
    }
  });
  for (auto _ : state) {
    ping.Signal();
    pong.Await();
  }
  done = true;
  ping.Signal();
  partner.join();
}

struct Pair {
  const char* what;
  const char* ours;
  void (*oursBody)(benchmark::State&);
  const char* reference;
  void (*referenceBody)(benchmark::State&);
};

const Pair kPairs[] = {
    {"read lock + unlock", "ConcurrencyManager/Read", ManagerRead, "shared_mutex/Read",
     SharedMutexRead},
    {"write lock + unlock", "ConcurrencyManager/Write", ManagerWrite, "shared_mutex/Write",
     SharedMutexWrite},
    {"signal-to-wake round trip", "Event/PingPong", EventPingPong, "condition_variable/PingPong",
     ConditionPingPong},
};

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\nours / standard library time ratio (real time; target <= 3.00)\n");
  for (const Pair& pair : kPairs) {
    const std::string ours = std::string(pair.ours) + "/real_time";
    const std::string reference = std::string(pair.reference) + "/real_time";
    if (reporter.Ratio(ours, reference) == 0) continue;
    std::printf("  %-26s %8.1f ns vs %8.1f ns: %.2f\n", pair.what, reporter.TimeOf(ours),
                reporter.TimeOf(reference), reporter.Ratio(ours, reference));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& pair : kPairs) {
    benchmark::RegisterBenchmark(pair.ours, pair.oursBody)->UseRealTime();
    benchmark::RegisterBenchmark(pair.reference, pair.referenceBody)->UseRealTime();
  }
  RatioReporter reporter(RatioReporter::kRealTime);
  RunBenchmarks(argc, argv, reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
