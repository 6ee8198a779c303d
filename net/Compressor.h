#pragma once

// A whole-buffer codec. Compress and Expand each run one complete pass
// (Init, Update over the input, Final) under the compressor's own mutex, so
// one compressor may be shared by several threads; the concrete kind
// supplies the six steps.
//
//   EmptyCompressor none;
//   Buffer packed = none.Compress(data);      // empty: the null codec

#include "concurrency/Mutex.h"
#include "foundation/Buffer.h"

namespace kw {

class Compressor {
 public:
  Compressor() = default;
  // A copy has a mutex of its own.
  Compressor(const Compressor&) {}
  Compressor& operator=(const Compressor&) { return *this; }
  virtual ~Compressor() = default;

  // Compress_Update of data followed by Compress_Final. An exception of a
  // step leaves the mutex and propagates.
  virtual Buffer Compress(const Buffer& data);
  // The same with the Expand_ steps.
  virtual Buffer Expand(const Buffer& data);

 protected:
  virtual void Compress_Init() = 0;
  virtual Buffer Compress_Update(const Buffer& data) = 0;
  virtual Buffer Compress_Final() = 0;
  virtual void Expand_Init() = 0;
  virtual Buffer Expand_Update(const Buffer& data) = 0;
  virtual Buffer Expand_Final() = 0;

 private:
  Mutex mutex_;
};

// The null codec: both directions give an empty Buffer for any input.
class EmptyCompressor : public Compressor {
 protected:
  void Compress_Init() override {}
  Buffer Compress_Update(const Buffer&) override { return Buffer(); }
  Buffer Compress_Final() override { return Buffer(); }
  void Expand_Init() override {}
  Buffer Expand_Update(const Buffer&) override { return Buffer(); }
  Buffer Expand_Final() override { return Buffer(); }
};

}  // namespace kw
