// Compares String's search, equality and ordering with std::string on the same
// texts (1 MB and 64 bytes) and prints the time ratios String / std::string.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "foundation/String.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// 64 bytes and 1 << 20 = 1,048,576 bytes; every operation is registered for both sizes.
constexpr size_t kSizes[] = {64, 1 << 20};
constexpr int kRepetitions = 7;

// Letters a..x in a fixed pseudo-random order; the searched needle ends with
// "yz", which occurs only at the very end.
std::string MakeText(size_t length) {
  std::string text(length, 'a');
  unsigned state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    // % 24 limits the bytes to 'a' through 'x', so 'y' and 'z' appear only where the Texts
    // constructor writes them.
    c = static_cast<char>('a' + (state >> 16) % 24);
  }
  return text;
}

struct Texts {
  std::string text;    // ends with the needle
  std::string same;    // an equal copy in other storage
  std::string later;   // equal but for a greater last byte
  std::string needle;  // the last 8 bytes of text
  kw::String kwText, kwSame, kwLater, kwNeedle;

  explicit Texts(size_t length) : text(MakeText(length)) {
    // For length 64, "yz" lands at 62..63 and needle is bytes 56..63. Since "yz" occurs nowhere
    // else, needle matches only at 56, and Find must scan to the end.
    text.replace(length - 2, 2, "yz");
    // same equals text at every byte, so equality meets no early mismatch and must compare all of
    // it to conclude.
    same = text;
    later = text;
    // '~' sorts after every letter, so text < later is true and decided only at the last byte.
    later.back() = '~';
    needle = text.substr(length - 8);
    kwText = kw::String(text.data(), static_cast<unsigned>(text.size()));
    kwSame = kw::String(same.data(), static_cast<unsigned>(same.size()));
    kwLater = kw::String(later.data(), static_cast<unsigned>(later.size()));
    kwNeedle = kw::String(needle.data(), static_cast<unsigned>(needle.size()));
  }
};

const Texts& TextsOf(size_t length) {
  // Holds the Texts for each length, built on first request. std::map keeps element references
  // valid as later lengths are inserted, so references returned earlier stay usable.
  static std::map<size_t, Texts> all;
  auto found = all.find(length);
  if (found == all.end()) found = all.emplace(length, Texts(length)).first;
  return found->second;
}

void FindString(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.kwText.Find(t.kwNeedle, 0));
    // ClobberMemory makes the compiler treat memory as read and written, so the search is not
    // hoisted out of the loop.
    benchmark::ClobberMemory();
  }
  // Each iteration counts as processing the whole text, giving a bytes-per-second figure for the
  // full scan.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void FindStd(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.text.find(t.needle, 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void EqualString(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.kwText == t.kwSame);
    benchmark::ClobberMemory();
  }
}

void EqualStd(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.text == t.same);
    benchmark::ClobberMemory();
  }
}

void LessString(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.kwText < t.kwLater);
    benchmark::ClobberMemory();
  }
}

void LessStd(benchmark::State& state, size_t length) {
  const Texts& t = TextsOf(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.text < t.later);
    benchmark::ClobberMemory();
  }
}

struct Pair {
  const char* operation;
  void (*ours)(benchmark::State&, size_t);
  void (*reference)(benchmark::State&, size_t);
};

const Pair kPairs[] = {
    {"Find", FindString, FindStd},
    {"Equal", EqualString, EqualStd},
    {"Less", LessString, LessStd},
};

std::string NameOf(const char* operation, const char* type, size_t length) {
  return std::string(operation) + "/" + type + "/" + std::to_string(length);
}

// CPU time and the median of several repetitions keep the ratios steady on a
// shared machine.
void PrintRatios(const RatioReporter& reporter) {
  std::printf("\nString / std::string ratio of median CPU times (target <= 1.50)\n");
  for (const Pair& pair : kPairs) {
    for (size_t length : kSizes) {
      const double ratio = reporter.Ratio(NameOf(pair.operation, "String", length),
                                          NameOf(pair.operation, "std::string", length));
      if (ratio > 0) std::printf("  %-6s %8zu bytes: %.2f\n", pair.operation, length, ratio);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& pair : kPairs) {
    for (size_t length : kSizes) {
      for (const bool ours : {true, false}) {
        // Registers one benchmark per operation, size and type, passing length as the function's
        // extra argument. The names, such as "Find/String/64", are the ones PrintRatios looks up.
        // Each run lasts at least 0.1 s and repeats kRepetitions times, with only the aggregates
        // reported.
        benchmark::RegisterBenchmark(
            NameOf(pair.operation, ours ? "String" : "std::string", length).c_str(),
            ours ? pair.ours : pair.reference, length)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.1);
      }
    }
  }
  // kMedians makes Ratio use the median of the 7 repetitions rather than single runs.
  RatioReporter reporter(RatioReporter::kCpuTime, RatioReporter::kMedians);
  RunBenchmarks(argc, argv, reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
