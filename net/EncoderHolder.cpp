/*
 * Keeps an owned clone of an encoder; copies clone again, and both accessors throw
 * NotInitializedException when nothing is held, differing only in message.
 */
#include "net/EncoderHolder.h"

#include "foundation/Exception.h"

namespace kw {

EncoderHolder& EncoderHolder::operator=(const EncoderHolder& other) {
  // Skips self-assignment, which would only make a needless clone.
  if (this != &other) SetEncoder(other.encoder_.get());
  return *this;
}

Encoder& EncoderHolder::GetEncoder() const {
  if (encoder_ == nullptr) throw NotInitializedException(String("Encoder not initialized."));
  return *encoder_;
}

void EncoderHolder::SetEncoder(const Encoder* encoder) {
  encoder_.reset(encoder == nullptr ? nullptr : encoder->Clone());
}

Encoder& EncoderHolder::OperatingEncoder() const {
  if (encoder_ == nullptr) {
    throw NotInitializedException(String("Encoder not initialized in EncodingStream"));
  }
  return *encoder_;
}

}  // namespace kw
