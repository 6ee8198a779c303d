/*
 * Gives each encoder one string as both object name and type, the key EncodingFactory keeps
 * prototypes under, and builds the alphabet-miss failure.
 */
#include "net/Encoder.h"

#include "foundation/Exception.h"

namespace kw {

Encoder::Encoder(const char* name, const char* description) : description_(description) {
  SetName(String(name));
  SetType(String(name));
}

void Encoder::ThrowNotInAlphabet(unsigned char c) {
  String message("Character \"");
  message.Append(static_cast<char>(c));
  message += String("\" not present.");
  throw ItemNotFoundException(message);
}

}  // namespace kw
