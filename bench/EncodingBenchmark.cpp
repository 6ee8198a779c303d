// Encodes and decodes 16 MB with the Base64 and hexadecimal encoders and with
// a plain reference loop that writes into an output allocated once, and prints
// the time ratios encoder / reference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "foundation/Buffer.h"
#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"

using kw::bench::RatioReporter;
using kw::bench::RunBenchmarks;

namespace {

// 16 << 20 = 16,777,216 bytes of input for every case; the decode references write exactly this
// many bytes.
constexpr unsigned kSize = 16u << 20;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

// Built once on first call with the step state = state * 1103515245 + 12345 from a fixed seed,
// keeping bits 16..23 of each state as the byte, so every run sees the same 16 MiB.
const kw::Buffer& Input() {
  static const kw::Buffer input = [] {
    kw::Buffer bytes(kSize);
    uint32_t state = 12345;
    for (unsigned i = 0; i < kSize; ++i) {
      state = state * 1103515245u + 12345u;
      bytes.Data()[i] = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
  }();
  return input;
}

// Encoded once by the encoder under test and kept. It is both the decode input and, through its
// Length, the output size of the reference encode.
const kw::Buffer& Base64Text() {
  static const kw::Buffer text = kw::Base64Encoder().Encode(Input());
  return text;
}

// The hex counterpart, used in the same two ways.
const kw::Buffer& HexText() {
  static const kw::Buffer text = kw::HexEncoder().Encode(Input());
  return text;
}

// The reference loops: the obvious code, into storage allocated once.

void ReferenceBase64Encode(const unsigned char* in, unsigned length, unsigned char* out) {
  unsigned i = 0;
  // Each pass turns 3 input bytes (24 bits) into four 6-bit indexes; e.g. bytes 0x4D 0x61 0x6E
  // give indexes 19, 22, 5, 46, which are "TWFu".
  for (; i + 3 <= length; i += 3, out += 4) {
    out[0] = kBase64[in[i] >> 2];
    out[1] = kBase64[(in[i] & 3) << 4 | in[i + 1] >> 4];
    out[2] = kBase64[(in[i + 1] & 15) << 2 | in[i + 2] >> 6];
    out[3] = kBase64[in[i + 2] & 63];
  }
}

void ReferenceBase64Decode(const unsigned char* in, unsigned length, unsigned char* out) {
  // Reverse table built once: each alphabet character maps to its index and every other byte to
  // -1.
  static const std::vector<int> values = [] {
    std::vector<int> table(256, -1);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64[i])] = i;
    return table;
  }();
  // Four characters give 24 bits in v, which are split back into three bytes, most significant
  // first.
  for (unsigned i = 0; i + 4 <= length; i += 4, out += 3) {
    const unsigned v = values[in[i]] << 18 | values[in[i + 1]] << 12 | values[in[i + 2]] << 6 |
                       values[in[i + 3]];
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }
}

void ReferenceHexEncode(const unsigned char* in, unsigned length, unsigned char* out) {
  for (unsigned i = 0; i < length; ++i) {
    out[2 * i] = kHex[in[i] >> 4];
    out[2 * i + 1] = kHex[in[i] & 15];
  }
}

void ReferenceHexDecode(const unsigned char* in, unsigned length, unsigned char* out) {
  // Digits map to 0..9 and 'A'..'F' to 10..15, matching the upper-case table the encode side uses.
  auto value = [](unsigned char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (unsigned i = 0; i + 2 <= length; i += 2) {
    out[i / 2] = static_cast<unsigned char>(value(in[i]) << 4 | value(in[i + 1]));
  }
}

using Reference = void (*)(const unsigned char*, unsigned, unsigned char*);

void RunEncoder(benchmark::State& state, const kw::Encoder* encoder, bool encode,
                const kw::Buffer* source) {
  const kw::Buffer& input = *source;
  // The encoder returns a fresh Buffer each pass, so allocating the output is inside the timed
  // loop, unlike the references. DoNotOptimize and ClobberMemory keep the result from being
  // dropped as unused.
  for (auto _ : state) {
    kw::Buffer output = encode ? encoder->Encode(input) : encoder->Decode(input);
    benchmark::DoNotOptimize(output.Data());
    benchmark::ClobberMemory();
  }
  // Throughput counts input bytes, so decode rates are in encoded text per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.Length());
}

void RunReference(benchmark::State& state, Reference reference, const kw::Buffer* source,
                  unsigned outputLength) {
  const kw::Buffer& input = *source;
  // Allocated once before the loop at the exact length the case gives; the reference overwrites it
  // on each pass.
  std::vector<unsigned char> output(outputLength);
  for (auto _ : state) {
    reference(input.Data(), input.Length(), output.data());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.Length());
}

// One comparison row: the encoder and direction, the shared input, and the reference loop with the
// output size it needs.
struct Case {
  const char* name;
  const kw::Encoder* encoder;
  bool encode;
  const kw::Buffer* input;
  Reference reference;
  unsigned outputLength;
};

void PrintRatios(const RatioReporter& reporter, const std::vector<Case>& cases) {
  std::printf("\nEncoder / reference loop time ratio, 16 MB (CPU time; target <= 2.00)\n");
  for (const Case& c : cases) {
    // Both results share the case name with the suffixes /encoder and /reference, as registered in
    // main; a ratio that is not positive is skipped.
    const double ratio =
        reporter.Ratio(std::string(c.name) + "/encoder", std::string(c.name) + "/reference");
    if (ratio > 0) std::printf("  %-14s %.2f\n", c.name, ratio);
  }
  // The encoders return a new buffer and the references write into a preallocated one. The
  // 32 MB hex text is at glibc's mmap ceiling, so each hex Encode maps fresh pages and pays a
  // page fault per 4 KB; that cost, not the loop, dominates Hex/encode on machines with slow
  // faults. Raising the ceiling measures the loop alone.
  std::printf("  (Hex/encode includes mapping a fresh 32 MB block per call; rerun with\n"
              "   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864 to measure the loop alone)\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Static, so the encoder pointers stored in the cases stay valid through the whole run.
  static const kw::Base64Encoder base64;
  static const kw::HexEncoder hex;
  // Building the cases calls Input, Base64Text and HexText, so all test data is made here, before
  // any timing.
  const std::vector<Case> cases = {
      {"Base64/encode", &base64, true, &Input(), ReferenceBase64Encode, Base64Text().Length()},
      {"Base64/decode", &base64, false, &Base64Text(), ReferenceBase64Decode, kSize},
      {"Hex/encode", &hex, true, &Input(), ReferenceHexEncode, HexText().Length()},
      {"Hex/decode", &hex, false, &HexText(), ReferenceHexDecode, kSize},
  };
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark((std::string(c.name) + "/encoder").c_str(), RunEncoder,
                                 c.encoder, c.encode, c.input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(c.name) + "/reference").c_str(), RunReference,
                                 c.reference, c.input, c.outputLength)
        ->Unit(benchmark::kMillisecond);
  }
  // Ratios use CPU time, not wall-clock time.
  RatioReporter reporter(RatioReporter::kCpuTime);
  RunBenchmarks(argc, argv, reporter);
  PrintRatios(reporter, cases);
  benchmark::Shutdown();
  return 0;
}
