// Downloads 64 MB from the local HTTP test peer with HTTPStream::Read in
// pieces of 102400 bytes (as downloads read), by Content-Length and chunked
// (1 MiB chunks), and the same URLs with "curl -s -o /dev/null" in the same
// run. Wall-clock medians of 5 runs; prints MB/s and stream / curl ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "net/HTTPStream.h"
#include "platform/ChildProcess.h"
#include "tests/testing/PeerProcess.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// 64 << 20 = 67,108,864 bytes: the size requested from the peer and the exact count a stream
// download must return.
constexpr long long kSize = 64LL << 20;

// Created on first call and kept for the rest of the run; every URL uses its port.
kw::test::PeerProcess& Peer() {
  static kw::test::PeerProcess peer("http_peer.py", {});
  return peer;
}

std::string BigURL(bool chunked) {
  return "http://127.0.0.1:" + std::to_string(Peer().Port()) + "/big?size=" +
         std::to_string(kSize) + (chunked ? "&chunked=1" : "");
}

void StreamDownload(benchmark::State& state, bool chunked) {
  const kw::URL location(kw::String(BigURL(chunked).c_str()));
  for (auto _ : state) {
    // A new stream on each iteration, so each iteration is one complete download from the start.
    kw::HTTPStream stream(location);
    long long received = 0;
    // Reads until an empty piece comes back; a total other than kSize marks the run as failed.
    for (kw::Buffer piece; (piece = stream.Read(102400)).NotEmpty();) received += piece.Length();
    if (received != kSize) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void CurlDownload(benchmark::State& state, bool chunked) {
  const std::string url = BigURL(chunked);
  for (auto _ : state) {
    int pid = 0;
    // A spawn failure or a nonzero result from Wait both mark the run as failed.
    if (kw::platform::ChildProcess::Spawn({"curl", "-s", "-o", "/dev/null", url}, 0, 1, &pid) != 0 ||
        kw::platform::ChildProcess::Wait(pid) != 0) {
      state.SkipWithError("curl failed (Debian package curl)");
    }
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_HTTPStreamLength(benchmark::State& state) { StreamDownload(state, false); }
void BM_CurlLength(benchmark::State& state) { CurlDownload(state, false); }
void BM_HTTPStreamChunked(benchmark::State& state) { StreamDownload(state, true); }
void BM_CurlChunked(benchmark::State& state) { CurlDownload(state, true); }

// One download per repetition and five repetitions, timed in wall-clock milliseconds; main sets
// the reporter up for medians.
#define KW_DOWNLOAD(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)

KW_DOWNLOAD(BM_HTTPStreamLength);
KW_DOWNLOAD(BM_CurlLength);
KW_DOWNLOAD(BM_HTTPStreamChunked);
KW_DOWNLOAD(BM_CurlChunked);

void PrintLine(const RatioReporter& reporter, const char* label, const std::string& ours,
               const std::string& curl) {
  const double oursTime = reporter.TimeOf(ours);
  const double curlTime = reporter.TimeOf(curl);
  if (oursTime <= 0 || curlTime <= 0) return;
  // Times are in milliseconds (the unit set above).
  const double megabytes = static_cast<double>(kSize) / 1e6;
  // A ratio below 1 means HTTPStream took less time than curl.
  std::printf("  %-8s HTTPStream %7.1f MB/s   curl %7.1f MB/s   ratio %.2f\n", label,
              megabytes / (oursTime / 1e3), megabytes / (curlTime / 1e3), oursTime / curlTime);
}

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(RatioReporter::kRealTime, RatioReporter::kMedians);
  RunBenchmarks(argc, argv, reporter);
  std::printf("\nHTTPStream / curl wall-clock ratio, 64 MB, median of 5 (target <= 1.50)\n");
  PrintLine(reporter, "length", "BM_HTTPStreamLength", "BM_CurlLength");
  PrintLine(reporter, "chunked", "BM_HTTPStreamChunked", "BM_CurlChunked");
  return 0;
}
