#pragma once

// An InputStream that decodes what it reads with its encoder, 80 bytes of
// encoded text at a time (80 Base64 characters are 60 bytes).
//
//   EncodingStream stream(Base64Encoder());
//   stream.SetDataSource(File(path));
//   Buffer bytes = stream.Flush();   // the decoded file
//
// Owns a clone of its encoder. Used by one thread at a time.

#include <memory>

#include "net/Encoder.h"
#include "net/InputStream.h"

namespace kw {

class EncodingStream : public InputStream {
 public:
  static constexpr unsigned kBlockSize = 80;

  EncodingStream() : InputStream(kBlockSize) {}
  explicit EncodingStream(const Encoder& encoder);
  EncodingStream(const EncodingStream& other);
  EncodingStream& operator=(const EncodingStream& other);
  EncodingStream* Clone() const override { return new EncodingStream(*this); }

  // The block decoded; without an encoder NotInitializedException "Encoder
  // not initialized in EncodingStream".
  Buffer Operate(const Buffer& block) override;
  // The encoder's Decode of data; empty without an encoder.
  Buffer Decode(const Buffer& data) const;
  // Always NotImplementedException: this stream only decodes.
  Buffer Encode(const Buffer& data) const;

  // NotInitializedException "Encoder not initialized." when there is none.
  Encoder& GetEncoder() const;
  // Keeps a clone of encoder (none when null), dropping the previous one.
  void SetEncoder(const Encoder* encoder);
  void SetEncoder(const Encoder& encoder) { SetEncoder(&encoder); }

 private:
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace kw
