#pragma once

// The account names of the local password file (etc/passwd under the host
// root), in file order.
//
//   List<NewString> users = PasswordFile::ReadUserNames();

#include <string_view>

#include "foundation/List.h"
#include "foundation/NewString.h"

namespace kw {

class PasswordFile {
 public:
  // The text before the first ":" of each line; a line without ":" or with
  // an empty name adds nothing. The last line needs no newline.
  static List<NewString> ParseUserNames(std::string_view text);
  // ParseUserNames of /etc/passwd under the host root. An unreadable file
  // fails with IOException naming it.
  static List<NewString> ReadUserNames();
};

}  // namespace kw
