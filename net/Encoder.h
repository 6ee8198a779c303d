#pragma once

// A pluggable byte transform with its inverse: Base64 ("B64"), hexadecimal
// ("PHEX") and URL escaping ("URLEnc"). An encoder is a Serializable known by
// its object name, under which EncodingFactory keeps its prototype. Encoders work on
// whole blocks and hold no state between calls, so Init_ and Finalize_
// operations are there for encoders that would.
//
//   Buffer text = Base64Encoder().Encode(Buffer("abc"));   // "YWJj"
//
// One thread at a time per object.

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "serialization/Serializable.h"

namespace kw {

class Encoder : public Serializable {
 public:
  Encoder* Clone() const override = 0;

  // A readable description; may be empty.
  const String& GetDescription() const { return description_; }

  virtual void Init_Encoder() {}
  // Encode(data).
  virtual Buffer Update_Encoder(const Buffer& data) { return Encode(data); }
  // Update_Encoder(data).
  virtual Buffer Finalize_Encoder(const Buffer& data) { return Update_Encoder(data); }
  virtual void Init_Decoder() {}
  // Decode(data).
  virtual Buffer Update_Decoder(const Buffer& data) { return Decode(data); }
  // Update_Decoder(data).
  virtual Buffer Finalize_Decoder(const Buffer& data) { return Update_Decoder(data); }
  virtual Buffer Encode(const Buffer& data) const = 0;
  // Fails with EncodingException or ItemNotFoundException on text that this
  // encoding cannot have written.
  virtual Buffer Decode(const Buffer& data) const = 0;

  // The failure of looking up a character that an alphabet lacks:
  // ItemNotFoundException "Character "<c>" not present."
  [[noreturn]] static void ThrowNotInAlphabet(unsigned char c);

 protected:
  // name is the object name and the type name.
  Encoder(const char* name, const char* description);

 private:
  String description_;
};

}  // namespace kw
