#include "net/EncodingStream.h"

#include "foundation/Exception.h"

namespace kw {

EncodingStream::EncodingStream(const Encoder& encoder) : InputStream(kBlockSize) {
  SetEncoder(encoder);
}

EncodingStream::EncodingStream(const EncodingStream& other) : InputStream(other) {
  SetEncoder(other.encoder_.get());
}

EncodingStream& EncodingStream::operator=(const EncodingStream& other) {
  if (this != &other) {
    InputStream::operator=(other);
    SetEncoder(other.encoder_.get());
  }
  return *this;
}

Buffer EncodingStream::Operate(const Buffer& block) {
  if (encoder_ == nullptr) {
    throw NotInitializedException(String("Encoder not initialized in EncodingStream"));
  }
  return encoder_->Decode(block);
}

Buffer EncodingStream::Decode(const Buffer& data) const {
  return encoder_ == nullptr ? Buffer() : encoder_->Decode(data);
}

Buffer EncodingStream::Encode(const Buffer&) const {
  throw NotImplementedException(String("Encode not implemented in EncodingOutputStream."));
}

Encoder& EncodingStream::GetEncoder() const {
  if (encoder_ == nullptr) throw NotInitializedException(String("Encoder not initialized."));
  return *encoder_;
}

void EncodingStream::SetEncoder(const Encoder* encoder) {
  encoder_.reset(encoder == nullptr ? nullptr : encoder->Clone());
}

}  // namespace kw
