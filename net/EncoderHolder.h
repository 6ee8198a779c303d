#pragma once

// Owns at most one Encoder, for the streams that transform with one. Copies
// own clones of the encoder.

#include <memory>

#include "net/Encoder.h"

namespace kw {

class EncoderHolder {
 public:
  EncoderHolder() = default;
  explicit EncoderHolder(const Encoder& encoder) { SetEncoder(encoder); }
  EncoderHolder(const EncoderHolder& other) { SetEncoder(other.encoder_.get()); }
  EncoderHolder& operator=(const EncoderHolder& other);
  virtual ~EncoderHolder() = default;

  // The encoder; NotInitializedException "Encoder not initialized." when
  // there is none.
  Encoder& GetEncoder() const;
  // Keeps a clone of encoder (none when null), dropping the previous one.
  void SetEncoder(const Encoder* encoder);
  void SetEncoder(const Encoder& encoder) { SetEncoder(&encoder); }

 protected:
  // The encoder, or null.
  Encoder* HeldEncoder() const { return encoder_.get(); }
  // The encoder; NotInitializedException "Encoder not initialized in
  // EncodingStream" when there is none (the text of both streams).
  Encoder& OperatingEncoder() const;

 private:
  std::unique_ptr<Encoder> encoder_;
};

}  // namespace kw
