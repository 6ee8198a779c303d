#pragma once

// An OutputStream that encodes what is written with its encoder, 60 bytes
// at a time (60 bytes are 80 Base64 characters, so blocks join without
// padding in between).
//
//   EncodingOutputStream stream{Base64Encoder()};
//   stream.SetDataSource(File(path));
//   stream.Write(bytes);   // the file receives the Base64 text
//
// Owns a clone of its encoder (see EncoderHolder). Used by one thread at a
// time.

#include "net/EncoderHolder.h"
#include "net/OutputStream.h"

namespace kw {

class EncodingOutputStream : public OutputStream, public EncoderHolder {
 public:
  static constexpr unsigned kBlockSize = 60;

  EncodingOutputStream() : OutputStream(kBlockSize) {}
  explicit EncodingOutputStream(const Encoder& encoder)
      : OutputStream(kBlockSize), EncoderHolder(encoder) {}
  EncodingOutputStream* Clone() const override { return new EncodingOutputStream(*this); }

  // The block encoded; without an encoder NotInitializedException "Encoder
  // not initialized in EncodingStream".
  Buffer Operate(const Buffer& block) override { return OperatingEncoder().Encode(block); }
  // The encoder's Encode of data; empty without an encoder.
  Buffer Encode(const Buffer& data) const;
  // Always NotImplementedException: this stream only encodes.
  Buffer Decode(const Buffer& data) const;
};

}  // namespace kw
