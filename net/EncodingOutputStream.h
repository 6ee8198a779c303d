#pragma once

// An OutputStream that encodes what is written with its encoder, 60 bytes
// at a time (60 bytes are 80 Base64 characters, so blocks join without
// padding in between).
//
//   EncodingOutputStream stream(Base64Encoder());
//   stream.SetDataSource(File(path));
//   stream.Write(bytes);   // the file receives the Base64 text
//
// Owns a clone of its encoder. Used by one thread at a time.

#include <memory>

#include "net/Encoder.h"
#include "net/OutputStream.h"

namespace kw {

class EncodingOutputStream : public OutputStream {
 public:
  static constexpr unsigned kBlockSize = 60;

  EncodingOutputStream() : OutputStream(kBlockSize) {}
  explicit EncodingOutputStream(const Encoder& encoder);
  EncodingOutputStream(const EncodingOutputStream& other);
  EncodingOutputStream& operator=(const EncodingOutputStream& other);
  EncodingOutputStream* Clone() const override { return new EncodingOutputStream(*this); }

  // The block encoded; without an encoder NotInitializedException "Encoder
  // not initialized in EncodingStream".
  Buffer Operate(const Buffer& block) override;
  // The encoder's Encode of data; empty without an encoder.
  Buffer Encode(const Buffer& data) const;
  // Always NotImplementedException: this stream only encodes.
  Buffer Decode(const Buffer& data) const;

  // NotInitializedException "Encoder not initialized." when there is none.
  Encoder& GetEncoder() const;
  // Keeps a clone of encoder (none when null), dropping the previous one.
  void SetEncoder(const Encoder* encoder);
  void SetEncoder(const Encoder& encoder) { SetEncoder(&encoder); }

 private:
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace kw
