#pragma once

// Shared pieces of the fuzz targets: bytes from the fuzzer's input, a data
// source in memory, and the check that stops a run with a message. Texts
// are viewed and made with ViewOf and TextOf of serialization/TextView.h.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "net/DataSource.h"
#include "serialization/TextView.h"

namespace kw::fuzz {

// Stops the run: libFuzzer keeps the input that got here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "round trip failed: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

inline Buffer BytesOf(std::string_view bytes) {
  return Buffer(bytes.data(), static_cast<unsigned>(bytes.size()));
}

inline std::string_view ViewOf(const Buffer& bytes) {
  return bytes.NotEmpty()
             ? std::string_view(reinterpret_cast<const char*>(bytes.Data()), bytes.Length())
             : std::string_view();
}

// Bytes in memory behind a stream: reads take from input, writes append to
// output. Copies share the bytes, as streams keep copies of their source.
class MemorySource : public DataSource {
 public:
  struct Bytes {
    std::string input;
    size_t position = 0;
    std::string output;
  };

  explicit MemorySource(std::shared_ptr<Bytes> bytes) : bytes_(std::move(bytes)) {}
  MemorySource* Clone() const override { return new MemorySource(*this); }

  Buffer ReadAll() override { return Take(bytes_->input.size()); }
  Buffer Read(unsigned count) override { return Take(count); }
  void Put(const Buffer& data) override { Append(data); }
  void Append(const Buffer& data) override { bytes_->output += ViewOf(data); }
  void Reset() override { bytes_->position = 0; }

 private:
  Buffer Take(size_t count) {
    const size_t from = std::min(bytes_->position, bytes_->input.size());
    const size_t taken = std::min(count, bytes_->input.size() - from);
    bytes_->position = from + taken;
    return BytesOf(std::string_view(bytes_->input).substr(from, taken));
  }

  std::shared_ptr<Bytes> bytes_;
};

}  // namespace kw::fuzz
