#include "net/EncodingOutputStream.h"

#include "foundation/Exception.h"

namespace kw {

EncodingOutputStream::EncodingOutputStream(const Encoder& encoder) : OutputStream(kBlockSize) {
  SetEncoder(encoder);
}

EncodingOutputStream::EncodingOutputStream(const EncodingOutputStream& other)
    : OutputStream(other) {
  SetEncoder(other.encoder_.get());
}

EncodingOutputStream& EncodingOutputStream::operator=(const EncodingOutputStream& other) {
  if (this != &other) {
    OutputStream::operator=(other);
    SetEncoder(other.encoder_.get());
  }
  return *this;
}

Buffer EncodingOutputStream::Operate(const Buffer& block) {
  // The message names the input stream class, as it always has.
  if (encoder_ == nullptr) {
    throw NotInitializedException(String("Encoder not initialized in EncodingStream"));
  }
  return encoder_->Encode(block);
}

Buffer EncodingOutputStream::Encode(const Buffer& data) const {
  return encoder_ == nullptr ? Buffer() : encoder_->Encode(data);
}

Buffer EncodingOutputStream::Decode(const Buffer&) const {
  throw NotImplementedException(String("Decode not implemented in EncodingOutputStream."));
}

Encoder& EncodingOutputStream::GetEncoder() const {
  if (encoder_ == nullptr) throw NotInitializedException(String("Encoder not initialized."));
  return *encoder_;
}

void EncodingOutputStream::SetEncoder(const Encoder* encoder) {
  encoder_.reset(encoder == nullptr ? nullptr : encoder->Clone());
}

}  // namespace kw
