#pragma once

// An InputStream that decodes what it reads with its encoder, 80 bytes of
// encoded text at a time (80 Base64 characters are 60 bytes).
//
//   EncodingStream stream{Base64Encoder()};
//   stream.SetDataSource(File(path));
//   Buffer bytes = stream.Flush();   // the decoded file
//
// Owns a clone of its encoder (see EncoderHolder). Used by one thread at a
// time.

#include "net/EncoderHolder.h"
#include "net/InputStream.h"

namespace kw {

class EncodingStream : public InputStream, public EncoderHolder {
 public:
  static constexpr unsigned kBlockSize = 80;

  EncodingStream() : InputStream(kBlockSize) {}
  explicit EncodingStream(const Encoder& encoder)
      : InputStream(kBlockSize), EncoderHolder(encoder) {}
  EncodingStream* Clone() const override { return new EncodingStream(*this); }

  // The block decoded; without an encoder NotInitializedException "Encoder
  // not initialized in EncodingStream".
  Buffer Operate(const Buffer& block) override { return OperatingEncoder().Decode(block); }
  // The encoder's Decode of data; empty without an encoder.
  Buffer Decode(const Buffer& data) const;
  // Always NotImplementedException: this stream only decodes.
  Buffer Encode(const Buffer& data) const;
};

}  // namespace kw
