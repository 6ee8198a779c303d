#include "net/Encoder.h"

#include "foundation/Exception.h"

namespace kw {

void Encoder::ThrowNotInAlphabet(unsigned char c) {
  String message("Character \"");
  message.Append(static_cast<char>(c));
  message += String("\" not present.");
  throw ItemNotFoundException(message);
}

}  // namespace kw
