// Writes and reads an object list of 1,000 objects, each holding 10
// attributes of 100 characters, in the "SERIALIZE" syntax, and the same data
// as a JSON document with nlohmann::json (dump and parse); prints the time
// ratios ours / nlohmann::json.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/RatioReporter.h"
#include "serialization/AttributeList.h"
#include "serialization/ObjectList.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// 1,000 objects × 10 attributes × 100 characters give 1,000,000 characters of attribute values,
// before names and syntax.
constexpr int kObjects = 1000;
constexpr int kAttributes = 10;
constexpr size_t kValueLength = 100;

// Letters, digits, blanks and "-" in a fixed pseudo-random order.
std::string MakeValue(unsigned& state) {
  // kAlphabet has 64 characters; sizeof counts the terminating NUL, hence the - 1. Each character
  // is picked from the state's bits above 16. The state is passed by reference, so successive
  // values continue one sequence instead of repeating it.
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -";
  std::string value(kValueLength, ' ');
  for (char& c : value) {
    state = state * 1103515245u + 12345u;
    c = kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)];
  }
  return value;
}

// Copies the bytes with an explicit length, so the kw::String holds exactly text.size()
// characters.
kw::String Text(const std::string& text) {
  return kw::String(text.data(), static_cast<unsigned>(text.size()));
}

// An object whose members are its attributes.
class Record : public kw::Serializable {
 public:
  Record() { SetType("Record"); }
  Record* Clone() const override { return new Record(*this); }
  // Getter and setter hand the attribute list straight out and in, so a serialize and deserialize
  // round trip carries exactly the members.
  kw::AttributeList GetAllMembers(const kw::SerializationParser*) const override {
    return members;
  }
  void SetAllMembers(const kw::AttributeList& read, const kw::SerializationParser*) override {
    members = read;
  }
  kw::AttributeList members;
};

struct Data {
  kw::ObjectList list;
  nlohmann::json document = nlohmann::json::array();

  // Builds both representations in one pass over the same generated values, so the SERIALIZE and
  // JSON benchmarks encode identical names and attribute texts.
  Data() {
    // One fixed state runs through all 10,000 values, so the generated data are the same on every
    // run.
    unsigned state = 12345;
    list.SetName("Records");
    for (int i = 0; i < kObjects; ++i) {
      Record record;
      const std::string name = "record" + std::to_string(i);
      record.SetName(Text(name));
      nlohmann::json members = nlohmann::json::object();
      for (int a = 0; a < kAttributes; ++a) {
        const std::string key = "field" + std::to_string(a);
        const std::string value = MakeValue(state);
        record.members.Add(Text(key), Text(value));
        members[key] = value;
      }
      list.Add(&record);
      document.push_back({{"NAME", name}, {"TYPE", "Record"}, {"Eternal", "T"},
                          {"MEM", std::move(members)}});
    }
  }
};

const Data& TheData() {
  // Built on first use. main's printf calls TheData before any benchmark runs, so construction is
  // never timed.
  static const Data data;
  return data;
}

void WriteOurs(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state) benchmark::DoNotOptimize(data.list.Serialize());
}

void WriteJson(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state) benchmark::DoNotOptimize(data.document.dump());
}

void ReadOurs(benchmark::State& state) {
  // Serialized once before the loop, so each iteration times only Deserialize into a fresh list.
  const kw::SerializedObject text = TheData().list.Serialize();
  for (auto _ : state) {
    kw::ObjectList list;
    list.Deserialize(nullptr, text, Record());
    benchmark::DoNotOptimize(list.Count());
  }
}

void ReadJson(benchmark::State& state) {
  // Dumped once before the loop, so only parse is timed.
  const std::string text = TheData().document.dump();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

void RoundTripOurs(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state) {
    kw::ObjectList list;
    // Serializes and deserializes in every iteration, timing both directions together.
    list.Deserialize(nullptr, data.list.Serialize(), Record());
    benchmark::DoNotOptimize(list.Count());
  }
}

void RoundTripJson(benchmark::State& state) {
  const Data& data = TheData();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(data.document.dump()));
}

struct Pair {
  const char* operation;
  void (*ours)(benchmark::State&);
  void (*reference)(benchmark::State&);
};

// Each operation pairs our benchmark with its nlohmann::json counterpart. NameOf yields both the
// registered names and the names PrintRatios looks up, for example "Read/SERIALIZE" and
// "Read/nlohmann::json".
const Pair kPairs[] = {
    {"Write", WriteOurs, WriteJson},
    {"Read", ReadOurs, ReadJson},
    {"RoundTrip", RoundTripOurs, RoundTripJson},
};

std::string NameOf(const char* operation, const char* kind) {
  return std::string(operation) + "/" + kind;
}

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\nSERIALIZE / nlohmann::json time ratio (CPU time; target <= 1.00)\n");
  for (const Pair& pair : kPairs) {
    const double ratio = reporter.Ratio(NameOf(pair.operation, "SERIALIZE"),
                                        NameOf(pair.operation, "nlohmann::json"));
    // Only a positive ratio is printed.
    if (ratio > 0) std::printf("  %-10s %.2f\n", pair.operation, ratio);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%d objects x %d attributes of %zu characters: %d characters of SERIALIZE text\n",
              kObjects, kAttributes, kValueLength,
              static_cast<int>(TheData().list.Serialize().Length()));
  for (const Pair& pair : kPairs) {
    benchmark::RegisterBenchmark(NameOf(pair.operation, "SERIALIZE").c_str(), pair.ours)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(NameOf(pair.operation, "nlohmann::json").c_str(), pair.reference)
        ->Unit(benchmark::kMillisecond);
  }
  // Ratios are taken from CPU time rather than wall time.
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
