/*
 * Splits the host's password file into lines and keeps the text before each line's first colon as
 * an account name, failing with IOException when the file cannot be read.
 */
#include "host/PasswordFile.h"

#include <string>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/HostRoot.h"
#include "platform/ProcessFiles.h"

namespace kw {

List<NewString> PasswordFile::ParseUserNames(std::string_view text) {
  List<NewString> names;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view row = text.substr(line, end - line);
    const size_t colon = row.find(':');
    // colon > 0 drops lines with no colon, empty lines and lines starting with ":";
    // "root:x:0:0:..." adds "root".
    if (colon != std::string_view::npos && colon > 0) {
      names.Append(NewString(row.data(), static_cast<unsigned>(colon)));
    }
    line = end + 1;
  }
  return names;
}

List<NewString> PasswordFile::ReadUserNames() {
  const std::string path = platform::HostPath("/etc/passwd");
  std::string text;
  const int error = platform::ReadWholeFile(path, &text);
  if (error != 0) {
    TextBuilder message;
    message.Add("Could not read '").Add(path.c_str()).Add("': errno ").AddNumber(error);
    throw IOException(message.ToString());
  }
  return ParseUserNames(text);
}

}  // namespace kw
