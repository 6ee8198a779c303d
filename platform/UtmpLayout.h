#pragma once

// Where the system's login records (utmp) live and how a record is laid out
// (struct utmpx), so that the records can be read as plain bytes above the
// platform layer.

#include <cstddef>
#include <string>

namespace kw::platform {

struct UtmpLayout {
  size_t recordSize;  // bytes of one record
  size_t typeOffset;  // the record kind, a native short
  size_t typeSize;
  size_t userOffset;  // the user name, not necessarily zero-terminated
  size_t userSize;
  int userProcess;    // the kind of a logged-on user's record
};

// The layout of this system's records.
UtmpLayout SystemUtmpLayout();
// The absolute path of the utmp file ("/var/run/utmp"), to be placed under
// the host root.
std::string UtmpFilePath();

}  // namespace kw::platform
