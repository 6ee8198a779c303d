/*
 * One shared factory holds the three encoder prototypes and returns encoders cast from its generic
 * products.
 */
#include "net/EncodingFactory.h"

#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"
#include "net/URLEncoder.h"

namespace kw {

EncodingFactory& EncodingFactory::Instance() {
  // A function-local static is initialized once, even when first reached from several threads.
  static EncodingFactory instance;
  return instance;
}

std::unique_ptr<Encoder> EncodingFactory::CreateEncoder(const String& name) {
  return std::unique_ptr<Encoder>(static_cast<Encoder*>(Create(name).release()));
}

void EncodingFactory::Populate() {
  AddPrototype(Base64Encoder());
  AddPrototype(HexEncoder());
  AddPrototype(URLEncoder());
}

}  // namespace kw
