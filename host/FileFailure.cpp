/*
 * Builds the "<operation> failed for '<path>': <reason>" message from the platform's text for the
 * error number and throws it as a FileException.
 */
#include "host/FileFailure.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/FileSystem.h"

namespace kw {

void ThrowFileFailure(const char* operation, const String& path, int error) {
  TextBuilder message;
  message.Add(operation).Add(" failed for '").Add(path).Add("': ");
  message.Add(platform::ErrorText(error).c_str());
  throw FileException(message.ToString());
}

}  // namespace kw
