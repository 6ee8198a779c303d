#pragma once

// The users logged on, from the system's login records (the utmp file
// under the host root).
//
//   List<NewString> users = UtmpFile::ReadLoggedOnUsers();   // duplicates kept

#include <string>
#include <string_view>

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "platform/UtmpLayout.h"

namespace kw {

class UtmpFile {
 public:
  // The user names of the logged-on user records of bytes, laid out as
  // layout says, in file order; a name is read to the field's full width
  // when it has no zero byte; empty names and a truncated last record are
  // left out.
  static List<NewString> ParseLoggedOnUsers(std::string_view bytes,
                                            const platform::UtmpLayout& layout);
  // ParseLoggedOnUsers of the system's utmp file under the host root. No
  // file means nobody is logged on; another read failure is an IOException
  // naming the file.
  static List<NewString> ReadLoggedOnUsers();
  // The bytes of the system's utmp file under the host root; no file gives
  // none. Returns 0 or the errno of the failing read.
  static int ReadRecords(std::string* bytes);
};

}  // namespace kw
