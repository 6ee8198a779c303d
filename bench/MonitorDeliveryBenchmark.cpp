// Delivery through the monitor tree with logging on: leaf monitors send
// observations to the system monitor, which writes each as a row of the
// monitoring log (one write per row, before the delivery returns). Measured
// with 1 and 4 delivering threads against a plain reference: the same rows,
// formatted the same way, appended under one mutex to a buffered file that
// is flushed after every row.

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "monitoring/SystemMonitor.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// At the 4-thread setting this gives each thread its own leaf.
constexpr int kLeaves = 4;

class Leaf : public kw::Monitor {
 public:
  explicit Leaf(const std::string& name)
      : Monitor(kw::NewString(name.c_str()), kw::NewString(), kw::NewString(), kw::NewString("Up"),
                kw::NewString()) {}
  Leaf* Clone() const override { return new Leaf(*this); }
  // Builds a message from the body with "0.99" and "System" and hands it into the tree; the call
  // returns after delivery.
  void Send(const kw::NewString& body) {
    kw::Message message = ConstructMessage(kw::NewString("0.99"), body, kw::NewString("System"));
    DeliverMessage(message);
  }
};

std::unique_ptr<kw::SystemMonitor> tree;
std::vector<Leaf*> leaves;

// Bodies repeat every 1000 iterations per thread; e.g. thread 2 and i 1234 give
// "/usr/lib/some/program-2-234:root".
std::string Body(int thread, int64_t i) {
  return "/usr/lib/some/program-" + std::to_string(thread) + "-" + std::to_string(i % 1000) +
         ":root";
}

void TreeDelivery(benchmark::State& state) {
  // The thread index modulo 4 leaves: with 4 threads each thread sends through its own leaf, and
  // with 1 thread only Leaf-0 sends.
  Leaf& leaf = *leaves[static_cast<size_t>(state.thread_index()) % leaves.size()];
  int64_t i = 0;
  for (auto _ : state) leaf.Send(kw::NewString(Body(state.thread_index(), i++).c_str()));
  state.SetItemsProcessed(state.iterations());
}

std::mutex referenceLock;
std::FILE* referenceFile = nullptr;

void ReferenceAppend(benchmark::State& state) {
  int64_t i = 0;
  std::string line;
  for (auto _ : state) {
    // E.g. thread 0 and i 0 give "Leaf-0||0.99|/usr/lib/some/program-0-0:root||".
    const std::string text = "Leaf-" + std::to_string(state.thread_index()) + "||0.99|" +
                             Body(state.thread_index(), i++) + "||";
    char host[256] = {};
    // sizeof host - 1 leaves the last byte zero, so host stays terminated even if the name is cut
    // short.
    gethostname(host, sizeof host - 1);
    // The prefix is seconds since the epoch, the host name and the kernel thread id, separated by
    // commas.
    line = std::to_string(std::time(nullptr)) + "," + host + "," +
           std::to_string(syscall(SYS_gettid)) + ",";
    // CR and LF inside the text become the two-character escapes \r and \n, so a row ends only at
    // the CRLF added after it.
    for (char c : text) {
      if (c == '\r') {
        line += "\\r";
      } else if (c == '\n') {
        line += "\\n";
      } else {
        line += c;
      }
    }
    line += "\r\n";
    // Only the write and the flush are serialized; the formatting runs in parallel across threads.
    std::lock_guard<std::mutex> guard(referenceLock);
    std::fwrite(line.data(), 1, line.size(), referenceFile);
    std::fflush(referenceFile);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("kw-delivery-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("KESTRELWARD_HOME", home.c_str(), 1);
  tree = std::make_unique<kw::SystemMonitor>();
  for (int i = 0; i < kLeaves; ++i) {
    // Each local leaf ends with its loop pass; the leaves the benchmarks use are looked up in the
    // tree afterwards.
    const Leaf leaf("Leaf-" + std::to_string(i));
    tree->Add(&leaf);
  }
  for (int i = 0; i < kLeaves; ++i) {
    leaves.push_back(const_cast<Leaf*>(
        static_cast<const Leaf*>(tree->FindMonitor(kw::String(("Leaf-" + std::to_string(i)).c_str())))));
  }
  // Opened for appending in binary mode, so the CRLF row endings are written unchanged.
  referenceFile = std::fopen((home / "reference.kwl").c_str(), "ab");

  for (int threads : {1, 4}) {
    // Registered for 1 and 4 threads; the names gain "/real_time/threads:N", which the printing
    // loop rebuilds as suffix.
    benchmark::RegisterBenchmark("Tree/Deliver", TreeDelivery)->Threads(threads)->UseRealTime();
    benchmark::RegisterBenchmark("Reference/Append", ReferenceAppend)->Threads(threads)->UseRealTime();
  }
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  std::printf("\ndelivery / reference CPU time per message (the machine is shared; target <= 2.00)\n");
  for (int threads : {1, 4}) {
    const std::string suffix = "/real_time/threads:" + std::to_string(threads);
    // Medians when the runs were repeated.
    const double ours = reporter.MedianOrTimeOf("Tree/Deliver" + suffix);
    const double reference = reporter.MedianOrTimeOf("Reference/Append" + suffix);
    // A pair is skipped when either time is zero.
    if (ours == 0 || reference == 0) continue;
    // Times are per message; e.g. 2,000 ns gives 1e9 / 2000 = 500,000 messages/s.
    std::printf("  %d thread(s): %8.0f ns vs %8.0f ns per message (%.0f vs %.0f messages/s): %.2f\n",
                threads, ours, reference, 1e9 / ours, 1e9 / reference, ours / reference);
  }
  benchmark::Shutdown();
  // The reference file is closed and the tree released before the temporary folder is removed.
  std::fclose(referenceFile);
  tree.reset();
  std::filesystem::remove_all(home);
  return 0;
}
