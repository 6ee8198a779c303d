// List and NewString against the standard containers on the same work:
// appending, indexed reading, and searching a byte text. Prints the ratio
// (ours / standard) of each pair at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "foundation/List.h"
#include "foundation/NewString.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

constexpr unsigned kElements = 100000;
// 1 << 20 = 1,048,576 characters, used for the search text and for the character-append runs.
constexpr unsigned kTextSize = 1 << 20;

void ListAppend(benchmark::State& state) {
  // A new container on each pass, so every growth step of the 100,000 appends is timed.
  for (auto _ : state) {
    kw::List<double> list;
    for (unsigned i = 0; i < kElements; ++i) list.Append(i * 0.5);
    benchmark::DoNotOptimize(list.Data());
  }
}
void VectorAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> vector;
    for (unsigned i = 0; i < kElements; ++i) vector.push_back(i * 0.5);
    benchmark::DoNotOptimize(vector.data());
  }
}

void ListIndexedSum(benchmark::State& state) {
  // Built with Room{kElements} and filled once outside the timed loop; only the indexed reads are
  // measured.
  kw::List<double> list(kw::Room{kElements});
  for (unsigned i = 0; i < kElements; ++i) list.Append(i);
  for (auto _ : state) {
    double sum = 0;
    for (unsigned i = 0; i < list.Count(); ++i) sum += list[i];
    benchmark::DoNotOptimize(sum);
  }
}
void VectorIndexedSum(benchmark::State& state) {
  std::vector<double> vector;
  for (unsigned i = 0; i < kElements; ++i) vector.push_back(i);
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < vector.size(); ++i) sum += vector[i];
    benchmark::DoNotOptimize(sum);
  }
}

// Letters a..x in a fixed pseudo-random order, ending with the needle "yz".
std::string Haystack() {
  std::string text(kTextSize, 'a');
  unsigned state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 24);
  }
  text.replace(kTextSize - 2, 2, "yz");
  return text;
}

void NewStringFind(benchmark::State& state) {
  const std::string source = Haystack();
  const kw::NewString text(source.data(), kTextSize);
  // The last 8 characters. Since y and z appear only at the end, the only match is at 1,048,576 -
  // 8 = 1,048,568, so each search has to reach the end of the text.
  const kw::NewString needle(source.data() + kTextSize - 8, 8);
  for (auto _ : state) benchmark::DoNotOptimize(text.Find(needle, 0));
}
void StdStringFind(benchmark::State& state) {
  const std::string text = Haystack();
  // The same text and needle, for std::string::find.
  const std::string needle = text.substr(kTextSize - 8);
  for (auto _ : state) benchmark::DoNotOptimize(text.find(needle, 0));
}

void NewStringAppendCharacters(benchmark::State& state) {
  // A fresh string on each pass, so growth from empty to 1 MiB, one character at a time, is timed.
  for (auto _ : state) {
    kw::NewString text;
    for (unsigned i = 0; i < kTextSize; ++i) text.Append('x');
    benchmark::DoNotOptimize(text.Data());
  }
}
void StdStringAppendCharacters(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (unsigned i = 0; i < kTextSize; ++i) text.push_back('x');
    benchmark::DoNotOptimize(text.data());
  }
}

BENCHMARK(ListAppend);
BENCHMARK(VectorAppend);
BENCHMARK(ListIndexedSum);
BENCHMARK(VectorIndexedSum);
BENCHMARK(NewStringFind);
BENCHMARK(StdStringFind);
BENCHMARK(NewStringAppendCharacters);
BENCHMARK(StdStringAppendCharacters);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(RatioReporter::kRealTime);
  RunBenchmarks(argc, argv, reporter);
  // Each pair is ours first and standard second, by registered function name.
  const char* pairs[][2] = {{"ListAppend", "VectorAppend"},
                            {"ListIndexedSum", "VectorIndexedSum"},
                            {"NewStringFind", "StdStringFind"},
                            {"NewStringAppendCharacters", "StdStringAppendCharacters"}};
  std::printf("\nratio (ours / standard):\n");
  for (const auto& pair : pairs) {
    // The ratio is ours / standard, so 1.50x means ours took half again as long; a ratio that is
    // not positive is skipped.
    const double ratio = reporter.Ratio(pair[0], pair[1]);
    if (ratio > 0) std::printf("  %-28s %.2fx\n", pair[0], ratio);
  }
  benchmark::Shutdown();
  return 0;
}
