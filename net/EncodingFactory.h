#pragma once

// Makes encoders by name: "B64" (Base64), "PHEX" (hexadecimal) and "URLEnc"
// (URL escaping), added in that order.
//
//   std::unique_ptr<Encoder> base64 = EncodingFactory::Instance().CreateEncoder("B64");
//
// The prototypes are made on first use, safely from any thread, and shared;
// callers use the copies that CreateEncoder makes.

#include <memory>

#include "net/Encoder.h"
#include "serialization/Factory.h"

namespace kw {

class EncodingFactory : public Factory {
 public:
  EncodingFactory() : Factory(String("EncodingFactory")) {}
  // The process-wide instance.
  static EncodingFactory& Instance();

  // A new encoder of that name. Unknown names fail with
  // ItemNotFoundException "Item \"name\" not found in factory class
  // \"EncodingFactory\". ".
  std::unique_ptr<Encoder> CreateEncoder(const String& name);

 private:
  void Populate() override;
};

}  // namespace kw
